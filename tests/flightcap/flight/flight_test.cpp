/*
 * Flies whole scenes with scripted input and checks what reaches the disk. A script becomes an
 * input source that runFlight asks for one step per pass, and the run feeds its palette, texture
 * and frames to a list of sinks. Raw files are read back and checked by size and by single bytes
 * at worked-out offsets. A run that fails midway must leave its folder empty, and frame hashes are
 * held against fixed digests.
 */
#include "tools/flightcap/flight/flight.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "scenes/checkerfly/checkerfly_scene.h"
#include "tools/flightcap/hashes/hash_printer.h"
#include "tools/flightcap/input/input_script.h"
#include "tools/flightcap/messages/usage_error.h"
#include "tools/flightcap/pictures/raw_writer.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The constructor clears the path but does not create the folder, so a test or the writer under
// test has to do that. The destructor removes whatever the test left.
struct TempFolder {
    fs::path path;
    TempFolder() {
        path =
            fs::temp_directory_path() /
            ("flightcap-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

ScriptedPlatform::InputSource scriptOf(std::vector<InputStep> steps) {
    // The closure owns the steps, so it can outlive the caller's list. The index is not checked:
    // the flight carries Esc on its last step, and the run must end there, before it asks for a
    // further pass.
    return [steps = flightOfScript(std::move(steps))](uint32_t pass) { return steps[pass]; };
}

TEST(Flight, RawOutputHoldsPaletteFramesAndTextureOfTheRun) {
    TempFolder folder;
    {
        RawWriter writer(folder.path / "out");
        const FlightResult result =
            runFlight(*findScene("checkerfly"),
                      scriptOf({{0, 0, 0, 0}, {10, -3, 1, 0}, {0, 0, 0, 0}}), {&writer});
        EXPECT_EQ(result.passes, 3u);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.endMode, DisplayMode::text);
    }
    const auto palette = readFile(folder.path / "out/palette.bin");
    const auto frames = readFile(folder.path / "out/frames.bin");
    const auto texture = readFile(folder.path / "out/texture.bin");
    // 256 entries of 3 bytes make 768; a frame is 320 by 200, or 64000 bytes; the texture is 256
    // rows of 256, with the ceiling starting at row 128, offset 32768.
    ASSERT_EQ(palette.size(), 768u);
    ASSERT_EQ(frames.size(), 3u * 64000u);
    ASSERT_EQ(texture.size(), 65536u);
    EXPECT_EQ(palette[3 * 255 + 2], 63);  // blue of entry 255
    EXPECT_EQ(palette[3 * 4 + 2], 1);
    EXPECT_EQ(texture[0], 255);      // floor (row 0, column 0)
    EXPECT_EQ(texture[32768], 180);  // ceiling (row 0, column 0)

    // Frame 0 is the first frame of the program: row 100 reads floor row 68, column 32.
    EXPECT_EQ(frames[100 * 320], CheckerflyScene::shadeTexel(texture[68 * 256 + 32], 50));
    // The files must be the only entries, with no staging name left among them.
    for (const auto& entry : fs::directory_iterator(folder.path / "out")) {
        EXPECT_EQ(entry.path().extension(), ".bin") << entry.path();
    }
}

TEST(Flight, UnwritableFolderIsReportedBeforeTheRun) {
    TempFolder folder;
    fs::create_directories(folder.path);
    std::ofstream(folder.path / "file") << "x";
    // The constructor has to throw, before a scene has been flown. The first path is a file where
    // a folder is needed, the second lies below that file.
    EXPECT_THROW(RawWriter(folder.path / "file"), UsageError);
    EXPECT_THROW(RawWriter(folder.path / "file" / "below"), UsageError);
}

TEST(Flight, FailedRunLeavesNoFileUnderItsFinalName) {
    TempFolder folder;
    struct Failing final : FrameSink {
        void begin(const Palette&, const TextureBlock&) override {}
        void frame(uint32_t pass, const uint8_t*) override {
            // Pass 0 goes through and the second of three passes fails, so the raw writer is in
            // the middle of its work when the exception arrives.
            if (pass == 1) {
                throw RunFailure("cannot write frames.bin: No space left on device");
            }
        }
        void finish() override {}
    };
    {
        RawWriter writer(folder.path);
        Failing failing;
        EXPECT_THROW(runFlight(*findScene("mazewalk"), scriptOf({{}, {}, {}}), {&writer, &failing}),
                     RunFailure);
    }
    // is_empty throws for a folder that does not exist, so this also shows that the writer had
    // created it.
    EXPECT_TRUE(fs::is_empty(folder.path));
}

TEST(Flight, HashesAreTheSha256OfEachFrameInLowercaseHex) {
    std::vector<uint8_t> frame(frameBufferSize, 0);
    EXPECT_EQ(frameHash(frame.data()),
              "4f7988030a00d082fe445e00a2ac5dab502300ff1b80e8592dd569867b60ef74");
    for (size_t i = 0; i < frame.size(); ++i) {
        // The cast keeps the low byte, so the values run from 0 to 255 and start again: byte 256
        // is 0. Unlike the all-zero frame, this one gives another digest if bytes are swapped.
        frame[i] = static_cast<uint8_t>(i);
    }
    EXPECT_EQ(frameHash(frame.data()),
              "2683eed3d6de7f352f5ce26d759c279e4e03d574164562ca50f66cae86670e63");
}

}  // namespace
