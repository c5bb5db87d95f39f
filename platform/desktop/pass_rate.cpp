/*
 * Reads a pass rate from text and words the refusal of a bad one, quoting it on one line of
 * printable ASCII.
 */
#include "platform/desktop/pass_rate.h"

#include <charconv>
#include <cstdio>

std::optional<PassRate> parsePassRate(std::string_view value) {
    if (value.empty()) {
        return PassRate{};
    }
    if (value == "display") {
        return PassRate{0, true};
    }
    uint32_t rate = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, rate);
    // Trailing characters leave stop short of the end, and a number too large for 32 bits sets the
    // error.
    if (error != std::errc{} || stop != end || rate < 1 || rate > maxPassRate) {
        return std::nullopt;
    }
    return PassRate{rate, false};
}

std::string passRateRefusal(std::string_view value) {
    constexpr size_t shownCharacters = 40;
    std::string shown;
    for (const char character : value.substr(0, shownCharacters)) {
        const auto byte = static_cast<unsigned char>(character);
        // Doubling the backslash keeps a typed \x1b apart from an escaped control byte.
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte < 0x20 || byte >= 0x7f) {
            // Room for four characters, such as \x1b, and the terminating null.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        } else {
            shown += character;
        }
    }
    if (value.size() > shownCharacters) {
        shown += "...";
    }
    return std::string(passRateVariable) + " must be a whole number of passes a second from 1 to " +
           std::to_string(maxPassRate) + ", or \"display\" (it is \"" + shown + "\")";
}
