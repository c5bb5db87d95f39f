/*
 * Turns the command line into Options in two stages, throwing UsageError for what it refuses.
 * parseOptions walks the arguments and looks each one up in a table of rules, whose functions
 * store the values in a shared Reading. Once all arguments are read, checkCombination picks the
 * mode (link, window or scripted flight) and refuses options that do not fit it. That second stage
 * also completes what depends on several options: the --fps number and the video format. --help
 * and --version return at once and skip it.
 */
#include "tools/flightcap/command/options.h"

#include <set>
#include <string_view>

#include "scenes/program_list.h"
#include "tools/flightcap/command/flightcap_help_text.h"
#include "tools/flightcap/flight/flight.h"
#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"
#include "tools/flightcap/messages/whole_number.h"
#include "tools/flightcap/video/video_format.h"

// The usage lines, then the text that the manual page holds too.
std::string helpText() {
    return std::string(R"(usage: flightcap SCENE (--frames N | --input SCRIPT) [--raw DIR] [--hash]
                 [--png DIR [--shots LIST]] [--gif FILE [--every K] [--fps F]]
                 [--video FILE [--every K] [--fps F] [--quality DB | --bitrate RATE]]
                 [--scale K | --aspect]
       flightcap SCENE --record SCRIPT
       flightcap SCENE --play SCRIPT
       flightcap [SCENE] --link SCRIPT [--site URL]
       flightcap --help | --version

)") + std::string(flightcapHelpText);
}

// Joined at compile time, so FLIGHT_VERSION must be a string literal. The line ends itself because
// main prints it with fputs, which adds no newline.
const char* const versionText = "flightcap " FLIGHT_VERSION "\n";

namespace {

// Both bounds are inclusive. They are 32-bit, so a number accepted within them survives the
// narrowing at the end. `option` only names the culprit in the message.
uint32_t parseWhole(const std::string& option, const std::string& text, uint32_t min,
                    uint32_t max) {
    int64_t value = 0;
    if (readNumber(text, min, max, value) != NumberReading::good) {
        throw UsageError(option + ": '" + shownText(text) + "' is not a whole number in " +
                         std::to_string(min) + ".." + std::to_string(max));
    }
    return static_cast<uint32_t>(value);
}

// Bits a second: a whole number, with k (thousands) or M (millions) after it.
uint64_t parseBitrate(const std::string& text) {
    std::string digits = text;
    int64_t unit = 1;
    // Either case of the letter works, so 2m is two million, not a thousandth. Only one letter is
    // removed: "2kk" leaves "2k", which the digit check below refuses, and "k" alone leaves
    // nothing, refused too.
    if (!digits.empty() && (digits.back() == 'k' || digits.back() == 'K')) {
        unit = 1000;
        digits.pop_back();
    } else if (!digits.empty() && (digits.back() == 'M' || digits.back() == 'm')) {
        unit = 1'000'000;
        digits.pop_back();
    }
    int64_t value = 0;
    const bool plain =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    // The order matters: value is multiplied only after readNumber has accepted it, and its limit
    // there keeps the product far inside 64 bits. The range is then checked again in bits: "500k"
    // gives 500000 and passes, while "50k" gives 50000 and "101M" gives 101000000, both refused.
    if (!plain ||
        readNumber(digits, 1, static_cast<int64_t>(maxVideoBitrate), value) !=
            NumberReading::good ||
        value * unit < static_cast<int64_t>(minVideoBitrate) ||
        value * unit > static_cast<int64_t>(maxVideoBitrate)) {
        throw UsageError("--bitrate: '" + shownText(text) +
                         "' is not a rate in 100k..100M bits a second (such as 2M or 500k)");
    }
    return static_cast<uint64_t>(value * unit);
}

// The command line as read so far: the options, which names were given, and the text of --fps,
// whose range depends on the outputs and so is known only once every option is read.
struct Reading {
    Options options;
    // Names exactly as typed, dashes included, without values or the scene. checkLink relies on
    // its size.
    std::set<std::string> given;
    // Empty also for an empty value, so ask has("--fps") whether the option was given.
    std::string fpsText;

    bool has(const char* name) const { return given.count(name) != 0; }
};

// One option: its name, whether a value follows it, and what it sets.
struct OptionRule {
    std::string_view name;
    // When false, `take` is handed an empty string that it ignores.
    bool takesValue;
    // A plain function pointer, so the lambdas in the table cannot capture; whatever they set has
    // to go through `reading`.
    void (*take)(Reading& reading, const std::string& value);
};

// Values are parsed as they are met, so a bad one is reported before any clash between options,
// and before a later --help: "--frames 0 --help" fails on the 0. A new option also needs a place
// in the checks below, or modes that have no use for it may accept it silently.
constexpr OptionRule optionRules[] = {
    {"--help", false, [](Reading& r, const std::string&) { r.options.help = true; }},
    {"-h", false, [](Reading& r, const std::string&) { r.options.help = true; }},
    {"--version", false, [](Reading& r, const std::string&) { r.options.version = true; }},
    {"--link", true, [](Reading& r, const std::string& v) { r.options.link = v; }},
    {"--site", true, [](Reading& r, const std::string& v) { r.options.site = v; }},
    {"--frames", true,
     [](Reading& r, const std::string& v) {
         r.options.frames = parseWhole("--frames", v, 1, maxFrames);
     }},
    {"--input", true, [](Reading& r, const std::string& v) { r.options.input = v; }},
    {"--record", true, [](Reading& r, const std::string& v) { r.options.record = v; }},
    {"--play", true, [](Reading& r, const std::string& v) { r.options.play = v; }},
    {"--raw", true, [](Reading& r, const std::string& v) { r.options.rawDir = v; }},
    {"--hash", false, [](Reading& r, const std::string&) { r.options.hash = true; }},
    {"--png", true, [](Reading& r, const std::string& v) { r.options.pngDir = v; }},
    {"--shots", true,
     [](Reading& r, const std::string& v) { r.options.shots = ShotList::parse(v, maxFrames - 1); }},
    {"--gif", true, [](Reading& r, const std::string& v) { r.options.gifFile = v; }},
    {"--every", true,
     [](Reading& r, const std::string& v) {
         r.options.every = parseWhole("--every", v, 1, maxFrames);
     }},
    {"--fps", true, [](Reading& r, const std::string& v) { r.fpsText = v; }},
    {"--scale", true,
     [](Reading& r, const std::string& v) {
         r.options.scale = parseWhole("--scale", v, 1, maxScale);
     }},
    {"--aspect", false, [](Reading& r, const std::string&) { r.options.aspect = true; }},
    {"--video", true, [](Reading& r, const std::string& v) { r.options.videoFile = v; }},
    {"--quality", true,
     [](Reading& r, const std::string& v) {
         r.options.videoQuality = parseWhole("--quality", v, minVideoQuality, maxVideoQuality);
     }},
    {"--bitrate", true,
     [](Reading& r, const std::string& v) { r.options.videoBitrate = parseBitrate(v); }},
};

// Matches the whole argument, so "--frames=10" finds no rule. Null also comes back for a scene
// name; the caller tells the two apart by the leading dash.
const OptionRule* ruleOf(const std::string& name) {
    for (const OptionRule& rule : optionRules) {
        if (rule.name == name) {
            return &rule;
        }
    }
    return nullptr;
}

void requireKnownScene(const std::string& scene) {
    // main dereferences findScene's result without a test of its own, which relies on this check
    // having passed.
    if (findScene(scene) == nullptr) {
        throw UsageError("unknown scene '" + shownText(scene) +
                         "': choose " FLIGHT_PROGRAM_CHOICES);
    }
}

// --link prints a link and nothing else; the scene may come from the script's first line.
void checkLink(const Reading& reading) {
    const Options& options = reading.options;
    if (!options.scene.empty()) {
        requireKnownScene(options.scene);
    }
    // Counting is enough because --link is known to be given and no name can be in the set twice.
    // "--link s --hash" has two names where one is allowed; with --site, two are expected.
    if (reading.given.size() != (options.site ? 2u : 1u)) {
        throw UsageError(
            "--link prints a link and nothing else: give only SCENE, --link "
            "SCRIPT and --site URL");
    }
}

// --record and --play: the window is the only output; its devices, or the played script, the
// only input.
void checkWindowMode(const Reading& reading) {
    const Options& options = reading.options;
    if (options.record && options.play) {
        throw UsageError("give --record SCRIPT or --play SCRIPT, not both");
    }
    // Exactly one of the two is set from here on.
    const char* mode = options.record ? "--record" : "--play";
    if (options.frames || options.input) {
        throw UsageError(std::string(mode) +
                         (options.record ? " flies with the real mouse and keyboard: "
                                         : " flies its own script: ") +
                         (options.frames ? "--frames" : "--input") + " does not combine");
    }
    // Looked up by name rather than by value, so an option is refused even when its value equals
    // the default. A new output option must be added to this list to be refused here.
    for (const char* output : {"--raw", "--hash", "--png", "--gif", "--video", "--shots", "--every",
                               "--fps", "--scale", "--aspect", "--quality", "--bitrate"}) {
        if (reading.has(output)) {
            throw UsageError(std::string(mode) +
                             (options.record ? " writes only the input script"
                                             : " shows the flight in the window only") +
                             "; replay it with --input for pictures");
        }
    }
}

// A flight on scripted input: one input, at least one output, and no option that would shape no
// output, a mistake the user wants to hear about.
void checkFlight(Reading& reading) {
    Options& options = reading.options;
    // Equal means both or neither. flightInputOf depends on this: without an input it dereferences
    // frames untested.
    if (options.frames.has_value() == options.input.has_value()) {
        throw UsageError("give exactly one of --frames N and --input SCRIPT");
    }
    if (!options.rawDir && !options.hash && !options.pngDir && !options.gifFile &&
        !options.videoFile) {
        throw UsageError(
            "nothing to write: give --raw DIR, --hash, --png DIR, --gif FILE or --video FILE");
    }
    if (options.shots && !options.pngDir) {
        throw UsageError("--shots chooses the passes of --png DIR, which is not given");
    }
    // options.every is a plain number and --fps is still unparsed text, so only the names given
    // can tell whether the user typed them.
    const bool everyGiven = reading.has("--every");
    const bool fpsGiven = reading.has("--fps");
    if ((everyGiven || fpsGiven) && !options.gifFile && !options.videoFile) {
        throw UsageError(std::string(everyGiven ? "--every" : "--fps") +
                         " shapes --gif FILE or --video FILE, and neither is given");
    }
    // With both a GIF and a video, one rate serves the two, so the GIF's limit applies. Without
    // --fps the field stays unset and main uses each output's own default.
    if (fpsGiven) {
        // A GIF's delays are whole centiseconds, of which browsers show no fewer than 2.
        options.fps =
            parseWhole("--fps", reading.fpsText, 1, options.gifFile ? maxGifFps : maxVideoFps);
    }
    // A videoBitrate of 0 stands for "not given"; parseBitrate cannot return it, since it accepts
    // no number below 1.
    if (options.videoQuality || options.videoBitrate != 0) {
        const char* option = options.videoQuality ? "--quality" : "--bitrate";
        if (options.videoQuality && options.videoBitrate != 0) {
            throw UsageError(
                "give --quality DB or --bitrate RATE, not both (the rate decides the quality)");
        }
        if (!options.videoFile) {
            throw UsageError(std::string(option) + " shapes --video FILE, which is not given");
        }
        // Worked out early because the next two checks need it, and only after the file is known
        // to be given, as it is dereferenced here.
        options.videoFormat = videoFormatOf(*options.videoFile);
        if (isLossless(*options.videoFormat)) {
            throw UsageError(std::string(option) + " shapes a lossy video: " +
                             shownPath(*options.videoFile) + " is lossless and exact");
        }
        if (options.videoBitrate != 0 && *options.videoFormat != VideoFormat::mp4) {
            throw UsageError("--bitrate makes a small H.264 MP4: " + shownPath(*options.videoFile) +
                             " does not end in .mp4");
        }
    }
    if (options.scale && options.aspect) {
        throw UsageError("give --scale K or --aspect, not both (--aspect is its own pixel shape)");
    }
    // "--raw d --scale 2" is refused: main hands the raw writer and the hash printer no pixel
    // shape.
    if ((options.scale || options.aspect) && !options.pngDir && !options.gifFile &&
        !options.videoFile) {
        throw UsageError(std::string(options.scale ? "--scale" : "--aspect") +
                         " shapes --png DIR or --gif FILE (or --video FILE), and none is given");
    }
    // Covers a video with neither --quality nor --bitrate. main dereferences videoFormat for every
    // video, so it must be set by the end of this function.
    if (options.videoFile && !options.videoFormat) {
        options.videoFormat = videoFormatOf(*options.videoFile);
    }
}

// The options together: what each mode takes and what it refuses.
void checkCombination(Reading& reading) {
    const Options& options = reading.options;
    if (options.site && !options.link) {
        throw UsageError("--site shapes --link SCRIPT, which is not given");
    }
    // Comes before the test for a missing scene, because --link may go without one.
    if (options.link) {
        checkLink(reading);
        return;
    }
    if (options.scene.empty()) {
        throw UsageError("no scene given: " FLIGHT_PROGRAM_CHOICES " (see flightcap --help)");
    }
    requireKnownScene(options.scene);
    if (options.record || options.play) {
        checkWindowMode(reading);
        return;
    }
    checkFlight(reading);
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
    Reading reading;
    Options& options = reading.options;
    // Counted by index because an option with a value uses up two arguments.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An option given twice would have one of its values silently dropped.
        if (argument.starts_with("-") && !reading.given.insert(argument).second) {
            throw UsageError(shownText(argument) + " is given twice");
        }
        const OptionRule* rule = ruleOf(argument);
        if (rule == nullptr) {
            if (argument.starts_with("-")) {
                throw UsageError("unknown option '" + shownText(argument) +
                                 "' (see flightcap --help)");
            }
            // Only one argument may stand without a dash, before, between or after the options.
            if (!options.scene.empty()) {
                throw UsageError("unexpected argument '" + shownText(argument) +
                                 "' (see flightcap --help)");
            }
            options.scene = argument;
            continue;
        }
        // `take` wants a reference even when no value follows.
        static const std::string noValue;
        // The bound is tested before the next argument is touched. Only a leading "--" counts as
        // an option here: "--frames -5" reaches parseWhole and gets its range message, and "--raw
        // -x" names a folder "-x".
        if (rule->takesValue && (i + 1 >= arguments.size() || arguments[i + 1].starts_with("--"))) {
            // A missing value would otherwise take the next option as a name ("--raw --hash").
            throw UsageError(argument + ": needs a value" +
                             (i + 1 < arguments.size()
                                  ? ", and '" + shownText(arguments[i + 1]) + "' is an option"
                                  : std::string()));
        }
        // Stepping i here keeps the value from being read as an argument of its own: for "--frames
        // 10" at index 0, i becomes 1 and the loop goes on at 2.
        rule->take(reading, rule->takesValue ? arguments[++i] : noValue);
        // Whatever follows is not read, so "--help --bogus" shows the help while "--bogus --help"
        // is an error.
        if (options.help || options.version) {
            return options;
        }
    }
    // `options` refers into `reading`, so the fps and video format filled in by this call are part
    // of what is returned.
    checkCombination(reading);
    return options;
}
