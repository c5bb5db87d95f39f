/*
 * Checks the reading of a flight script from text and the choice of its last pass. parse() hands a
 * string to parseInputScript, whose steps or error message are compared with the expected ones.
 * flightOfScript and stillFlightStep are then tested on steps written out by hand.
 */
#include "tools/flightcap/input_script.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tools/flightcap/usage_error.h"

namespace {

// Gives the parser a fixed name, which the expected messages repeat before the line number.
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
    const std::vector<InputStep> expected = {
        {3, -4, 1, 0}, {-32768, 32767, 65535, 255}, {5, 0, 0, 1}};
    EXPECT_EQ(steps, expected);
}

TEST(InputScript, BadLinesNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each row has one fault, and the number after the name is that of the faulty line, with empty
    // lines counted. A script without an input line gets a message without a number.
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
        {"0 0 0 99999999999999999999\n", "flight.txt:1: scancode '99999999999999999999' is not"},
        {"# nothing\n\n", "flight.txt: holds no input line"},
    };
    for (const Case& c : cases) {
        try {
            parse(c.text);
            // Reached only if nothing was thrown, so a faulty text that is accepted fails the
            // test.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << "got: " << error.what();
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(InputScript, FlightEndsAtTheFirstEscOrReadsEscOnTheLastLine) {
    // Scancode 1 on the second line ends the flight there: that step is kept and the third is
    // dropped.
    const std::vector<InputStep> early = {{1, 0, 0, 0}, {2, 0, 0, 1}, {3, 0, 0, 0}};
    EXPECT_EQ(flightOfScript(early), (std::vector<InputStep>{{1, 0, 0, 0}, {2, 0, 0, 1}}));
    // 0x81 does not count as Esc, so both lines are flown and the last scancode is replaced by 1,
    // while h keeps its value.
    const std::vector<InputStep> noEsc = {{1, 0, 0, 0}, {2, 0, 0, 0x81}};
    EXPECT_EQ(flightOfScript(noEsc), (std::vector<InputStep>{{1, 0, 0, 0}, {2, 0, 0, 1}}));
}

TEST(InputScript, StillFlightReadsEscOnlyAtTheLastPass) {
    EXPECT_EQ(stillFlightStep(0, 1), (InputStep{0, 0, 0, 1}));
    EXPECT_EQ(stillFlightStep(0, 3), (InputStep{0, 0, 0, 0}));
    EXPECT_EQ(stillFlightStep(2, 3), (InputStep{0, 0, 0, 1}));
}

}  // namespace
