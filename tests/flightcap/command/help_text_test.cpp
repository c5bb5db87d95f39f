// --help (and so the manual page, made from the same text) states the ranges and defaults that
// the command line really takes: a limit changed in the code and not in the text fails here.
#include <gtest/gtest.h>

#include <string>

#include "tools/flightcap/command/options.h"
#include "tools/flightcap/input/input_script.h"
#include "tools/flightcap/links/flight_link.h"
#include "tools/flightcap/video/video_format.h"

namespace {

// The entry of one option: its line at the start of a line, and the indented lines below it.
std::string entryOf(const std::string& option) {
    // Matching the newline before the name and a space or newline after it keeps out mentions
    // inside other entries and longer options that begin with the same letters.
    const std::string help = helpText();
    const size_t start = help.find("\n" + option + " ");
    const size_t name = help.find("\n" + option + "\n");
    const size_t at = start != std::string::npos ? start : name;
    if (at == std::string::npos) {
        // An absent option gives an empty string, in which no expected phrase can be found, so the
        // checks on it fail too.
        return {};
    }
    size_t end = help.find('\n', at + 1);
    // Moves the end forward while the next line starts with four spaces; a blank line or the next
    // option stops it. The newline that ends the entry is not returned.
    while (end != std::string::npos && help.compare(end + 1, 4, "    ") == 0) {
        end = help.find('\n', end + 1);
    }
    return help.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

std::string range(uint64_t min, uint64_t max) {
    return std::to_string(min) + ".." + std::to_string(max);
}

TEST(OptionsHelp, EveryOptionHasAnEntry) {
    // "--help," carries its comma because entryOf wants a space or newline directly after the name
    // it is given.
    for (const char* option :
         {"--frames", "--input",   "--raw",     "--hash",  "--png",   "--shots",  "--gif",
          "--video",  "--quality", "--bitrate", "--every", "--fps",   "--scale",  "--aspect",
          "--record", "--play",    "--link",    "--site",  "--help,", "--version"}) {
        EXPECT_FALSE(entryOf(option).empty()) << option;
    }
}

TEST(OptionsHelp, StatesTheRangesTheOptionsTake) {
    EXPECT_NE(entryOf("--frames").find(range(1, maxFrames)), std::string::npos);
    EXPECT_NE(entryOf("--every").find(range(1, maxFrames) + " (default 1"), std::string::npos);
    // Shots are counted from 0, so the highest is one below the frame limit.
    EXPECT_NE(entryOf("--shots").find("from 0 to " + std::to_string(maxFrames - 1)),
              std::string::npos);
    EXPECT_NE(entryOf("--scale").find("K " + range(1, maxScale) + " (default 1"),
              std::string::npos);
    // One entry states two ranges, for GIF and for video, each with its own default.
    const std::string fps = entryOf("--fps");
    EXPECT_NE(fps.find(range(1, maxGifFps) + " (default " + std::to_string(defaultGifFps)),
              std::string::npos);
    EXPECT_NE(fps.find(range(1, maxVideoFps) + " (default " + std::to_string(defaultVideoFps)),
              std::string::npos);
    // The phrase spans a line break and its four-space indent, so rewrapping this entry in the
    // help text fails the test even when the numbers are right.
    EXPECT_NE(entryOf("--quality")
                  .find(range(minVideoQuality, maxVideoQuality) + "\n    (default " +
                        std::to_string(defaultVideoQuality) + ")"),
              std::string::npos);
    // The default quality is also given under --video, so a new default must be written in both
    // entries.
    EXPECT_NE(entryOf("--video").find(std::to_string(defaultVideoQuality) + " dB"),
              std::string::npos);
    // The help writes these limits in short form, which range() cannot produce. Pinning the
    // constants makes a changed limit fail here, where the literal text below has to change with
    // it.
    EXPECT_EQ(minVideoBitrate, 100'000u);
    EXPECT_EQ(maxVideoBitrate, 100'000'000u);
    EXPECT_NE(entryOf("--bitrate").find("100k..100M"), std::string::npos);
}

TEST(OptionsHelp, StatesTheScriptsLimitsAndTheSite) {
    const std::string input = entryOf("--input");
    EXPECT_NE(input.find("at most " + std::to_string(maxScriptLine) + " bytes"), std::string::npos);
    EXPECT_NE(input.find("at most " + std::to_string(maxScriptPasses) + "\n    passes"),
              std::string::npos);
    EXPECT_NE(entryOf("--site").find(std::string("by default ") + defaultLinkSite),
              std::string::npos);
    EXPECT_NE(entryOf("--link").find(std::to_string(maxLinkPasses) + " passes"), std::string::npos);
}

}  // namespace
