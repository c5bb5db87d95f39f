// BENCH.COM: flies each scene on the real display with the real mouse and keyboard services, as
// the programs do, and times a run of frames on the machine's own clock: the timer chip's
// channel 0, counting at 1,193,182 Hz, with the BIOS tick count above it. Under an emulator at
// fixed cycles that clock is the emulated one, so the figures do not depend on the host.
//
// Writes BENCH.TXT, one line a scene: its name, the frames timed and the timer counts they took.
#include <cstdint>

#include "engine/run_scene.h"
#include "platform/dos/dos_services.h"
#include "scenes/program_list.h"
#include "tests/dos/programs/dos_file.h"

namespace {

// Frames drawn before the timing starts (the first ones do start-up work of their own), then the
// frames timed.
constexpr uint16_t warmUpFrames = 4;
constexpr uint16_t timedFrames = 64;

// Channel 0 in mode 2 counts down by one from 65536 and wraps as the tick interrupt fires, at the
// same rate as the BIOS's own mode 3, which counts by two: then the count is a plain fraction of
// a tick.
void setTimerMode(uint8_t mode) {
    dos::writePort(0x43, static_cast<uint8_t>(0x30 | (mode << 1)));  // channel 0, low then high
    dos::writePort(0x40, 0);
    dos::writePort(0x40, 0);
}

// Timer counts since midnight modulo 2^32 (differences are exact for an hour): the BIOS tick count
// (0040h:006Ch) times 65536 plus the counts of the current tick. Read again if a tick passed
// while reading.
uint32_t timerNow() {
    const volatile auto* ticks =
        reinterpret_cast<const volatile uint32_t*>(dos::linearPointer(0x46C));
    for (;;) {
        const uint32_t before = *ticks;
        dos::writePort(0x43, 0x00);  // latch channel 0
        const uint8_t low = dos::readPort(0x40);
        const uint8_t high = dos::readPort(0x40);
        if (*ticks == before) {
            const auto count = static_cast<uint16_t>(low | (high << 8));
            return (before << 16) + static_cast<uint16_t>(0u - count);
        }
    }
}

class TimedPlatform final : public Platform {
  public:
    void setGraphicsMode() override { dos::setVideoMode(0x13); }
    void setTextMode() override { dos::setVideoMode(0x03); }
    void setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override {
        dos::writeDacEntry(index, red, green, blue);
    }
    uint8_t* frameBuffer() override { return dos::linearPointer(dos::displayMemoryAddress); }
    void presentFrame() override {}
    MouseMotion readMouseMotion() override {
        dos::readMouseMotionCounters();  // the driver is asked, as by the programs; no motion
        return {0, 0};
    }
    uint16_t readMouseButtons() override {
        dos::readMouseButtonMask();
        return 0;
    }
    // Ends the flight after the timed frames, with Esc's code; otherwise the keyboard's own.
    uint8_t readScanCode() override {
        const uint8_t code = dos::readKeyboardData();
        ++frames_;
        if (frames_ == warmUpFrames) {
            start_ = timerNow();
        } else if (frames_ == warmUpFrames + timedFrames) {
            elapsed_ = timerNow() - start_;
            return escPressCode;
        }
        return code == escPressCode ? uint8_t{0} : code;
    }
    void exitProgram(uint8_t) override {}  // returns, so that the next scene can fly

    uint32_t elapsed() const { return elapsed_; }

  private:
    uint16_t frames_ = 0;
    uint32_t start_ = 0;
    uint32_t elapsed_ = 0;
};

SceneState sceneState;

char* append(char* at, const char* text) {
    while (*text != '\0') {
        *at++ = *text++;
    }
    return at;
}

char* appendDecimal(char* at, uint32_t value) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10u);
        value /= 10u;
    } while (value != 0);
    while (count > 0) {
        *at++ = digits[--count];
    }
    return at;
}

template <SceneProfile P>
char* timeScene(char* at, const char* name) {
    TimedPlatform platform;
    runScene<P>(platform, sceneState);
    at = append(at, name);
    at = append(at, " ");
    at = appendDecimal(at, timedFrames);
    at = append(at, " ");
    at = appendDecimal(at, platform.elapsed());
    return append(at, "\r\n");
}

}  // namespace

int main() {
    // A line a program: its name (32 characters at most), two numbers, the line end.
    char text[64 * programCount];
    setTimerMode(2);
    char* at = text;
    forEachProgram([&]<SceneProfile Scene>(const ProgramInfo& program) {
        at = timeScene<Scene>(at, program.name);
        return true;
    });
    setTimerMode(3);
    const int32_t file = dos::createFile(nearOffset("BENCH.TXT"));
    const auto length = static_cast<uint16_t>(at - text);
    if (file < 0 || !writeAll(static_cast<uint16_t>(file), nearPointer(text), length)) {
        failWith("BENCH: cannot write BENCH.TXT");
    }
    dos::closeHandle(static_cast<uint16_t>(file));
    return 0;
}
