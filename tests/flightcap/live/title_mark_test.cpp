// The window title's mark in --record and --play: set before the window opens (so it opens with
// it), "recording" for the whole flight, "replaying pass k of n" for each pass shown. A script
// that --record writes names its program for --link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/flightcap/links/flight_link.h"
#include "tools/flightcap/live/display_forwarding_platform.h"
#include "tools/flightcap/live/playing_platform.h"
#include "tools/flightcap/live/recording_platform.h"

namespace {

// Forwards everything to a scripted platform and notes the marks and the mode switch in order.
class MarkLog final : public DisplayForwardingPlatform {
  public:
    explicit MarkLog(Platform& inner) : DisplayForwardingPlatform(inner) {}
    void setGraphicsMode() override {
        events.push_back("graphics mode");
        inner_.setGraphicsMode();
    }
    MouseMotion readMouseMotion() override { return inner_.readMouseMotion(); }
    uint16_t readMouseButtons() override { return inner_.readMouseButtons(); }
    uint8_t readScanCode() override { return inner_.readScanCode(); }
    void exitProgram(uint8_t status) override { inner_.exitProgram(status); }
    void setTitleMark(const char* mark) override { events.push_back(mark); }

    std::vector<std::string> events;
};

class TitleMarkTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("flight-title-mark-" +
                   std::to_string(testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path path(const char* name) const { return folder_ / name; }

  private:
    std::filesystem::path folder_;
};

TEST_F(TitleMarkTest, RecordingIsMarkedFromTheWindowsOpeningAndItsScriptNamesTheProgram) {
    for (const SceneEntry& scene : sceneEntries()) {
        SCOPED_TRACE(scene.name);
        ScriptedPlatform window(std::vector<InputStep>{{3, 1, 0, 0}, {0, 0, 0, 1}}, false);
        MarkLog log(window);
        recordFlight(scene, log, path("recorded.txt"));
        EXPECT_EQ(log.events, (std::vector<std::string>{"recording", "graphics mode"}));
        EXPECT_EQ(programOfScript(path("recorded.txt").string()), scene.name);
    }
}

TEST_F(TitleMarkTest, ReplayMarksEachPassItShows) {
    std::ofstream(path("flight.txt")) << "1 0 0 0\n2 0 0 0\n3 0 0 0\n";
    const struct {
        const char* name;
        uint8_t windowScanCode;  // the window's keyboard in pass 1
        std::vector<std::string> events;
    } cases[] = {
        {"to its end",
         0,
         {"replaying pass 1 of 3", "graphics mode", "replaying pass 2 of 3",
          "replaying pass 3 of 3"}},
        {"Esc held in pass 1",
         1,
         {"replaying pass 1 of 3", "graphics mode", "replaying pass 2 of 3"}},
    };
    for (const auto& play : cases) {
        SCOPED_TRACE(play.name);
        ScriptedPlatform window(
            std::vector<InputStep>{{0, 0, 0, 0}, {0, 0, 0, play.windowScanCode}, {0, 0, 0, 0}},
            false);
        MarkLog log(window);
        playFlight(sceneEntries()[0], log, path("flight.txt").string());
        EXPECT_EQ(log.events, play.events);
    }
}

}  // namespace
