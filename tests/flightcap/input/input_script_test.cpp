/*
 * Checks how a flight script becomes the steps of a run. Text goes through parse() to
 * parseInputScript, which gives one step per input line or throws a UsageError naming file and
 * line. Tables pair each faulty text with its message, and others probe the limits on word and
 * line length. The last tests cover the step after parsing, where flightOfScript decides on which
 * pass the flight ends, and the flight without a script.
 */
#include "tools/flightcap/input/input_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/platform.h"
#include "tools/flightcap/messages/usage_error.h"

namespace {

// The name is only a label for the messages; the text comes from memory and no such file is
// opened.
std::vector<InputStep> parse(const std::string& text) {
    std::istringstream in(text);
    return parseInputScript(in, "flight.txt");
}

TEST(InputScript, ReadsFourIntegersPerLineSkippingBlanksAndComments) {
    const auto steps = parse(
        "# a flight\n"
        "\n"
        "  3 -4 1 0\n"
        "\t-32768\t32767  65535 255\r\n"
        "   # indented comment\n"
        "+5 0 0 1\n");
    // The second step holds the lowest h and the highest v, buttons and scancode that are
    // accepted. Parsing does not cut the flight, which is left to flightOfScript.
    const std::vector<InputStep> expected = {
        {3, -4, 1, 0}, {-32768, 32767, 65535, 255}, {5, 0, 0, 1}};
    EXPECT_EQ(steps, expected);
}

TEST(InputScript, BadLinesNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"0 0 0 0\n1 2 3\n", "flight.txt:2: expected four integers"},
        {"1 2 3 4 5\n", "flight.txt:1: expected four integers"},
        {"1 x 3 4\n", "flight.txt:1: v 'x' is not an integer"},
        {"1.5 0 0 0\n", "flight.txt:1: h '1.5' is not an integer"},
        {"32768 0 0 0\n", "flight.txt:1: h 32768 is outside -32768..32767"},
        {"0 -32769 0 0\n", "flight.txt:1: v -32769 is outside"},
        {"0 0 -1 0\n", "flight.txt:1: buttons -1 is outside 0..65535"},
        {"0 0 65536 0\n", "flight.txt:1: buttons 65536 is outside"},
        {"\n\n0 0 0 256\n", "flight.txt:3: scancode 256 is outside 0..255"},
        {"0 0 0 99999999999999999999\n", "flight.txt:1: scancode 99999999999999999999 is outside"},
        // One sign at most, and only before the digits.
        {"+-5 0 0 0\n", "flight.txt:1: h '+-5' is not an integer"},
        {"-+5 0 0 0\n", "flight.txt:1: h '-+5' is not an integer"},
        {"0 --5 0 0\n", "flight.txt:1: v '--5' is not an integer"},
        {"0 0 5+ 0\n", "flight.txt:1: buttons '5+' is not an integer"},
        {"+ 0 0 0\n", "flight.txt:1: h '+' is not an integer"},
        {"0x10 0 0 0\n", "flight.txt:1: h '0x10' is not an integer"},
        // What the terminal would take as a command is shown escaped, and a long word cut.
        {"\x1b[31mX 0 0 0\n", "flight.txt:1: h '\\x1b[31mX' is not an integer"},
        {"0 0 0 9\\n\n", "flight.txt:1: scancode '9\\\\n' is not an integer"},
        {"# nothing\n\n", "flight.txt: holds no input line"},
    };
    for (const Case& c : cases) {
        try {
            parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const UsageError& error) {
            // Some expected texts are only the beginning of the message, so they are searched for
            // instead of compared whole.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << "got: " << error.what();
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(InputScript, LongWordsAreCutAndLongLinesRefusedAtOnce) {
    const std::string word(900, 'y');
    // The cut word is 37 characters and three dots, 40 in all, and its line of 906 bytes stays
    // below the limit of 1024, so the word is what gets reported. The text with a NUL needs its
    // length of 10 given, or it would end at the NUL. The ten million bytes without a newline must
    // be refused for their length like any other long line.
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"a long word", "0 " + word + " 0 0\n",
         "flight.txt:1: v '" + std::string(37, 'y') + "...' is not an integer"},
        {"a NUL in a word", std::string("1 2 x\0y 4\n", 10),
         "flight.txt:1: buttons 'x\\x00y' is not an integer"},
        {"a line of 1025 bytes", "0 0 0 0\n" + std::string(1025, ' ') + "\n",
         "flight.txt:2: a line longer than 1024 bytes"},
        {"the same without its newline", std::string(1025, ' '),
         "flight.txt:1: a line longer than 1024 bytes"},
        {"no newline at all", std::string(10'000'000, '\0'),
         "flight.txt:1: a line longer than 1024 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    // The longest line taken, padded with blanks, with and without a carriage return.
    const std::string longest = "1 2 3 4" + std::string(1024 - 7, ' ');
    // The middle line is one blank shorter, 1023 bytes, so that it has 1024 with its carriage
    // return. The last line ends without a newline and must count as well.
    EXPECT_EQ(parse(longest + "\n" + "0" + longest.substr(1, 1022) + "\r\n" + longest),
              (std::vector<InputStep>{{1, 2, 3, 4}, {0, 2, 3, 4}, {1, 2, 3, 4}}));
}

// By the table of cases that the page's replay reads too.
TEST(InputScript, FlightEndsAtTheFirstEscOrReadsEscOnTheLastLine) {
    std::ifstream file(FLIGHT_FIXTURES_DIR "/esc.json");
    ASSERT_TRUE(file) << "cannot read " << FLIGHT_FIXTURES_DIR "/esc.json";
    const nlohmann::json table = nlohmann::json::parse(file);
    EXPECT_EQ(escPressCode, table.at("pressCode").get<uint8_t>());
    // With an empty table the loop would check nothing and the test would pass.
    ASSERT_FALSE(table.at("flights").empty());
    for (const nlohmann::json& testCase : table.at("flights")) {
        // Each pass's h is its line's number, so that the passes kept show which they are.
        std::vector<InputStep> script;
        for (const nlohmann::json& scanCode : testCase.at("scanCodes")) {
            // size() is taken before the push, so the first line gets h 0, the second 1 and so on.
            script.push_back({static_cast<int16_t>(script.size()), 0, 0, scanCode.get<uint8_t>()});
        }
        std::vector<InputStep> expected;
        // Numbering from 0 again means that the flown passes must be the script's first lines in
        // their order. Only the scancodes come from the table, as the last one may differ from the
        // script's.
        for (const nlohmann::json& scanCode : testCase.at("flown")) {
            expected.push_back(
                {static_cast<int16_t>(expected.size()), 0, 0, scanCode.get<uint8_t>()});
        }
        EXPECT_EQ(flightOfScript(script), expected) << testCase.at("name");
    }
}

TEST(InputScript, StillFlightReadsEscOnlyAtTheLastPass) {
    // A flight of one pass has its last pass at index 0, so Esc is read at once.
    EXPECT_EQ(stillFlightStep(0, 1), (InputStep{0, 0, 0, 1}));
    EXPECT_EQ(stillFlightStep(0, 3), (InputStep{0, 0, 0, 0}));
    EXPECT_EQ(stillFlightStep(2, 3), (InputStep{0, 0, 0, 1}));
}

}  // namespace
