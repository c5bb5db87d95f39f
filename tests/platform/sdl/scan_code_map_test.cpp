/*
 * Checks the bytes that SDL scancodes turn into, first against a JSON table and then against rules
 * that hold for a whole standard keyboard. Both of those tests call setOneBytes directly, while
 * the last one plays scripts of key events into a KeyboardPort and compares the byte it holds at
 * the end. The table tests load their cases through scanCodeTable, so an edit to the JSON file can
 * change what either expects. The list of standard keys and the set of prefixed ones are kept here
 * instead.
 */
#include "platform/sdl/scan_code_map.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "platform/sdl/keyboard_port.h"

namespace {

// An unreadable file is recorded as a failure and answered with two empty arrays, so that
// at("keys") and at("port") still find something and the callers stop at their own check for an
// empty list. Malformed JSON makes parse throw instead.
nlohmann::json scanCodeTable() {
    std::ifstream file(FLIGHT_FIXTURES_DIR "/scan_codes.json");
    if (!file) {
        ADD_FAILURE() << "cannot read " << FLIGHT_FIXTURES_DIR "/scan_codes.json";
        return {{"keys", nlohmann::json::array()}, {"port", nlohmann::json::array()}};
    }
    return nlohmann::json::parse(file);
}

// The table's keys, by their KeyboardEvent.code.
std::map<std::string, SDL_Scancode> keysByCode(const nlohmann::json& table) {
    // A key's row is [code, scancode, press byte, release byte]. If a code came twice, the later
    // row would win.
    std::map<std::string, SDL_Scancode> keys;
    for (const nlohmann::json& key : table.at("keys")) {
        keys[key.at(0).get<std::string>()] = static_cast<SDL_Scancode>(key.at(1).get<int>());
    }
    return keys;
}

// By the table of cases that the page's key codes read too; every key missing from it sends
// nothing.
TEST(SetOneBytes, KeysEndTheirSequencesWithTheBytesOfTheTable) {
    const nlohmann::json table = scanCodeTable();
    ASSERT_FALSE(table.at("keys").empty());
    std::set<int> listed;
    for (const nlohmann::json& key : table.at("keys")) {
        const auto scancode = static_cast<SDL_Scancode>(key.at(1).get<int>());
        // Remembers which scancodes have a row, so that the second loop can demand zeros from the
        // rest.
        listed.insert(scancode);
        const SetOneBytes bytes = setOneBytes(scancode);
        // The bytes are widened to int so that a failure prints numbers, not characters. The extra
        // parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ((std::array{int{bytes.press}, int{bytes.release}}),
                  (std::array{key.at(2).get<int>(), key.at(3).get<int>()}))
            << key.at(0) << " (" << SDL_GetScancodeName(scancode) << ")";
    }
    // Runs 8 values past the end of SDL's range, where the answer must still be two zeros.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES + 8; ++scancode) {
        if (!listed.contains(scancode)) {
            const SetOneBytes bytes = setOneBytes(static_cast<SDL_Scancode>(scancode));
            EXPECT_EQ((std::array{int{bytes.press}, int{bytes.release}}), (std::array{0, 0}))
                << "scancode " << scancode;
        }
    }
}

// The 104 keys of a standard PC keyboard but Print Screen and Pause, and the 102nd key of ISO
// layouts.
const SDL_Scancode standardKeys[] = {
    SDL_SCANCODE_ESCAPE,
    SDL_SCANCODE_F1,
    SDL_SCANCODE_F2,
    SDL_SCANCODE_F3,
    SDL_SCANCODE_F4,
    SDL_SCANCODE_F5,
    SDL_SCANCODE_F6,
    SDL_SCANCODE_F7,
    SDL_SCANCODE_F8,
    SDL_SCANCODE_F9,
    SDL_SCANCODE_F10,
    SDL_SCANCODE_F11,
    SDL_SCANCODE_F12,
    SDL_SCANCODE_SCROLLLOCK,
    SDL_SCANCODE_GRAVE,
    SDL_SCANCODE_1,
    SDL_SCANCODE_2,
    SDL_SCANCODE_3,
    SDL_SCANCODE_4,
    SDL_SCANCODE_5,
    SDL_SCANCODE_6,
    SDL_SCANCODE_7,
    SDL_SCANCODE_8,
    SDL_SCANCODE_9,
    SDL_SCANCODE_0,
    SDL_SCANCODE_MINUS,
    SDL_SCANCODE_EQUALS,
    SDL_SCANCODE_BACKSPACE,
    SDL_SCANCODE_TAB,
    SDL_SCANCODE_Q,
    SDL_SCANCODE_W,
    SDL_SCANCODE_E,
    SDL_SCANCODE_R,
    SDL_SCANCODE_T,
    SDL_SCANCODE_Y,
    SDL_SCANCODE_U,
    SDL_SCANCODE_I,
    SDL_SCANCODE_O,
    SDL_SCANCODE_P,
    SDL_SCANCODE_LEFTBRACKET,
    SDL_SCANCODE_RIGHTBRACKET,
    SDL_SCANCODE_BACKSLASH,
    SDL_SCANCODE_CAPSLOCK,
    SDL_SCANCODE_A,
    SDL_SCANCODE_S,
    SDL_SCANCODE_D,
    SDL_SCANCODE_F,
    SDL_SCANCODE_G,
    SDL_SCANCODE_H,
    SDL_SCANCODE_J,
    SDL_SCANCODE_K,
    SDL_SCANCODE_L,
    SDL_SCANCODE_SEMICOLON,
    SDL_SCANCODE_APOSTROPHE,
    SDL_SCANCODE_RETURN,
    SDL_SCANCODE_LSHIFT,
    SDL_SCANCODE_NONUSBACKSLASH,
    SDL_SCANCODE_Z,
    SDL_SCANCODE_X,
    SDL_SCANCODE_C,
    SDL_SCANCODE_V,
    SDL_SCANCODE_B,
    SDL_SCANCODE_N,
    SDL_SCANCODE_M,
    SDL_SCANCODE_COMMA,
    SDL_SCANCODE_PERIOD,
    SDL_SCANCODE_SLASH,
    SDL_SCANCODE_RSHIFT,
    SDL_SCANCODE_LCTRL,
    SDL_SCANCODE_LGUI,
    SDL_SCANCODE_LALT,
    SDL_SCANCODE_SPACE,
    SDL_SCANCODE_RALT,
    SDL_SCANCODE_RGUI,
    SDL_SCANCODE_APPLICATION,
    SDL_SCANCODE_RCTRL,
    SDL_SCANCODE_INSERT,
    SDL_SCANCODE_HOME,
    SDL_SCANCODE_PAGEUP,
    SDL_SCANCODE_DELETE,
    SDL_SCANCODE_END,
    SDL_SCANCODE_PAGEDOWN,
    SDL_SCANCODE_UP,
    SDL_SCANCODE_LEFT,
    SDL_SCANCODE_DOWN,
    SDL_SCANCODE_RIGHT,
    SDL_SCANCODE_NUMLOCKCLEAR,
    SDL_SCANCODE_KP_DIVIDE,
    SDL_SCANCODE_KP_MULTIPLY,
    SDL_SCANCODE_KP_MINUS,
    SDL_SCANCODE_KP_7,
    SDL_SCANCODE_KP_8,
    SDL_SCANCODE_KP_9,
    SDL_SCANCODE_KP_PLUS,
    SDL_SCANCODE_KP_4,
    SDL_SCANCODE_KP_5,
    SDL_SCANCODE_KP_6,
    SDL_SCANCODE_KP_1,
    SDL_SCANCODE_KP_2,
    SDL_SCANCODE_KP_3,
    SDL_SCANCODE_KP_ENTER,
    SDL_SCANCODE_KP_0,
    SDL_SCANCODE_KP_PERIOD,
};

// E0h-prefixed keys share their last byte with another key; every other key has its own.
const std::set<SDL_Scancode> prefixedKeys = {
    SDL_SCANCODE_RALT,        SDL_SCANCODE_RCTRL,    SDL_SCANCODE_RGUI,      SDL_SCANCODE_LGUI,
    SDL_SCANCODE_INSERT,      SDL_SCANCODE_HOME,     SDL_SCANCODE_PAGEUP,    SDL_SCANCODE_DELETE,
    SDL_SCANCODE_END,         SDL_SCANCODE_PAGEDOWN, SDL_SCANCODE_UP,        SDL_SCANCODE_LEFT,
    SDL_SCANCODE_DOWN,        SDL_SCANCODE_RIGHT,    SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_KP_ENTER,
    SDL_SCANCODE_APPLICATION,
};

// A make code lies in 01h to 7Fh and its break code is the same with bit 7 set, as 01h and 81h. A
// press byte of 0, the answer for a key that sends nothing, fails the lower bound.
TEST(SetOneBytes, EveryStandardKeyHasAMakeCodeAndABreakCode) {
    // 104 keys less Print Screen and Pause, plus the ISO key, make 103; a key dropped from the
    // list by mistake shows up here.
    EXPECT_EQ(std::size(standardKeys), 103u);
    std::set<uint8_t> unprefixedCodes;
    for (const SDL_Scancode key : standardKeys) {
        const SetOneBytes bytes = setOneBytes(key);
        EXPECT_GE(bytes.press, 0x01) << SDL_GetScancodeName(key);
        EXPECT_LE(bytes.press, 0x7F) << SDL_GetScancodeName(key);
        EXPECT_EQ(bytes.release, bytes.press + 0x80) << SDL_GetScancodeName(key);
        // insert reports false in second when the code is already there. Prefixed keys stay out of
        // the set, since right Ctrl, for one, ends in the same byte as left Ctrl.
        if (!prefixedKeys.contains(key)) {
            EXPECT_TRUE(unprefixedCodes.insert(bytes.press).second)
                << SDL_GetScancodeName(key) << " shares its make code";
        }
    }
}

TEST(KeyboardPort, HoldsTheLastByteTheKeyboardSent) {
    const nlohmann::json table = scanCodeTable();
    const std::map<std::string, SDL_Scancode> keys = keysByCode(table);
    ASSERT_FALSE(table.at("port").empty());
    for (const nlohmann::json& testCase : table.at("port")) {
        SCOPED_TRACE(testCase.at(0).get<std::string>());
        // A new port for each case, so that no byte carries over from the one before.
        KeyboardPort port;
        std::istringstream events(testCase.at(1).get<std::string>());
        // Events are separated by spaces, each a + for down or a - for up followed by a key's
        // code, in the form +KeyA. The code must be among the table's keys, or at() throws.
        for (std::string event; events >> event;) {
            const SDL_Scancode key = keys.at(event.substr(1));
            ASSERT_TRUE(event[0] == '+' || event[0] == '-') << event;
            event[0] == '+' ? port.keyDown(key) : port.keyUp(key);
        }
        EXPECT_EQ(port.lastByte(), testCase.at(2).get<int>());
    }
}

}  // namespace
