#include "tools/flightcap/messages/whole_number.h"

#include <charconv>

NumberReading readNumber(std::string_view text, int64_t min, int64_t max, int64_t& value) {
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || negative)) {
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return NumberReading::notANumber;
    }
    // Read without the sign, so the sign is never read twice; a magnitude past 64 bits is out
    // of every range here.
    uint64_t magnitude = 0;
    const std::errc error =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude).ec;
    if (error != std::errc{} || magnitude > uint64_t{INT64_MAX}) {
        return NumberReading::outOfRange;
    }
    const int64_t signedValue =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (signedValue < min || signedValue > max) {
        return NumberReading::outOfRange;
    }
    value = signedValue;
    return NumberReading::good;
}
