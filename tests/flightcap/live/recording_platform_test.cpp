#include "tools/flightcap/live/recording_platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tools/flightcap/input/input_script.h"
#include "tools/flightcap/messages/usage_error.h"

// Readable failures: "h v buttons scancode" as in a script.
void PrintTo(const InputStep& step, std::ostream* out) {
    *out << step.horizontal << " " << step.vertical << " " << step.buttons << " "
         << int{step.scanCode};
}

namespace {

using Frame = std::array<uint8_t, frameBufferSize>;

class CollectedFrames final : public FrameSink {
  public:
    void begin(const Palette& programmed, const TextureBlock&) override { palette = programmed; }
    void frame(uint32_t, const uint8_t* bytes) override {
        Frame& copy = frames.emplace_back();
        std::copy_n(bytes, frameBufferSize, copy.begin());
    }
    void finish() override {}

    Palette palette = {};
    std::vector<Frame> frames;
};

// The names in a folder, sorted: a staging file left behind shows as a name of its own.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class RecordingPlatformTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("recording-test-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

// A flight that turns both ways, climbs and dives, holds every button combination, reads the
// motion extremes and sees other keys (a letter, Esc's release code) that do not end it.
std::vector<InputStep> busyFlight(size_t passes) {
    const InputStep pattern[] = {
        {0, 0, 0, 0},      {25, -3, 1, 0},          {-40, 7, 0, 0x1E}, {3, 0, 2, 0x9E},
        {0, -12, 3, 0x81}, {-1, 1, 4, 0},           {32767, 0, 0, 0},  {-32768, -32768, 7, 0x39},
        {0, 32767, 1, 0},  {100, -90, 65535, 0xFF},
    };
    std::vector<InputStep> steps;
    for (size_t pass = 0; pass < passes; ++pass) {
        steps.push_back(pattern[pass % std::size(pattern)]);
    }
    return steps;
}

// The passes the scripted platform flies: up to the first that reads Esc, or past the last step
// one more, with the mouse still and Esc read.
std::vector<InputStep> flownSteps(std::vector<InputStep> steps) {
    for (size_t pass = 0; pass < steps.size(); ++pass) {
        if (steps[pass].scanCode == 1) {
            steps.resize(pass + 1);
            return steps;
        }
    }
    steps.push_back({0, 0, 0, 1});
    return steps;
}

struct RecordingCase {
    const char* name;
    std::vector<InputStep> steps;
};

std::vector<RecordingCase> recordingCases() {
    std::vector<InputStep> escMidway = busyFlight(60);
    escMidway[33].scanCode = 1;  // Esc pressed at pass 33; the steps after it are never flown
    std::vector<InputStep> escFirst = busyFlight(5);
    escFirst[0].scanCode = 1;
    return {
        {"script runs out", busyFlight(47)},
        {"Esc midway", escMidway},
        {"Esc in the first pass", escFirst},
    };
}

TEST_F(RecordingPlatformTest, ReplayOfTheRecordedScriptDrawsEveryFrameShown) {
    for (const SceneEntry& scene : sceneEntries()) {
        for (const RecordingCase& flight : recordingCases()) {
            SCOPED_TRACE(std::string(scene.name) + ", " + flight.name);
            const std::filesystem::path script = folder_ / "flight.txt";

            // The flight as shown: the frames the inner platform presented.
            ScriptedPlatform inner(flight.steps, false);
            std::vector<Frame> shown;
            inner.onFrame([&](uint32_t, const uint8_t* bytes) {
                Frame& copy = shown.emplace_back();
                std::copy_n(bytes, frameBufferSize, copy.begin());
            });
            EXPECT_EQ(recordFlight(scene, inner, script), 0);
            EXPECT_TRUE(inner.exited());
            EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"flight.txt"});

            // The readings of every pass flown, and nothing after the pass that read Esc.
            const std::vector<InputStep> recorded = readInputScript(script.string());
            EXPECT_EQ(recorded, flownSteps(flight.steps));

            const std::vector<InputStep> replayed = flightOfScript(recorded);
            CollectedFrames replay;
            runFlight(scene, [&](uint32_t pass) { return replayed[pass]; }, {&replay});
            EXPECT_EQ(replay.palette, inner.palette());
            ASSERT_EQ(replay.frames.size(), shown.size());
            for (size_t pass = 0; pass < shown.size(); ++pass) {
                ASSERT_EQ(replay.frames[pass], shown[pass]) << "pass " << pass;
            }
        }
    }
}

TEST_F(RecordingPlatformTest, ForwardsEveryCallUnchanged) {
    for (const SceneEntry& scene : sceneEntries()) {
        SCOPED_TRACE(scene.name);
        const std::vector<InputStep> steps = busyFlight(12);

        ScriptedPlatform direct(steps, true);
        auto directState = std::make_unique<SceneState>();
        scene.run(direct, *directState);

        ScriptedPlatform inner(steps, true);
        recordFlight(scene, inner, folder_ / "flight.txt");

        ASSERT_EQ(inner.calls().size(), direct.calls().size());
        for (size_t i = 0; i < direct.calls().size(); ++i) {
            const Call& expected = direct.calls()[i];
            const Call& actual = inner.calls()[i];
            ASSERT_EQ(actual.kind, expected.kind) << "call " << i;
            ASSERT_EQ(actual.index, expected.index) << "call " << i;
            ASSERT_EQ(actual.colour, expected.colour) << "call " << i;
        }
        EXPECT_EQ(inner.mode(), direct.mode());
        EXPECT_EQ(inner.exitStatus(), direct.exitStatus());
        EXPECT_EQ(inner.frame(), direct.frame());
    }
}

TEST_F(RecordingPlatformTest, ScriptThatCannotBeCompletedEndsWithStatus1) {
    const std::filesystem::path script = folder_ / "flight.txt";
    StagedFile file(script);
    // Taken by a folder while the flight runs, so the final rename fails.
    std::filesystem::create_directories(script / "occupied");

    ScriptedPlatform inner(busyFlight(3), false);
    RecordingPlatform recorder(inner, file);
    auto state = std::make_unique<SceneState>();
    testing::internal::CaptureStderr();
    sceneEntries().front().run(recorder, *state);
    const std::string error = testing::internal::GetCapturedStderr();

    // Flown, then not put in place: the run's failure, not its caller's.
    EXPECT_EQ(recorder.forwardedStatus(), 1);
    EXPECT_EQ(inner.exitStatus(), 1);
    EXPECT_TRUE(error.starts_with("flightcap: cannot write ")) << error;
    EXPECT_TRUE(error.ends_with("flight.txt: Is a directory\n")) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
    EXPECT_EQ(filesIn(folder_), std::vector<std::string>{"flight.txt"});  // the folder
}

TEST_F(RecordingPlatformTest, RefusesAPathItCannotWriteBeforeTheFlight) {
    const struct {
        const char* name;
        std::filesystem::path script;
    } cases[] = {
        {"a folder", folder_},
        {"in a missing folder", folder_ / "missing" / "flight.txt"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        ScriptedPlatform inner(busyFlight(3), true);
        EXPECT_THROW(recordFlight(sceneEntries().front(), inner, bad.script), UsageError);
        EXPECT_TRUE(inner.calls().empty());  // the window was never used
    }
}

}  // namespace
