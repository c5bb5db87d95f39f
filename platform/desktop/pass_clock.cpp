/*
 * Decides for a drawn frame whether to wait, show or skip, against a schedule of passes counted
 * from a base pass and its time.
 */
#include "platform/desktop/pass_clock.h"

namespace {

constexpr auto secondInNanoseconds = static_cast<uint64_t>(nanosecondsPerSecond);

}  // namespace

// The time must not lie before baseTime_, or the unsigned elapsed time wraps; frameDrawn asks only
// once pass_ is due.
uint64_t PassClock::dueBy(Nanoseconds time) const {
    const auto elapsed = static_cast<uint64_t>(time - baseTime_);
    return basePass_ + elapsed * rate_ / secondInNanoseconds;
}

Nanoseconds PassClock::dueAt(uint64_t pass) const {
    // Rounded up: the first nanosecond at which dueBy reaches the pass.
    const uint64_t scaled = (pass - basePass_) * secondInNanoseconds;
    return baseTime_ + static_cast<Nanoseconds>((scaled + rate_ - 1) / rate_);
}

void PassClock::restartAt(Nanoseconds now) {
    basePass_ = pass_;
    baseTime_ = now;
}

PassStep PassClock::frameDrawn(Nanoseconds now) {
    // After a stall the schedule starts afresh at now, so the missed passes are not run in a
    // burst.
    if (!started_ || now - dueAt(pass_) > stallLimit) {
        started_ = true;
        restartAt(now);
    }
    if (now < dueAt(pass_)) {
        return {PassStep::Action::wait, dueAt(pass_)};
    }
    // Skips when a later pass is already due too, but no more than maxSkipsInARow_ times before a
    // frame is shown.
    const bool skip = dueBy(now) > pass_ && skipsInARow_ < maxSkipsInARow_;
    skipsInARow_ = skip ? skipsInARow_ + 1 : 0;
    ++pass_;
    // rate_ passes take exactly one second: the schedule stays the same.
    while (pass_ - basePass_ >= rate_) {
        basePass_ += rate_;
        baseTime_ += nanosecondsPerSecond;
    }
    return {skip ? PassStep::Action::skip : PassStep::Action::show, 0};
}
