/*
 * Redraws a pass counter on standard error, limited first by pass number and then by the clock.
 */
#include "tools/flightcap/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr auto redrawInterval = std::chrono::milliseconds(200);

}  // namespace

ProgressLine::ProgressLine(uint32_t totalPasses)
    : shown_(isatty(STDERR_FILENO) == 1),
      total_(totalPasses),
      nextDraw_(std::chrono::steady_clock::now() + redrawInterval) {}

void ProgressLine::update(uint32_t pass) {
    // Only passes 0, 64, 128 and so on go as far as reading the clock.
    if (!shown_ || (pass & 63) != 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now < nextDraw_) {
        return;
    }
    nextDraw_ = now + redrawInterval;
    std::fprintf(stderr, "\rflightcap: pass %u of %u", pass + 1, total_);
    drawn_ = true;
}

void ProgressLine::done() {
    // Nothing is printed if no progress was drawn; otherwise the escape sequence clears what
    // remains of a longer line.
    if (drawn_) {
        std::fprintf(stderr, "\rflightcap: %u passes flown\033[K\n", total_);
    }
}
