// A progress line on standard error, shown only when standard error is a terminal and the run is
// long enough to need one; redrawn in place a few times a second.
#pragma once

#include <chrono>
#include <cstdint>

class ProgressLine {
  public:
    explicit ProgressLine(uint32_t totalPasses);
    void update(uint32_t pass);
    void done();

  private:
    bool shown_;
    bool drawn_ = false;
    uint32_t total_;
    std::chrono::steady_clock::time_point nextDraw_;
};
