// Runs jobs on their own threads, a bounded number at a time, and hands their results to a
// consumer in the order the jobs were submitted. Encoding a picture costs ten times what drawing
// its frame does, and the pictures of a flight are independent of one another, so this is what
// lets a long flight write in seconds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <thread>
#include <utility>

template <typename Result>
class OrderedJobs {
  public:
    using Consumer = std::function<void(Result&)>;

    // At most `window` jobs run or wait to be consumed at once; by default twice the cores.
    explicit OrderedJobs(Consumer consume, size_t window = defaultWindow())
        : consume_(std::move(consume)), window_(std::max<size_t>(window, 1)) {}
    // Waits for the jobs still running; their results are dropped.
    ~OrderedJobs() = default;

    // Starts `job`; first consumes the oldest results while the window is full. A job's
    // exception is thrown here or from drain(), when its result's turn comes.
    void submit(std::function<Result()> job) {
        while (pending_.size() >= window_) {
            consumeOldest();
        }
        pending_.push_back(std::async(std::launch::async, std::move(job)));
    }

    // Consumes every result still to come.
    void drain() {
        while (!pending_.empty()) {
            consumeOldest();
        }
    }

    static size_t defaultWindow() {
        const unsigned cores = std::thread::hardware_concurrency();
        return 2 * static_cast<size_t>(cores == 0 ? 2 : cores);
    }

  private:
    void consumeOldest() {
        std::future<Result> oldest = std::move(pending_.front());
        pending_.pop_front();
        Result result = oldest.get();
        consume_(result);
    }

    Consumer consume_;
    size_t window_;
    std::deque<std::future<Result>> pending_;
};
