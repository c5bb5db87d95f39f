// The pass clock against its table of cases, which the page's clock reads too, and the one thing
// that is the desktop's own: it counts nanoseconds.
#include "platform/sdl/pass_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// The table counts whole microseconds; the desktop's clock nanoseconds.
constexpr Nanoseconds microsecond = 1'000;
// Rates are passes a second, so pass n is due n * microsPerSecond / rate microseconds after pass
// 0.
constexpr int64_t microsPerSecond = 1'000'000;

Nanoseconds nanoseconds(int64_t micros) {
    return micros * microsecond;
}

// Adding denominator - 1 before the truncating division rounds up: ceilDiv(1'000'000, 70) is
// 1'000'069 / 70 = 14'286. This holds for a numerator of 0 or more and a positive denominator.
int64_t ceilDiv(int64_t numerator, int64_t denominator) {
    return (numerator + denominator - 1) / denominator;
}

// A wait's time, rounded up to the microsecond the page's clock names.
int64_t untilMicros(const PassStep& step) {
    // 14'285'715 ns becomes 14'286 us. Rounding down would name a time before the one asked for,
    // and a caller that sleeps until then would wake too early.
    return ceilDiv(step.until, microsecond);
}

// Gives the word the table uses for an action, so that a failed comparison prints words, not
// numbers.
std::string actionName(PassStep::Action action) {
    switch (action) {
        case PassStep::Action::show:
            return "show";
        case PassStep::Action::skip:
            return "skip";
        case PassStep::Action::wait:
            return "wait";
    }
    return "?";
}

// One clock takes all the steps in order, so each answer depends on the calls before it. A step is
// [time in us, action, until], and until is read only for a wait.
void checkSteps(uint32_t rate, const json& steps) {
    PassClock clock(rate);
    for (const json& step : steps) {
        SCOPED_TRACE("at " + step.dump());
        const PassStep answer = clock.frameDrawn(nanoseconds(step.at(0).get<int64_t>()));
        ASSERT_EQ(actionName(answer.action), step.at(1).get<std::string>());
        if (answer.action == PassStep::Action::wait) {
            EXPECT_EQ(untilMicros(answer), step.at(2).get<int64_t>());
        }
    }
}

// The page's loop: at each refresh, passes are drawn until the clock says wait, and the display
// shows the newest pass shown.
void checkRefreshes(uint32_t rate, const json& testCase) {
    // An entry of refreshes is either a bare time or a run of evenly spaced times, given by from,
    // count and hertz.
    std::vector<int64_t> times;
    std::vector<int64_t> expected;
    // Counts only the runs, since a bare time leaves the loop body early; newestDue therefore has
    // one entry for each run.
    size_t run = 0;
    for (const json& refresh : testCase.at("refreshes")) {
        if (refresh.is_number()) {
            times.push_back(refresh.get<int64_t>());
            continue;
        }
        const auto from = refresh.at("from").get<int64_t>();
        for (int64_t n = 0; n < refresh.at("count").get<int64_t>(); ++n) {
            // Multiplying before dividing keeps the rounding from adding up: at 60 hertz the times
            // after from are 0, 16'666, 33'333 and 50'000.
            times.push_back(from + n * microsPerSecond / refresh.at("hertz").get<int64_t>());
            if (testCase.contains("newestDue")) {
                // The newest pass due at the run's start, plus the whole passes since: at rate 70,
                // 50'000 us in, 50'000 * 70 / 1'000'000 gives 3.
                expected.push_back(testCase.at("newestDue").at(run).get<int64_t>() +
                                   (times.back() - from) * rate / microsPerSecond);
            }
        }
        ++run;
    }
    // An explicit list replaces whatever was worked out from newestDue.
    if (testCase.contains("shown")) {
        expected = testCase.at("shown").get<std::vector<int64_t>>();
    }
    PassClock clock(rate);
    std::vector<int64_t> shown;
    // Stays -1 until the first pass is shown.
    int64_t onDisplay = -1;
    for (const int64_t time : times) {
        // The clock is asked again at the same time after a show or a skip, so one refresh can go
        // through several passes; only a wait ends the loop.
        for (PassStep step;
             (step = clock.frameDrawn(nanoseconds(time))).action != PassStep::Action::wait;) {
            if (step.action == PassStep::Action::show) {
                // pass() has already counted the pass just answered, so the one shown is one less.
                onDisplay = static_cast<int64_t>(clock.pass()) - 1;
            }
        }
        shown.push_back(onDisplay);
    }
    EXPECT_EQ(shown, expected);
}

// Offers each pass lateBy after its due time and expects a show for just the multiples of
// shownEvery. A waitCheckEvery of 0, or none, leaves the wait check out.
void checkLate(uint32_t rate, const json& testCase) {
    const auto lateBy = testCase.at("lateBy").get<int64_t>();
    const auto passes = testCase.at("passes").get<uint64_t>();
    const auto every = testCase.at("shownEvery").get<uint64_t>();
    const auto waitCheckEvery = testCase.value("waitCheckEvery", uint64_t{0});
    PassClock clock(rate);
    for (uint64_t pass = 0; pass < passes; ++pass) {
        const int64_t due = ceilDiv(static_cast<int64_t>(pass) * microsPerSecond, rate);
        // Pass 0 comes at time 0, the origin the later due times are counted from.
        const int64_t at = pass == 0 ? 0 : due + lateBy;
        const PassStep step = clock.frameDrawn(nanoseconds(at));
        ASSERT_EQ(step.action == PassStep::Action::show, pass % every == 0)
            << "pass " << pass << ": " << actionName(step.action);
        if (waitCheckEvery != 0 && pass % waitCheckEvery == 0) {
            // This call already asks about the next pass. Its wait must end at that pass's due
            // time counted from 0, so lateness does not shift the schedule. The case must keep at
            // + 1 before that due time.
            const PassStep again = clock.frameDrawn(nanoseconds(at + 1));
            ASSERT_EQ(again.action, PassStep::Action::wait) << "pass " << pass;
            ASSERT_EQ(untilMicros(again),
                      ceilDiv(static_cast<int64_t>(pass + 1) * microsPerSecond, rate))
                << "pass " << pass;
        }
    }
}

struct Handover {
    int64_t time;
    int64_t pass;
};

// The desktop's presentFrame: drawing takes its time, a wait sleeps until the time asked (to the
// microsecond, as the table counts), a show hands the frame to the display at once.
void checkDrawing(uint32_t rate, const json& testCase) {
    const auto until = testCase.at("until").get<int64_t>();
    // Drawing times of single passes, keyed by the pass number as text because JSON object keys
    // are strings; other passes take the time in drawing.
    const json slow = testCase.value("slow", json::object());
    PassClock clock(rate);
    std::vector<Handover> shows;
    // Simulated time in microseconds: drawing and waits only add to it, and nothing really sleeps.
    int64_t now = testCase.at("start").get<int64_t>();
    for (int64_t pass = 0; now < until; ++pass) {
        const std::string key = std::to_string(pass);
        now += slow.contains(key) ? slow.at(key).get<int64_t>()
                                  : testCase.at("drawing").get<int64_t>();
        PassStep step;
        while ((step = clock.frameDrawn(nanoseconds(now))).action == PassStep::Action::wait) {
            // A wait that did not name a later time would leave now where it is and the loop would
            // never end.
            ASSERT_GT(untilMicros(step), now);
            now = untilMicros(step);
        }
        if (step.action == PassStep::Action::show) {
            shows.push_back({now, pass});
        }
        // A show and a skip each count one pass, while the waits before them count none.
        ASSERT_EQ(clock.pass(), static_cast<uint64_t>(pass) + 1);
    }
    EXPECT_EQ(shows.size(), testCase.at("shows").get<size_t>());
    for (const json& run : testCase.value("onTime", json::array())) {
        const auto first = run.at("passes").at(0).get<int64_t>();
        const auto last = run.at("passes").at(1).get<int64_t>();
        const auto from = run.at("from").get<int64_t>();
        // Gathers the passes off their time, so that a failure lists them together. Skipped passes
        // are not in shows and are not judged here.
        std::vector<int64_t> late;
        for (const Handover& shown : shows) {
            if (shown.pass >= first && shown.pass <= last &&
                shown.time != from + ceilDiv((shown.pass - first) * microsPerSecond, rate)) {
                late.push_back(shown.pass);
            }
        }
        EXPECT_EQ(late, std::vector<int64_t>{}) << "passes shown off their time in " << run.dump();
    }
    if (testCase.contains("maxPassesBetweenShows")) {
        // A difference of 1 means that no pass was skipped between two shows.
        for (size_t index = 1; index < shows.size(); ++index) {
            EXPECT_LE(shows[index].pass - shows[index - 1].pass,
                      testCase.at("maxPassesBetweenShows").get<int64_t>())
                << "show " << index;
        }
    }
}

TEST(PassClock, FollowsTheTableOfCases) {
    std::ifstream file(FLIGHT_FIXTURES_DIR "/pass_clock.json");
    ASSERT_TRUE(file) << "cannot read " << FLIGHT_FIXTURES_DIR "/pass_clock.json";
    const json table = json::parse(file);
    // An empty table would otherwise pass without checking anything.
    ASSERT_FALSE(table.at("cases").empty());
    for (const json& testCase : table.at("cases")) {
        SCOPED_TRACE(testCase.at("name").get<std::string>());
        const auto rate = testCase.at("rate").get<uint32_t>();
        // The key a case holds picks its check, the first match winning.
        if (testCase.contains("steps")) {
            checkSteps(rate, testCase.at("steps"));
        } else if (testCase.contains("refreshes")) {
            checkRefreshes(rate, testCase);
        } else if (testCase.contains("lateBy")) {
            checkLate(rate, testCase);
        } else if (testCase.contains("drawing")) {
            checkDrawing(rate, testCase);
        } else {
            ADD_FAILURE() << "a case of no kind";
        }
    }
}

TEST(PassClock, CountsNanosecondsWhereThePageCountsMicroseconds) {
    // Pass 1 at 70 a second is due at ceil(1e9 / 70) ns; the page's clock rounds it up to the
    // microsecond after.
    PassClock clock(70);
    EXPECT_EQ(clock.frameDrawn(0).action, PassStep::Action::show);
    // The wait leaves pass 1 pending, and a call at exactly the time it named is answered with
    // show.
    EXPECT_EQ(clock.frameDrawn(1'000), (PassStep{PassStep::Action::wait, 14'285'715}));
    EXPECT_EQ(clock.frameDrawn(14'285'715).action, PassStep::Action::show);
}

}  // namespace
