#include "tools/flightcap/options.h"

#include <charconv>

#include "tools/flightcap/flight.h"
#include "tools/flightcap/usage_error.h"

const char* const helpText =
    R"(usage: flightcap SCENE (--frames N | --input SCRIPT) [--raw DIR] [--hash]

Runs one program's scene headless, exactly as the program runs it, and writes what it showed.
SCENE is checkerfly, plasmafly or mazewalk.

Input (exactly one):
  --frames N       N passes (1..100000000) with the mouse still and no button held; the
                   keyboard reads 0 in every pass but the last, where it reads Esc (1).
  --input SCRIPT   an input script: text, one line per pass, four integers separated by
                   white space:  h v buttons scancode
                     h, v      the horizontal and vertical motion counts the mouse reports in
                               that pass, -32768..32767
                     buttons   the button mask, 0..65535 (bit 0 left, 1 right, 2 middle)
                     scancode  the byte the keyboard sample at the end of the pass finds, 0..255
                   Empty lines and lines starting with # are skipped. The run ends at the
                   first pass whose scan code is 1, or after the last line (that pass then
                   reads 1).

Output (at least one):
  --raw DIR        writes DIR/palette.bin (768 bytes: red, green, blue of entries 0..255, the
                   6-bit values as programmed), DIR/frames.bin (the 64000-byte frame buffer of
                   every pass, in pass order) and DIR/texture.bin (the 65536-byte texture
                   block: floor plane, then ceiling plane). DIR is created if missing; the
                   files appear only when complete.
  --hash           prints one line per pass on standard output: "frame K SHA256", K from 0,
                   the lowercase hex SHA-256 of that pass's 64000 frame bytes.

  --help           shows this text.

Bad input (an unknown scene or option, a script line that is not four integers in range, a
script that cannot be read, an output folder that cannot be written) gets one line on
standard error naming the file and line where it applies, and exit status 2. A long run shows
a progress line on standard error when standard error is a terminal.
)";

namespace {

constexpr uint32_t maxFrames = 100'000'000;

uint32_t parseFrameCount(const std::string& text) {
    uint32_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (error != std::errc{} || end != last || text.empty() || value < 1 || value > maxFrames) {
        throw UsageError("--frames: '" + text + "' is not a pass count in 1.." +
                         std::to_string(maxFrames));
    }
    return value;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
    Options options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) {
                throw UsageError(argument + ": needs a value");
            }
            return arguments[++i];
        };
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return options;
        } else if (argument == "--frames") {
            options.frames = parseFrameCount(value());
        } else if (argument == "--input") {
            options.input = value();
        } else if (argument == "--raw") {
            options.rawDir = value();
        } else if (argument == "--hash") {
            options.hash = true;
        } else if (argument.starts_with("-")) {
            throw UsageError("unknown option '" + argument + "' (see flightcap --help)");
        } else if (options.scene.empty()) {
            options.scene = argument;
        } else {
            throw UsageError("unexpected argument '" + argument + "' (see flightcap --help)");
        }
    }
    if (options.scene.empty()) {
        throw UsageError(
            "no scene given: checkerfly, plasmafly or mazewalk (see flightcap --help)");
    }
    if (findScene(options.scene) == nullptr) {
        throw UsageError("unknown scene '" + options.scene +
                         "': choose checkerfly, plasmafly or mazewalk");
    }
    if (options.frames.has_value() == options.input.has_value()) {
        throw UsageError("give exactly one of --frames N and --input SCRIPT");
    }
    if (!options.rawDir && !options.hash) {
        throw UsageError("nothing to write: give --raw DIR, --hash or both");
    }
    return options;
}
