// The key steering rule against its table of cases, which the page's rule reads too.
#include "platform/desktop/key_steering.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

// The letters stand for mouse buttons: a, s and d are left, middle and right. Lookups use at(), so
// a misspelt key in the table throws and fails the test instead of being passed over.
const std::map<std::string, SteeringKey> keyNames = {
    {"left", SteeringKey::left},     {"right", SteeringKey::right},
    {"up", SteeringKey::up},         {"down", SteeringKey::down},
    {"a", SteeringKey::leftButton},  {"s", SteeringKey::middleButton},
    {"d", SteeringKey::rightButton},
};

// One pass's events ("+key", "-key", "blur"), given to the keys as a platform would.
void applyEvents(SteeringKeys& keys, const std::string& events) {
    // Words are split at white space and applied in order. An empty string has no events, so the
    // keys stay as the pass before left them.
    std::istringstream words(events);
    for (std::string event; words >> event;) {
        if (event == "blur") {
            keys.releaseAll();
            continue;
        }
        const SteeringKey key = keyNames.at(event.substr(1));
        // A failed ASSERT leaves only this function, which must return void for it; the caller
        // still goes on with the pass.
        ASSERT_TRUE(event[0] == '+' || event[0] == '-') << event;
        event[0] == '+' ? keys.press(key) : keys.release(key);
    }
}

// A reading is the array [horizontal, vertical, buttons].
PassInput inputOf(const nlohmann::json& reading) {
    return {reading.at(0).get<int32_t>(), reading.at(1).get<int32_t>(),
            reading.at(2).get<uint16_t>()};
}

TEST(KeySteering, FollowsTheTableOfCases) {
    std::ifstream file(KEY_STEERING_TABLE);
    ASSERT_TRUE(file) << "cannot read " << KEY_STEERING_TABLE;
    const nlohmann::json table = nlohmann::json::parse(file);
    ASSERT_FALSE(table.at("cases").empty());
    for (const nlohmann::json& testCase : table.at("cases")) {
        SCOPED_TRACE(testCase.at("name").get<std::string>());
        // Both objects are new for each case but live through all its passes, so a pass may depend
        // on the keys and motion of those before it.
        SteeringKeys keys;
        KeySteering steering;
        int pass = 0;
        for (const nlohmann::json& step : testCase.at("passes")) {
            SCOPED_TRACE("pass " + std::to_string(pass++) + ": " + step.dump());
            applyEvents(keys, step.at(0).get<std::string>());
            // A step's third element is optional and holds the input of the other devices; without
            // it they are at rest.
            const PassInput others = step.size() > 2 ? inputOf(step.at(2)) : PassInput{};
            // The pass's events are applied first, then the held keys are taken once, turned into
            // steering and joined with the other devices' input.
            const PassInput read = withKeys(others, steering.pass(keys.takeHeld()));
            const PassInput expected = inputOf(step.at(1));
            // Widening the buttons gives all three elements the one type std::array needs. The
            // extra parentheses keep the macro from splitting its arguments at the commas in the
            // braces.
            EXPECT_EQ(
                (std::array{read.horizontal, read.vertical, int32_t{read.buttons}}),
                (std::array{expected.horizontal, expected.vertical, int32_t{expected.buttons}}));
        }
    }
}

}  // namespace
