// RECORDER.COM: flies each scene on the real display of a DOS machine with the mouse and keyboard
// replaced by an input script, and writes what the display showed, for comparison with the
// flight recorder of the host build.
//
// Reads SCRIPT.BIN: one 8-byte step per pass (horizontal and vertical motion, button mask, each a
// little-endian 16-bit word, then the keyboard byte and one unused byte). As in the host's
// recorder, the run ends at the first pass whose keyboard byte is 1, or at the last step, whose
// pass then reads 1. Writes one file per program, named after its DOS program (CHECKFLY.COM
// writes CHECKFLY.OUT), in the order of the programs: the 256 palette entries
// read back from the DAC after the first frame (red, green, blue, 6 bits each), then the 64000
// bytes of display memory after every frame.
#include <cstdint>

#include "engine/run_scene.h"
#include "platform/dos/dos_services.h"
#include "scenes/program_list.h"
#include "tests/dos/programs/dos_file.h"

namespace {

struct Step {
    uint16_t horizontal;
    uint16_t vertical;
    uint16_t buttons;
    uint8_t scanCode;
    uint8_t unused;
};

constexpr uint16_t maxSteps = 1024;

class DosRecordingPlatform final : public Platform {
  public:
    DosRecordingPlatform(const Step* steps, uint16_t count, uint16_t file)
        : steps_(steps), count_(count), file_(file) {}

    void setGraphicsMode() override { dos::setVideoMode(0x13); }
    void setTextMode() override { dos::setVideoMode(0x03); }
    void setDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) override {
        dos::writeDacEntry(index, red, green, blue);
    }
    uint8_t* frameBuffer() override { return dos::linearPointer(dos::displayMemoryAddress); }

    void presentFrame() override {
        if (pass_ == 0) {
            uint8_t palette[768];
            for (int entry = 0; entry < 256; ++entry) {
                uint8_t* rgb = palette + 3 * entry;
                dos::readDacEntry(static_cast<uint8_t>(entry), rgb[0], rgb[1], rgb[2]);
            }
            failed_ |= !writeAll(file_, nearPointer(palette), sizeof palette);
        }
        failed_ |= !writeAll(file_, {0xA000, 0}, frameBufferSize);
    }

    MouseMotion readMouseMotion() override {
        const Step& step = current();
        return {static_cast<int16_t>(step.horizontal), static_cast<int16_t>(step.vertical)};
    }
    uint16_t readMouseButtons() override { return current().buttons; }
    uint8_t readScanCode() override {
        const uint8_t code = pass_ + 1 >= count_ ? escPressCode : current().scanCode;
        ++pass_;
        return code;
    }
    // Returns, so that the next scene can fly.
    void exitProgram(uint8_t) override {}

    bool failed() const { return failed_; }

  private:
    const Step& current() const { return steps_[pass_]; }

    const Step* steps_;
    uint16_t count_;
    uint16_t file_;
    uint16_t pass_ = 0;
    bool failed_ = false;
};

// One scene state for every flight: runScene sets every part of it at start-up.
SceneState sceneState;

template <SceneProfile P>
bool recordScene(const char* fileName, const Step* steps, uint16_t count) {
    const int32_t file = dos::createFile(nearOffset(fileName));
    if (file < 0) {
        return false;
    }
    DosRecordingPlatform platform(steps, count, static_cast<uint16_t>(file));
    runScene<P>(platform, sceneState);
    dos::closeHandle(static_cast<uint16_t>(file));
    return !platform.failed();
}

// NAME.OUT for the program whose DOS file is NAME.COM.
void outputName(const char* dosFile, char (&name)[13]) {
    int at = 0;
    for (; dosFile[at] != '\0' && dosFile[at] != '.' && at < 8; ++at) {
        name[at] = dosFile[at];
    }
    for (const char c : {'.', 'O', 'U', 'T', '\0'}) {
        name[at++] = c;
    }
}

}  // namespace

int main() {
    Step steps[maxSteps];
    const int32_t script = dos::openFileForReading(nearOffset("SCRIPT.BIN"));
    if (script < 0) {
        failWith("RECORDER: cannot open SCRIPT.BIN");
    }
    const int32_t bytes =
        dos::readHandle(static_cast<uint16_t>(script), nearPointer(steps), sizeof steps);
    dos::closeHandle(static_cast<uint16_t>(script));
    if (bytes <= 0 || bytes % static_cast<int32_t>(sizeof(Step)) != 0) {
        failWith("RECORDER: SCRIPT.BIN holds no whole steps");
    }
    auto count = static_cast<uint16_t>(bytes / static_cast<int32_t>(sizeof(Step)));
    // The run ends at the first step that reads Esc.
    for (uint16_t pass = 0; pass < count; ++pass) {
        if (steps[pass].scanCode == escPressCode) {
            count = static_cast<uint16_t>(pass + 1);
            break;
        }
    }
    const bool written = forEachProgram([&]<SceneProfile Scene>(const ProgramInfo& program) {
        char name[13];
        outputName(program.dosFile, name);
        return recordScene<Scene>(name, steps, count);
    });
    if (!written) {
        failWith("RECORDER: cannot write an output file");
    }
    return 0;
}
