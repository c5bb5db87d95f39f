// The one form of number that input scripts and options take: an optional sign, '+' or '-', then
// decimal digits, nothing else (no second sign, no spaces, no other base).
#pragma once

#include <cstdint>
#include <string_view>

enum class NumberReading { good, notANumber, outOfRange };

// Reads `text` into `value` where it is a number in min..max.
NumberReading readNumber(std::string_view text, int64_t min, int64_t max, int64_t& value);
