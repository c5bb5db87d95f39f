// The pass rate's values against the table of cases that the page's ?rate= reads too, and the
// desktop's own message for a value that is no rate.
#include "platform/desktop/pass_rate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace {

using nlohmann::json;

// The table's rate: a number, "display", or null for a refusal.
std::optional<PassRate> rateOf(const json& rate) {
    if (rate.is_null()) {
        return std::nullopt;
    }
    if (rate == "display") {
        return PassRate{0, true};
    }
    return PassRate{rate.get<uint32_t>(), false};
}

TEST(PassRate, FollowsTheTableOfCases) {
    std::ifstream file(FLIGHT_FIXTURES_DIR "/pass_rate.json");
    ASSERT_TRUE(file) << "cannot read " << FLIGHT_FIXTURES_DIR "/pass_rate.json";
    const json table = json::parse(file);
    ASSERT_FALSE(table.at("cases").empty());
    for (const json& testCase : table.at("cases")) {
        // The variable unset reads as empty, as the platform reads it.
        const std::string value = testCase.at(0).is_null() ? "" : testCase.at(0).get<std::string>();
        EXPECT_EQ(parsePassRate(value), rateOf(testCase.at(1))) << testCase.dump();
    }
}

TEST(PassRate, ARefusalShowsTheValueEscapedOnOneLine) {
    EXPECT_EQ(passRateRefusal("\x1b[2J\nfast\\"),
              "FLIGHT_PASS_RATE must be a whole number of passes a second from 1 to 1000, or "
              "\"display\" (it is \"\\x1b[2J\\x0afast\\\\\")");
    EXPECT_EQ(passRateRefusal(std::string(50, '9')).find(std::string(41, '9')), std::string::npos);
    EXPECT_NE(passRateRefusal(std::string(50, '9')).find(std::string(40, '9') + "...\""),
              std::string::npos);
}

}  // namespace
