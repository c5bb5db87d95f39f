// A progress line on standard error, shown only when standard error is a terminal and the run is
// long enough to need one; redrawn in place a few times a second.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

class ProgressLine {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The first drawing and each redraw wait this long after the one before (or the start).
    static constexpr std::chrono::milliseconds redrawInterval{200};
    // The clock is read only every this many passes: a pass takes well under a millisecond.
    static constexpr uint32_t passesBetweenLooks = 64;

    // On standard error where it is a terminal, by the steady clock.
    explicit ProgressLine(uint32_t totalPasses);
    // On `out` where `shown`, by `clock`.
    ProgressLine(uint32_t totalPasses, std::FILE* out, bool shown, Clock clock);

    void update(uint32_t pass);
    // Ends a line that was drawn with the total and what the run wrote (`written`, where not
    // empty); prints nothing where none was.
    void done(const std::string& written = {});

  private:
    std::FILE* out_;
    bool shown_;
    bool drawn_ = false;
    uint32_t total_;
    Clock clock_;
    std::chrono::steady_clock::time_point nextDraw_;
};
