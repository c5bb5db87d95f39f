// How many passes a second a flight makes on the desktop: FLIGHT_PASS_RATE in the environment,
// a whole number from 1 to 1000, or "display" for one pass per refresh of the display. Unset
// or empty, 70: the refresh rate of the VGA's 320 x 200 mode, which the programs were made for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr uint32_t defaultPassRate = 70;
inline constexpr uint32_t maxPassRate = 1000;
inline constexpr const char* passRateVariable = "FLIGHT_PASS_RATE";

struct PassRate {
    uint32_t passesPerSecond = defaultPassRate;  // unused when followsDisplay
    bool followsDisplay = false;
    friend bool operator==(const PassRate&, const PassRate&) = default;
};

// The rate a variable's value asks for; nothing for a value that is no rate.
std::optional<PassRate> parsePassRate(std::string_view value);

// Why a value is no rate, for one line of standard error: the value as given, its control,
// non-ASCII and backslash bytes written as escapes ("\x1b", "\\") and cut after 40 characters,
// so nothing in the environment reaches the terminal raw.
std::string passRateRefusal(std::string_view value);
