// The pass clock: a flight at a steady number of passes a second, whatever the display's refresh.
//
// The engine has no timer: one pass draws one frame, and every motion is counted in passes. So
// that a flight goes as fast on every screen, the platform's presentFrame asks this clock what
// to do with the frame just drawn. Pass k is due at start + k / rate; the display shows, at any
// moment t, the newest pass due by t:
//
//   show   the pass is the newest one due: hand its frame to the display now;
//   skip   a later pass is due already (the machine fell behind, or the display refreshes more
//          slowly than passes come): leave the frame undrawn on the screen and go on at once;
//   wait   the pass is not due yet: come back at `until` (the desktop sleeps until then; the
//          page asks again at its next animation frame).
//
// A stall (the process stopped, the window dragged, a hidden page) leaves no debt of passes to
// catch up in a burst: a pass more than stallLimit late restarts the clock, due at once. A
// machine too slow to draw every pass in time still shows its flight: at most a twentieth of
// a second of passes in a row go unshown.
//
// Times are nanoseconds of a steady clock, handed in by the caller, so tests drive the clock
// with refresh times of their own. The same rule runs the page (platform/web/host/pass_clock.js).
#pragma once

#include <cstdint>

using Nanoseconds = int64_t;

inline constexpr Nanoseconds nanosecondsPerSecond = 1'000'000'000;

struct PassStep {
    enum class Action { show, skip, wait };
    Action action = Action::show;
    Nanoseconds until = 0;  // with wait: when the pass is due
    friend bool operator==(const PassStep&, const PassStep&) = default;
};

class PassClock {
  public:
    // Later than this, a pass no longer runs on the old schedule: the clock restarts. Longer
    // than the refresh interval of the slowest display that paces a page (30 Hz), so that
    // passes lagging a slow refresh still catch up; short enough that the catch-up is a few
    // passes, never a visible jump.
    static constexpr Nanoseconds stallLimit = nanosecondsPerSecond / 20;

    // passesPerSecond from 1 on.
    explicit PassClock(uint32_t passesPerSecond)
        : rate_(passesPerSecond), maxSkipsInARow_(passesPerSecond / 20 + 1) {}

    // The frame of the current pass is drawn and the display could take it at `now`. A show or
    // a skip moves on to the next pass; a wait keeps it.
    PassStep frameDrawn(Nanoseconds now);

    // The pass whose frame is drawn next, counted from 0.
    uint64_t pass() const { return pass_; }

  private:
    // The newest pass due at `time` (at or after the base).
    uint64_t dueBy(Nanoseconds time) const;
    // The first moment pass `pass` (at or after the base pass) is due.
    Nanoseconds dueAt(uint64_t pass) const;
    void restartAt(Nanoseconds now);

    uint32_t rate_;
    uint32_t maxSkipsInARow_;
    uint32_t skipsInARow_ = 0;
    bool started_ = false;
    uint64_t pass_ = 0;
    // The schedule: basePass_ is due at baseTime_. Moved on by whole seconds, so the products
    // below stay small however long the flight.
    uint64_t basePass_ = 0;
    Nanoseconds baseTime_ = 0;
};
