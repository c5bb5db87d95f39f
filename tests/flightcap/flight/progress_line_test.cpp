/*
 * Checks when a progress line is drawn and the exact characters it sends. The line writes to a
 * memory stream and asks a clock that stands still until a test moves it, so the timing rules are
 * tested without waiting. Each test sets the elapsed time, calls update with a pass number, ends
 * with done and compares all the text written so far.
 */
#include "tools/flightcap/flight/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using std::chrono::milliseconds;

// A line drawn on a memory stream by a clock that moves only when told.
class Shown {
  public:
    // The members are initialized in the order of their declaration, so the stream exists before
    // the line that draws on it, and start_ before the clock can be asked.
    explicit Shown(uint32_t total, bool shown = true)
        : out_(open_memstream(&buffer_, &size_)),
          line_(total, out_, shown, [this] { return start_ + elapsed; }) {}
    ~Shown() {
        // Closing comes first, since the stream may still write to the buffer, which is the
        // caller's to free. line_ is destroyed after this body, so its destructor must not touch
        // the stream.
        std::fclose(out_);
        std::free(buffer_);
    }
    ProgressLine& line() { return line_; }
    std::string text() {
        // buffer_ and size_ are only brought up to date by a flush or a close.
        std::fflush(out_);
        return std::string(buffer_, size_);
    }
    milliseconds elapsed{0};

  private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::FILE* out_;
    // The clock does not start at zero, so a line that measured from the clock's epoch instead of
    // its own start would draw too early.
    std::chrono::steady_clock::time_point start_{milliseconds(5000)};
    ProgressLine line_;
};

TEST(ProgressLine, DrawsAtTheFirstLookAfterEachIntervalAndEndsWithTheTotal) {
    Shown shown(1000);
    // (elapsed ms, pass, what the line shows after it)
    const struct {
        int elapsed;
        uint32_t pass;
        std::string text;
    } steps[] = {
        {0, 0, ""},
        {199, 64, ""},  // not yet 200 ms
        {250, 65, ""},  // the clock is read only every 64 passes
        {250, 128, "\rflightcap: pass 129 of 1000"},
        {449, 192, "\rflightcap: pass 129 of 1000"},  // 199 ms since the last drawing
        {450, 256, "\rflightcap: pass 129 of 1000\rflightcap: pass 257 of 1000"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.pass);
        shown.elapsed = milliseconds(step.elapsed);
        shown.line().update(step.pass);
        EXPECT_EQ(shown.text(), step.text);
    }
    shown.line().done();
    EXPECT_EQ(shown.text(),
              "\rflightcap: pass 129 of 1000\rflightcap: pass 257 of 1000"
              "\rflightcap: 1000 passes flown\033[K\n");
}

TEST(ProgressLine, ShowsNothingOffATerminalOrForAShortRun) {
    Shown hidden(1000, false);
    Shown quick(100);
    // The hidden line gets passes and times that would draw, such as pass 64 at 640 ms, so only
    // its flag keeps it silent. The quick one is looked at on pass 64 after 64 ms, and as it has
    // drawn nothing, done stays silent too.
    for (uint32_t pass = 0; pass < 100; ++pass) {
        hidden.elapsed = milliseconds(10 * pass);
        quick.elapsed = milliseconds(pass);  // all 100 passes within 200 ms
        hidden.line().update(pass);
        quick.line().update(pass);
        hidden.line().update(pass + 900);
    }
    hidden.line().done();
    quick.line().done();
    EXPECT_EQ(hidden.text(), "");
    EXPECT_EQ(quick.text(), "");
}

TEST(ProgressLine, ItsLastLineNamesWhatTheRunWrote) {
    Shown shown(1000);
    shown.elapsed = milliseconds(300);
    shown.line().update(64);
    shown.line().done("flight.gif and 3 PNGs in pictures");
    EXPECT_EQ(shown.text(),
              "\rflightcap: pass 65 of 1000"
              "\rflightcap: 1000 passes flown, wrote flight.gif and 3 PNGs in pictures\033[K\n");
}

}  // namespace
