#include "platform/desktop/pass_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/desktop/pass_rate.h"

namespace {

constexpr Nanoseconds millisecond = 1'000'000;
constexpr Nanoseconds second = nanosecondsPerSecond;

struct Handover {
    Nanoseconds time;
    uint64_t pass;
};

// The desktop's presentFrame on a fake clock: drawing pass k takes drawTime(k); a show hands the
// frame to the display at once, a wait sleeps exactly until the time asked. Flies until `end`.
std::vector<Handover> fly(uint32_t rate, Nanoseconds start, Nanoseconds end,
                          const std::function<Nanoseconds(uint64_t)>& drawTime) {
    PassClock clock(rate);
    std::vector<Handover> handovers;
    Nanoseconds now = start;
    uint64_t pass = 0;
    while (now < end) {
        now += drawTime(pass);
        for (;;) {
            const PassStep step = clock.frameDrawn(now);
            if (step.action == PassStep::Action::wait) {
                EXPECT_GT(step.until, now);
                now = step.until;
                continue;
            }
            if (step.action == PassStep::Action::show) {
                handovers.push_back({now, pass});
            }
            break;
        }
        ++pass;
        EXPECT_EQ(clock.pass(), pass);
    }
    return handovers;
}

// The pass the display shows at a refresh: the newest one handed over by then.
uint64_t shownAt(const std::vector<Handover>& handovers, Nanoseconds refresh) {
    uint64_t shown = 0;
    for (const Handover& handover : handovers) {
        if (handover.time > refresh) {
            break;
        }
        shown = handover.pass;
    }
    return shown;
}

Nanoseconds refreshTime(Nanoseconds origin, int hertz, int64_t refresh) {
    return origin + refresh * second / hertz;
}

const auto quickDrawing = [](uint64_t) { return 25'000; };  // 25 us, as measured

TEST(PassClock, EveryRefreshShowsTheNewestPassDue) {
    // Pass k is due k / 70 s after the first; the display is out of phase with the clock.
    for (const int hertz : {30, 60, 120, 144}) {
        const Nanoseconds start = 5 * second;
        const auto handovers = fly(70, start, start + 5 * second + 100 * millisecond, quickDrawing);
        const Nanoseconds first = handovers.front().time;
        const Nanoseconds origin = start + 3 * millisecond;
        for (int64_t refresh = 1; refreshTime(origin, hertz, refresh) < start + 5 * second;
             ++refresh) {
            const Nanoseconds at = refreshTime(origin, hertz, refresh);
            const auto due = static_cast<uint64_t>((at - first) * 70 / second);
            ASSERT_EQ(shownAt(handovers, at), due) << hertz << " Hz, refresh " << refresh;
        }
        // 70 passes a second, each handed over at its time.
        EXPECT_EQ(handovers.size(), 358u) << hertz << " Hz";
    }
}

TEST(PassClock, SixtyHertzJumpsTwoPassesAtEverySixthRefresh) {
    const auto handovers = fly(70, 0, second, quickDrawing);
    const Nanoseconds first = handovers.front().time;
    std::vector<uint64_t> shown;
    for (int refresh = 0; refresh < 14; ++refresh) {
        shown.push_back(shownAt(handovers, first + refreshTime(0, 60, refresh)));
    }
    EXPECT_EQ(shown, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 14, 15}));
}

TEST(PassClock, AStallRestartsTheClockWithoutABurst) {
    // Pass 100 takes a whole second to draw (the process was stopped, say).
    const auto stalledAt100 = [](uint64_t pass) { return pass == 100 ? second : 25'000; };
    const auto handovers = fly(70, 0, 5 * second, stalledAt100);
    const Nanoseconds first = handovers.front().time;
    Handover resumed{};
    for (const Handover& handover : handovers) {
        if (handover.pass <= 99) {
            EXPECT_EQ(handover.time,
                      first + static_cast<Nanoseconds>((handover.pass * second + 69) / 70));
        }
        if (handover.pass == 100) {
            resumed = handover;
        }
    }
    // Pass 100 is shown as soon as it is drawn, and the passes after it at 70 a second from
    // there: no pass is skipped to catch up.
    ASSERT_EQ(resumed.pass, 100u);
    EXPECT_EQ(resumed.time, first + (99 * second + 69) / 70 + second);
    for (int refresh = 0; refresh < 120; ++refresh) {
        const Nanoseconds at = resumed.time + refreshTime(0, 60, refresh);
        EXPECT_EQ(shownAt(handovers, at), 100u + static_cast<uint64_t>(refresh) * 70 / 60)
            << "refresh " << refresh << " after the stall";
    }
}

TEST(PassClock, ALateFrameIsSkippedWhenALaterPassIsDue) {
    PassClock clock(70);
    using Action = PassStep::Action;
    struct Case {
        Nanoseconds now;
        PassStep step;
    };
    // Pass k is due at ceil(k * 1e9 / 70) ns: 14285715, 28571429, 42857143, ...
    const Case cases[] = {
        {0, {Action::show, 0}},
        {1'000, {Action::wait, 14'285'715}},
        {14'285'715, {Action::show, 0}},  // pass 1, exactly on time
        {43'000'000, {Action::skip, 0}},  // pass 2 late: pass 3 is due too
        {43'000'100, {Action::show, 0}},  // pass 3
        {43'000'200, {Action::wait, 57'142'858}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clock.frameDrawn(c.now), c.step) << "at " << c.now << " ns";
    }
}

TEST(PassClock, ASlowMachineStillShowsItsFlight) {
    // Every pass takes 30 ms to draw, longer than two passes at 70 a second.
    const auto handovers = fly(70, 0, 3 * second, [](uint64_t) { return 30 * millisecond; });
    ASSERT_GT(handovers.size(), 10u);
    for (size_t index = 1; index < handovers.size(); ++index) {
        EXPECT_LE(handovers[index].pass - handovers[index - 1].pass, 5u) << "handover " << index;
    }
}

TEST(PassClock, BehindButNotStalledAtMostATwentiethOfASecondOfPassesPlusOneGoUnshown) {
    // Every frame is drawn 40 ms after its pass was due: behind (later passes are due), yet
    // never past the stall limit, so the clock never restarts. The rule lets passesPerSecond /
    // 20 + 1 passes in a row go unshown, then shows one: at 70 a second 4, at 100 6, at 1000 51.
    struct Case {
        uint32_t rate;
        uint64_t skipsInARow;
    };
    for (const Case c : {Case{70, 4}, Case{100, 6}, Case{1000, 51}}) {
        PassClock clock(c.rate);
        ASSERT_EQ(clock.frameDrawn(0).action, PassStep::Action::show);
        std::vector<uint64_t> shown;
        for (uint64_t pass = 1; pass < 4 * (c.skipsInARow + 1); ++pass) {
            const auto due = static_cast<Nanoseconds>((pass * second + c.rate - 1) / c.rate);
            if (clock.frameDrawn(due + 40 * millisecond).action == PassStep::Action::show) {
                shown.push_back(pass);
            }
        }
        const uint64_t every = c.skipsInARow + 1;
        EXPECT_EQ(shown, (std::vector<uint64_t>{every, 2 * every, 3 * every})) << c.rate;
    }
}

TEST(PassClock, KeepsItsScheduleOverALongFlight) {
    // Two hours at 1000 passes a second: pass k stays due at exactly k ms.
    PassClock clock(1000);
    const uint64_t passes = 2 * 3600 * 1000;
    for (uint64_t pass = 0; pass < passes; ++pass) {
        const auto due = static_cast<Nanoseconds>(pass) * millisecond;
        ASSERT_EQ(clock.frameDrawn(due).action, PassStep::Action::show) << "pass " << pass;
        if (pass % 1'000'003 == 0) {
            ASSERT_EQ(clock.frameDrawn(due + 1).until, due + millisecond) << "pass " << pass;
        }
    }
}

TEST(PassRate, ARefusalShowsTheValueEscapedOnOneLine) {
    EXPECT_EQ(passRateRefusal("\x1b[2J\nfast\\"),
              "FLIGHT_PASS_RATE must be a whole number of passes a second from 1 to 1000, or "
              "\"display\" (it is \"\\x1b[2J\\x0afast\\\\\")");
    EXPECT_EQ(passRateRefusal(std::string(50, '9')).find(std::string(41, '9')), std::string::npos);
    EXPECT_NE(passRateRefusal(std::string(50, '9')).find(std::string(40, '9') + "...\""),
              std::string::npos);
}

TEST(PassRate, ReadsAWholeRateOrDisplay) {
    struct Case {
        const char* value;
        std::optional<PassRate> rate;
    };
    const Case cases[] = {
        {"", PassRate{70, false}},       {"70", PassRate{70, false}},    {"1", PassRate{1, false}},
        {"1000", PassRate{1000, false}}, {"display", PassRate{0, true}}, {"0", std::nullopt},
        {"1001", std::nullopt},          {"-5", std::nullopt},           {"60.5", std::nullopt},
        {" 70", std::nullopt},           {"70hz", std::nullopt},         {"Display", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsePassRate(c.value), c.rate) << '"' << c.value << '"';
    }
}

}  // namespace
