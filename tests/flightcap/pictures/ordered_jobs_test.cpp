/*
 * Runs jobs through OrderedJobs and checks that results reach the consumer in submission order,
 * however the jobs finish, and that a job's error surfaces in place of its result. The consumer
 * appends to a plain vector without a lock, so the tests rely on its calls not overlapping. The
 * results are checked after drain(), as some may still be waiting until then.
 */
#include "tools/flightcap/pictures/ordered_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(OrderedJobs, HandsResultsOnInSubmissionOrderWithABoundedWindow) {
    for (const size_t window : {size_t{1}, size_t{3}, size_t{16}}) {
        SCOPED_TRACE(window);
        std::vector<int> consumed;
        std::atomic<int> running = 0;
        std::atomic<int> mostRunning = 0;
        OrderedJobs<int> jobs([&](int& result) { consumed.push_back(result); }, window);
        constexpr int count = 24;
        for (int i = 0; i < count; ++i) {
            jobs.submit([&, i] {
                const int now = ++running;
                int seen = mostRunning.load();
                // A failed exchange reloads seen, so the loop ends once now is stored or another
                // job has recorded at least as much.
                while (now > seen && !mostRunning.compare_exchange_weak(seen, now)) {
                }
                // Early jobs take longest, so later ones finish first.
                std::this_thread::sleep_for(std::chrono::microseconds(200 * (count - i)));
                --running;
                return i;
            });
        }
        jobs.drain();
        std::vector<int> expected;
        for (int i = 0; i < count; ++i) {
            expected.push_back(i);
        }
        EXPECT_EQ(consumed, expected);
        EXPECT_LE(static_cast<size_t>(mostRunning.load()), window);
    }
}

TEST(OrderedJobs, ThrowsAJobsErrorAtItsTurn) {
    std::vector<int> consumed;
    OrderedJobs<int> jobs([&](int& result) { consumed.push_back(result); }, 4);
    for (int i = 0; i < 6; ++i) {
        // These submits stand outside EXPECT_THROW, so job 3's error has to wait for drain(); jobs
        // 4 and 5 come after it and are not handed on.
        jobs.submit([i]() -> int {
            if (i == 3) {
                throw std::runtime_error("job 3 failed");
            }
            return i;
        });
    }
    EXPECT_THROW(jobs.drain(), std::runtime_error);
    EXPECT_EQ(consumed, (std::vector<int>{0, 1, 2}));
}

}  // namespace
