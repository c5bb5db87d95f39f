/*
 * Keeps a progress line cheap by testing the pass number first, then the clock, and drawing only
 * when both allow it. The end of the run overwrites the line, so it depends on whether an update
 * ever drew one.
 */
#include "tools/flightcap/flight/progress_line.h"

#include <unistd.h>

#include <utility>

ProgressLine::ProgressLine(uint32_t totalPasses)
    : ProgressLine(totalPasses, stderr, isatty(STDERR_FILENO) == 1,
                   [] { return std::chrono::steady_clock::now(); }) {}

ProgressLine::ProgressLine(uint32_t totalPasses, std::FILE* out, bool shown, Clock clock)
    : out_(out),
      shown_(shown),
      total_(totalPasses),
      clock_(std::move(clock)),
      nextDraw_(shown_ ? clock_() + redrawInterval : std::chrono::steady_clock::time_point{}) {}

void ProgressLine::update(uint32_t pass) {
    if (!shown_ || pass % passesBetweenLooks != 0) {
        return;
    }
    const auto now = clock_();
    if (now < nextDraw_) {
        return;
    }
    // Counted from now, not from the missed deadline, so a slow stretch causes no burst of
    // redraws.
    nextDraw_ = now + redrawInterval;
    std::fprintf(out_, "\rflightcap: pass %u of %u", pass + 1, total_);
    drawn_ = true;
}

void ProgressLine::done(const std::string& written) {
    if (drawn_) {
        std::fprintf(out_, "\rflightcap: %u passes flown%s%s\033[K\n", total_,
                     written.empty() ? "" : ", wrote ", written.c_str());
    }
}
