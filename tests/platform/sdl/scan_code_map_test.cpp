#include "platform/sdl/scan_code_map.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/sdl/keyboard_port.h"

namespace {

TEST(SetOneBytes, KeysEndTheirSequencesWithTheseBytes) {
    struct Case {
        SDL_Scancode key;
        uint8_t press;
        uint8_t release;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01, 0x81},
        {SDL_SCANCODE_1, 0x02, 0x82},
        {SDL_SCANCODE_0, 0x0B, 0x8B},
        {SDL_SCANCODE_BACKSPACE, 0x0E, 0x8E},
        {SDL_SCANCODE_Q, 0x10, 0x90},
        {SDL_SCANCODE_P, 0x19, 0x99},
        {SDL_SCANCODE_RETURN, 0x1C, 0x9C},
        {SDL_SCANCODE_A, 0x1E, 0x9E},
        {SDL_SCANCODE_GRAVE, 0x29, 0xA9},
        {SDL_SCANCODE_BACKSLASH, 0x2B, 0xAB},
        {SDL_SCANCODE_M, 0x32, 0xB2},
        {SDL_SCANCODE_RSHIFT, 0x36, 0xB6},
        {SDL_SCANCODE_SPACE, 0x39, 0xB9},
        {SDL_SCANCODE_F1, 0x3B, 0xBB},
        {SDL_SCANCODE_F10, 0x44, 0xC4},
        {SDL_SCANCODE_F11, 0x57, 0xD7},  // F11 and F12 came later and sit apart
        {SDL_SCANCODE_F12, 0x58, 0xD8},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, 0xC5},
        {SDL_SCANCODE_KP_PERIOD, 0x53, 0xD3},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56, 0xD6},
        // E0h-prefixed keys end like their keypad or left-hand twins.
        {SDL_SCANCODE_UP, 0x48, 0xC8},
        {SDL_SCANCODE_DELETE, 0x53, 0xD3},
        {SDL_SCANCODE_KP_ENTER, 0x1C, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x1D, 0x9D},
        {SDL_SCANCODE_RALT, 0x38, 0xB8},
        {SDL_SCANCODE_KP_DIVIDE, 0x35, 0xB5},
        {SDL_SCANCODE_LGUI, 0x5B, 0xDB},
        {SDL_SCANCODE_APPLICATION, 0x5D, 0xDD},
        // E0 2A E0 37 / E0 B7 E0 AA, and E1 1D 45 E1 9D C5 with nothing on release.
        {SDL_SCANCODE_PRINTSCREEN, 0x37, 0xAA},
        {SDL_SCANCODE_PAUSE, 0xC5, 0x00},
        // Not on a PC keyboard: nothing sent.
        {SDL_SCANCODE_UNKNOWN, 0x00, 0x00},
        {SDL_SCANCODE_F13, 0x00, 0x00},
        {SDL_SCANCODE_AUDIONEXT, 0x00, 0x00},
        {static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5), 0x00, 0x00},
    };
    for (const Case& c : cases) {
        const SetOneBytes bytes = setOneBytes(c.key);
        EXPECT_EQ(bytes.press, c.press) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(bytes.release, c.release) << SDL_GetScancodeName(c.key);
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

TEST(SetOneBytes, EveryStandardKeyHasAMakeCodeAndABreakCode) {
    EXPECT_EQ(std::size(standardKeys), 103u);
    std::set<uint8_t> unprefixedCodes;
    for (const SDL_Scancode key : standardKeys) {
        const SetOneBytes bytes = setOneBytes(key);
        EXPECT_GE(bytes.press, 0x01) << SDL_GetScancodeName(key);
        EXPECT_LE(bytes.press, 0x7F) << SDL_GetScancodeName(key);
        EXPECT_EQ(bytes.release, bytes.press + 0x80) << SDL_GetScancodeName(key);
        if (!prefixedKeys.contains(key)) {
            EXPECT_TRUE(unprefixedCodes.insert(bytes.press).second)
                << SDL_GetScancodeName(key) << " shares its make code";
        }
    }
}

TEST(KeyboardPort, HoldsTheLastByteTheKeyboardSent) {
    struct Event {
        SDL_Scancode key;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        uint8_t lastByte;
    };
    const Case cases[] = {
        {"nothing pressed yet", {}, 0x00},
        {"Esc held", {{SDL_SCANCODE_ESCAPE, true}}, 0x01},
        {"Esc repeating", {{SDL_SCANCODE_ESCAPE, true}, {SDL_SCANCODE_ESCAPE, true}}, 0x01},
        {"Esc tapped", {{SDL_SCANCODE_ESCAPE, true}, {SDL_SCANCODE_ESCAPE, false}}, 0x81},
        {"another key after Esc", {{SDL_SCANCODE_ESCAPE, true}, {SDL_SCANCODE_A, true}}, 0x1E},
        {"Esc held while another key is let go",
         {{SDL_SCANCODE_A, true}, {SDL_SCANCODE_ESCAPE, true}, {SDL_SCANCODE_A, false}},
         0x9E},
        {"a key no PC keyboard has changes nothing",
         {{SDL_SCANCODE_ESCAPE, true}, {SDL_SCANCODE_AUDIONEXT, true}},
         0x01},
        {"Pause sends nothing on release",
         {{SDL_SCANCODE_PAUSE, true}, {SDL_SCANCODE_PAUSE, false}},
         0xC5},
        {"Print Screen's release ends in AAh",
         {{SDL_SCANCODE_PRINTSCREEN, true}, {SDL_SCANCODE_PRINTSCREEN, false}},
         0xAA},
    };
    for (const Case& c : cases) {
        KeyboardPort port;
        for (const Event& event : c.events) {
            if (event.down) {
                port.keyDown(event.key);
            } else {
                port.keyUp(event.key);
            }
        }
        EXPECT_EQ(port.lastByte(), c.lastByte) << c.name;
    }
}

}  // namespace
