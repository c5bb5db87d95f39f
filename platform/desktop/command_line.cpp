/*
 * Turns the arguments into one CommandLine in a single pass from left to right, stopping at the
 * first refusal, --help or --version. Each argument is split into a name and an optional value,
 * checked against whether that name takes one, and then applied to the options. The helpers give
 * nothing for a malformed value, and the parser turns that into a one-line refusal that quotes the
 * value through shown.
 */
#include "platform/desktop/command_line.h"

#include <charconv>
#include <string_view>

namespace {

// A value shown in a message stays on its one line: control characters are shown as '?'.
std::string shown(std::string_view value) {
    std::string text(value);
    for (char& character : text) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there
        // and so turn into '?'.
        if (static_cast<unsigned char>(character) < 0x20 || character == 0x7f) {
            character = '?';
        }
    }
    return '"' + text + '"';
}

// The whole text must be decimal digits: "12x" stops short of the end, a number too large for int
// sets the error, and an empty text is caught before front() reads it.
std::optional<int> wholeNumber(std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text.front() == '-' || text.front() == '+' || error != std::errc{} ||
        stop != end || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Splits at the first 'x', so "640x480x2" leaves "480x2" as the height, which wholeNumber refuses;
// "x480" fails on its empty width.
std::optional<WindowSize> windowSize(std::string_view text) {
    const size_t cross = text.find('x');
    if (cross == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> width = wholeNumber(text.substr(0, cross), 1, maxWindowSide);
    const std::optional<int> height = wholeNumber(text.substr(cross + 1), 1, maxWindowSide);
    if (!width || !height) {
        return std::nullopt;
    }
    return WindowSize{*width, *height};
}

CommandLine refused(std::string why) {
    CommandLine line;
    line.action = CommandLine::Action::refuse;
    line.refusal = std::move(why);
    return line;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string> arguments) {
    CommandLine line;
    DesktopOptions& options = line.options;
    std::string_view startOption;  // the one of --fullscreen, --window, --scale given
    bool passRateGiven = false;

    for (size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        if (argument.starts_with("-") && !argument.starts_with("--") && argument != "-") {
            return refused("unknown option " + shown(argument));
        }
        if (!argument.starts_with("--")) {
            return refused("unexpected argument " + shown(argument) +
                           ": the program takes only options");
        }
        // The name ends before any '=', so --scale=2 and --scale 2 look the same to the checks for
        // repeats.
        std::string_view name = argument;
        std::optional<std::string_view> value;
        if (const size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const bool takesValue = name == "--window" || name == "--scale" || name == "--pass-rate";
        const bool takesNone = name == "--fullscreen" || name == "--help" || name == "--version";
        if (!takesValue && !takesNone) {
            return refused("unknown option " + shown(name));
        }
        if (takesNone && value) {
            return refused(std::string(name) + " takes no value");
        }
        if (takesValue && !value) {
            if (at + 1 == arguments.size()) {
                return refused(std::string(name) + " needs a value");
            }
            // The next argument is the value whatever it looks like: in "--window --scale",
            // "--scale" is taken and then refused as a size. Advancing the index keeps the loop
            // from reading it again as an option.
            value = arguments[++at];
        }

        // Returns at once: arguments after it are not read, while a mistake before it has already
        // been refused.
        if (name == "--help" || name == "--version") {
            line.action =
                name == "--help" ? CommandLine::Action::help : CommandLine::Action::version;
            return line;
        }
        if (name == "--pass-rate") {
            if (passRateGiven) {
                return refused("--pass-rate is given twice");
            }
            passRateGiven = true;
            // parsePassRate takes an empty text as the default rate, so "--pass-rate=" has to be
            // turned away here.
            options.passRate = value->empty() ? std::nullopt : parsePassRate(*value);
            if (!options.passRate) {
                return refused("--pass-rate takes a whole number of passes a second from 1 to " +
                               std::to_string(maxPassRate) + ", or \"display\" (not " +
                               shown(*value) + ")");
            }
            continue;
        }

        // One of the ways to start.
        if (!startOption.empty()) {
            return refused(startOption == name
                               ? std::string(name) + " is given twice"
                               : std::string(startOption) + " and " + std::string(name) +
                                     " do not combine: choose one way to start");
        }
        startOption = name;
        if (name == "--fullscreen") {
            options.fullscreen = true;
        } else if (name == "--window") {
            const std::optional<WindowSize> size = windowSize(*value);
            if (!size) {
                return refused("--window takes WIDTHxHEIGHT, each a whole number from 1 to " +
                               std::to_string(maxWindowSide) + " (not " + shown(*value) + ")");
            }
            options.windowSize = *size;
        } else {
            const std::optional<int> scale = wholeNumber(*value, 1, maxWindowScale);
            if (!scale) {
                return refused("--scale takes a whole number from 1 to " +
                               std::to_string(maxWindowScale) + " (not " + shown(*value) + ")");
            }
            // Scale 3 gives 960 x 720, the default size; the largest, 16, gives 5120 x 3840,
            // within maxWindowSide.
            options.windowSize = {pictureWidth * *scale, pictureHeight * *scale};
        }
    }
    return line;
}
