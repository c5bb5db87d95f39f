// The desktop programs' command line read into options; the refusals' messages and statuses are
// checked on the real programs (tests/platform/sdl/e2e/command_line_e2e.py).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/command_line.h"

namespace {

// Options are compared whole, so a row that names one setting also checks that the others keep
// their defaults: with no window asked for, the size stays 960 x 720, and with no pass rate asked
// for, that field stays empty.
TEST(CommandLine, OptionsAskForTheWindowAndThePassRate) {
    struct Case {
        std::vector<std::string> arguments;
        DesktopOptions options;
    };
    // A value may follow its option as the next argument or after an equals sign. A scale of n
    // means n times 320 x 240, so 16 gives 5120 x 3840. PassRate{0, true} is the display's own
    // rate, where the number is unused and 0.
    const Case cases[] = {
        {{}, {}},
        {{"--fullscreen"}, {true, {960, 720}, std::nullopt}},
        {{"--window", "640x480"}, {false, {640, 480}, std::nullopt}},
        {{"--window=1x16384"}, {false, {1, 16384}, std::nullopt}},
        {{"--scale", "1"}, {false, {320, 240}, std::nullopt}},
        {{"--scale=16"}, {false, {5120, 3840}, std::nullopt}},
        {{"--pass-rate", "35"}, {false, {960, 720}, PassRate{35, false}}},
        {{"--pass-rate=display", "--scale", "2"}, {false, {640, 480}, PassRate{0, true}}},
        {{"--window", "800x600", "--pass-rate", "1000"},
         {false, {800, 600}, PassRate{1000, false}}},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, CommandLine::Action::fly) << line.refusal;
        EXPECT_EQ(line.options, c.options) << testing::PrintToString(c.arguments);
    }
}

// The reading stops at --help or --version: the unknown --bogus after --version is never reported,
// while a valid option before --help does not hide it.
TEST(CommandLine, HelpAndVersionEndTheReadingAndAnythingElseIsRefused) {
    EXPECT_EQ(parseCommandLine(std::vector<std::string>{"--scale", "2", "--help"}).action,
              CommandLine::Action::help);
    EXPECT_EQ(parseCommandLine(std::vector<std::string>{"--version", "--bogus"}).action,
              CommandLine::Action::version);
    // Each row breaks one rule: text after the number, a blank inside or before it, a number too
    // large or below the range, an empty value, a rate one above the limit of 1000, bare dashes,
    // and a value given to an option that takes none.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--window", "x"},
                                               {"--window", "640x480x2"},
                                               {"--window", "640 x480"},
                                               {"--window", "99999999999x1"},
                                               {"--scale", "-1"},
                                               {"--scale", ""},
                                               {"--pass-rate", "1001"},
                                               {"--pass-rate", " 35"},
                                               {"-"},
                                               {"--"},
                                               {"--help=1"}}) {
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.action, CommandLine::Action::refuse) << testing::PrintToString(arguments);
        // A refusal is printed as one line, so it must hold no line break.
        EXPECT_EQ(line.refusal.find('\n'), std::string::npos);
    }
}

}  // namespace
