#include "platform/desktop/pass_rate.h"

#include <charconv>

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
    if (error != std::errc{} || stop != end || rate < 1 || rate > maxPassRate) {
        return std::nullopt;
    }
    return PassRate{rate, false};
}
