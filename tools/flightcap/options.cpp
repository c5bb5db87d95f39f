/*
 * Turns the command line into one checked Options value, or throws UsageError with the line to
 * show. parseOptions walks the arguments once, looks each one up in a table of rules and lets the
 * rule store its value in a Reading, so a count out of range fails during the walk. Whatever
 * depends on several options waits until the walk is over, when checkCombination hands the reading
 * to the link, window or scripted-flight checks. The flight checks also settle what the walk left
 * open: the frame rate, whose range depends on the outputs, and the video format.
 */
#include "tools/flightcap/options.h"

#include <set>
#include <string_view>

#include "scenes/program_list.h"
#include "tools/flightcap/flight.h"
#include "tools/flightcap/shown_text.h"
#include "tools/flightcap/usage_error.h"
#include "tools/flightcap/video_format.h"
#include "tools/flightcap/whole_number.h"

// Two raw strings joined around FLIGHT_PROGRAM_CHOICES, which must therefore expand to a string
// literal. The ranges and defaults quoted in the text are plain words, not taken from the
// constants that the parser uses, so a change to a limit such as maxFrames or maxScale has to be
// repeated here by hand.
const char* const helpText =
    R"(usage: flightcap SCENE (--frames N | --input SCRIPT) [--raw DIR] [--hash]
                 [--png DIR [--shots LIST]] [--gif FILE [--every K] [--fps F]]
                 [--video FILE [--every K] [--fps F] [--quality DB | --bitrate RATE]]
                 [--scale K | --aspect]
       flightcap SCENE --record SCRIPT
       flightcap SCENE --play SCRIPT
       flightcap [SCENE] --link SCRIPT [--site URL]
       flightcap --help | --version

Runs one program's scene headless, exactly as the program runs it, and writes what it showed.
)"
    "SCENE is " FLIGHT_PROGRAM_CHOICES R"(.

Live recording (instead of input and output):
  --record SCRIPT  opens the program's desktop window and flies the scene there with the real
                   mouse and keyboard, exactly as the program does. When the flight ends (Esc
                   held, or the window closed) SCRIPT gets the readings of every pass as an
                   input script (see --input), so --input SCRIPT replays every frame that was
                   shown. SCRIPT appears only when complete; the status is then 0. The window
                   flies at 70 passes a second; FLIGHT_PASS_RATE in the environment chooses
                   another rate (1..1000) or "display" (one pass per refresh).
  --play SCRIPT    replays the input script SCRIPT (see --input) in the program's desktop
                   window at the same pass clock as --record, every frame as --input renders
                   it. The mouse and keys do not steer; Esc held (or the window closed) ends
                   the replay early. The status is 0.

Sharing (instead of input and output):
  --link SCRIPT    prints the link that SCENE's page shares for the input script SCRIPT (see
                   --input; made by --record or downloaded from a page): opened in a browser,
                   the page replays the flight, every frame as --input renders it. Without
                   SCENE, the program that the script's first line names ("recorded by
                   flightcap on mazewalk", "recorded on mazewalk's page"). A flight of more than
                   315000 passes (75 minutes at 70 a second) has no link.
  --site URL       with --link, the http:// or https:// address of the folder that holds the
                   pages (default http://127.0.0.1:8000/, where scripts/serve-web.sh serves
                   them); no query or fragment.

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
  --png DIR        writes DIR/frame-00000.png, DIR/frame-00001.png, ... (the pass number, five
                   digits at least): indexed PNGs (colour type 3, bit depth 8) whose PLTE holds
                   the 256 palette entries widened to 8 bits as (v << 2) | (v >> 4), so the
                   pixel indices are exactly the frame's bytes. DIR is created if missing.
  --shots LIST     with --png, only the passes in LIST: passes and ranges separated by commas,
                   such as 0,10,100-120 (ranges include both ends). Default: every pass. A pass
                   past the end of the flight is an error.
  --gif FILE       writes the flight as one looping animated GIF whose global colour table is
                   the palette (256 entries, widened as for --png), one full-screen image per
                   pass.
  --video FILE     writes the flight as one video, one frame per pass, in the format FILE's
                   extension names:
                     .mp4   H.264 RGB (High 4:4:4 Predictive), the index in front
                     .webm  VP9 RGB (profile 1)
                     .mkv   FFV1, lossless RGB: each pixel its palette entry, widened as
                            for --png
                   The lossy formats choose their quality per flight, from a trial coding of
                   short runs of its frames: the lowest of the R, G and B PSNR reaches 38 dB
                   in every run. The run ends with one line on standard error saying what
                   the file holds: its coding, size and each channel's PSNR in the runs.
  --quality DB     with a .mp4 or .webm --video, the PSNR each channel must reach instead,
                   20..60.
  --bitrate RATE   with a .mp4 --video, a small file instead: H.264 4:2:0 (BT.601, limited
                   range) at x264's default quality, its rate capped at RATE bits a second
                   (such as 2M or 500k; 100k..100M). Colour keeps a quarter of the
                   resolution and fine texture is lost: the last line says what it costs.
  --every K        with --gif or --video, one image every K passes (passes 0, K, 2K, ...),
                   1..100000000.
  --fps F          with --gif, images shown per second, 1..50 (default 50; browsers show a
                   shorter delay than 1/50 s as 1/10 s). GIF delays are whole centiseconds:
                   where 100/F is not whole, image n starts at round(100 n / F) cs, so delays
                   of the floor and the ceiling of 100/F alternate and the rate holds overall.
                   With --video, frames per second, 1..240 (default 70, the programs' pass
                   clock).
  --scale K        with --png, --gif or --video, each pixel K x K, K 1..8 (default 1: 320 x 200;
                   for --video the default is --aspect).
  --aspect         with --png, --gif or --video, instead of --scale: the 4:3 shape of the
                   screen at 1600 x 1200, each pixel 5 columns wide and 6 rows tall.
  Every file appears under its name only once it is complete; until then it is written under a
  hidden name beside it, ".NAME.XXXXXXXXXXXX.partial", removed if the run fails or is stopped
  (Ctrl+C, SIGTERM, SIGHUP). The three files of --raw appear together or not at all. A FILE
  that is a device, a FIFO or a socket (such as /dev/stdout) is written straight into.

  --help           shows this text.
  --version        shows the version.

Numbers, in scripts and options alike, are decimal digits after at most one sign (+ or -).

Bad input (an unknown scene or option, an option given twice or without its value, a script
line that is not four integers in range or is longer than 1024 bytes, a script that cannot be
read, a bad LIST, a value out of range, an option without the output it shapes, an output
folder or file refused as it is opened, a --site that is not an http or https address or would
break the link) gets one line on standard error naming the file and line
where it applies and the reason, and exit status 2; a folder the run created is removed again.
A run that cannot be finished (a write that fails, such as on a full disk, or a library's
failure) gets one line saying what failed and why, and exit status 1; what it made is removed.
A long run shows a progress line on standard error when standard error is a terminal; its last
line names what the run wrote.

Examples:
  flightcap mazewalk --frames 500 --hash
                   the hashes of 500 frames of a flight with the mouse still
  flightcap checkerfly --frames 100 --png pictures --shots 99
                   the frame of pass 99 as pictures/frame-00099.png
  flightcap checkerfly --record flight.txt
                   a live flight in the window, its readings into flight.txt
  flightcap checkerfly --input flight.txt --gif flight.gif
                   the same flight as an animated GIF
  flightcap checkerfly --play flight.txt
                   the same flight replayed in the window
  flightcap --link flight.txt --site https://example.org/flights/
                   the link that replays the same flight in a browser
)";

// Joined by the compiler, so FLIGHT_VERSION must be a string literal too. The line break is part
// of the text.
const char* const versionText = "flightcap " FLIGHT_VERSION "\n";

namespace {

// Reads the value of a counted option; `option` serves the message alone. The bounds are widened
// to int64_t for readNumber, so a negative or huge text is refused instead of wrapping round: with
// 1..8, "-1" and "9" both come back as outOfRange. That case and text that is no number at all get
// the same message, which names the range.
uint32_t parseWhole(const std::string& option, const std::string& text, uint32_t min,
                    uint32_t max) {
    int64_t value = 0;
    if (readNumber(text, min, max, value) != NumberReading::good) {
        throw UsageError(option + ": '" + shownText(text) + "' is not a whole number in " +
                         std::to_string(min) + ".." + std::to_string(max));
    }
    // Nothing is lost in the cast: the value lies in min..max, and both ends are 32-bit.
    return static_cast<uint32_t>(value);
}

// Bits a second: a whole number, with k (thousands) or M (millions) after it.
uint64_t parseBitrate(const std::string& text) {
    // At most one suffix letter, in either case, is taken off a copy; `text` stays whole for the
    // message. "500k" leaves "500" with a unit of 1000, and "2M" leaves "2" with a unit of a
    // million. "2kM" loses just its M, and the k that remains fails the digit test.
    std::string digits = text;
    int64_t unit = 1;
    if (!digits.empty() && (digits.back() == 'k' || digits.back() == 'K')) {
        unit = 1000;
        digits.pop_back();
    } else if (!digits.empty() && (digits.back() == 'M' || digits.back() == 'm')) {
        unit = 1'000'000;
        digits.pop_back();
    }
    int64_t value = 0;
    // readNumber would accept a sign, which a rate may not have, so "+2M" is stopped here. So are
    // "1.5M", for its point, and a bare "k", which leaves no digits.
    const bool plain =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    // The order of these tests matters. readNumber first holds the number itself to
    // maxVideoBitrate, and the products after it are formed only if that passed, so they cannot
    // overflow: with the 100M of the message, the largest is 100000000 x 1000000 = 10^14, far
    // inside int64_t. The lower limit applies to the product, not to the number: "50k" passes
    // readNumber as 50, then fails as 50000.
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
    // The option names as typed. parseOptions adds each argument that starts with a dash when it
    // is read as an option, not when it is taken as a value. The set serves three ends: finding
    // repeats, answering has(), and letting checkLink count the options.
    std::set<std::string> given;
    std::string fpsText;

    // Tells an option that was given from a default that happens to be equal. "--every 1" leaves
    // the same value as no --every at all, yet without a GIF or video it must still be refused.
    bool has(const char* name) const { return given.count(name) != 0; }
};

// One option: its name, whether a value follows it, and what it sets.
struct OptionRule {
    std::string_view name;
    bool takesValue;
    // Called once the name has matched. `value` is the argument after the name, or an empty string
    // when takesValue is false. It may throw UsageError, which ends the whole reading.
    void (*take)(Reading& reading, const std::string& value);
};

// The options the parser knows; a name missing here is reported as unknown. Each action is a
// lambda without captures, so it converts to the plain function pointer of OptionRule and the
// table can be constexpr. Actions look at their own value alone, since options may come in any
// order; rules between options belong in the check functions. A new option that shapes or writes
// an output also needs its name in the list in checkWindowMode, and its own tests in checkFlight.
// checkLink counts names and so refuses it unchanged.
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

// Names must match in full: neither a shortened "--fram" nor a joined "--frames=5" is found, and
// parseOptions then reports an unknown option. The pointer leads into the static table, so it
// stays valid after the call. Null means that no rule has that name.
const OptionRule* ruleOf(const std::string& name) {
    for (const OptionRule& rule : optionRules) {
        if (rule.name == name) {
            return &rule;
        }
    }
    return nullptr;
}

// FLIGHT_PROGRAM_CHOICES is joined to the literal before it, so the message lists the same choices
// as the help text.
void requireKnownScene(const std::string& scene) {
    if (findScene(scene) == nullptr) {
        throw UsageError("unknown scene '" + shownText(scene) +
                         "': choose " FLIGHT_PROGRAM_CHOICES);
    }
}

// --link prints a link and nothing else; the scene may come from the script's first line.
void checkLink(const Reading& reading) {
    const Options& options = reading.options;
    // An empty scene is let through, because a link may take its scene from the script; a scene
    // that is given must still be known.
    if (!options.scene.empty()) {
        requireKnownScene(options.scene);
    }
    // Counting is enough, since the set holds each name once and --link is known to be in it.
    // "--link f --site u" makes 2 with a site and passes; "--link f --hash" also makes 2 but has
    // no site, so 1 was expected and it is refused.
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
    // checkCombination calls this only when one of the two was given, so not --record means --play
    // here.
    const char* mode = options.record ? "--record" : "--play";
    // The window modes bring their own input. Where both --frames and --input were given, the
    // message names --frames.
    if (options.frames || options.input) {
        throw UsageError(std::string(mode) +
                         (options.record ? " flies with the real mouse and keyboard: "
                                         : " flies its own script: ") +
                         (options.frames ? "--frames" : "--input") + " does not combine");
    }
    // Tested by name, because options with defaults do not show in their values whether they were
    // given. The list covers every option still possible at this point: --link and a stray --site
    // were dealt with in checkCombination, --help and --version ended the walk, and --frames and
    // --input were refused just above.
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
    // Equal means both or neither, so this one test refuses two inputs as well as none.
    if (options.frames.has_value() == options.input.has_value()) {
        throw UsageError("give exactly one of --frames N and --input SCRIPT");
    }
    // --shots, --every, --fps and the like do not count as outputs: they shape one, and the tests
    // below ask for the one they need.
    if (!options.rawDir && !options.hash && !options.pngDir && !options.gifFile &&
        !options.videoFile) {
        throw UsageError(
            "nothing to write: give --raw DIR, --hash, --png DIR, --gif FILE or --video FILE");
    }
    if (options.shots && !options.pngDir) {
        throw UsageError("--shots chooses the passes of --png DIR, which is not given");
    }
    const bool everyGiven = reading.has("--every");
    const bool fpsGiven = reading.has("--fps");
    // Asked through has(), not through the values, for the sake of the defaults. When both are
    // given without an output, the message names --every.
    if ((everyGiven || fpsGiven) && !options.gifFile && !options.videoFile) {
        throw UsageError(std::string(everyGiven ? "--every" : "--fps") +
                         " shapes --gif FILE or --video FILE, and neither is given");
    }
    // The text kept during the walk is read now that the outputs are known. A GIF sets the limit
    // even beside a video, as both share this one rate: "--gif a.gif --video a.mp4 --fps 60" is
    // refused, while the same line without --gif passes. Without --fps nothing is assigned, and
    // options.fps keeps what it held.
    if (fpsGiven) {
        // A GIF's delays are whole centiseconds, of which browsers show no fewer than 2.
        options.fps =
            parseWhole("--fps", reading.fpsText, 1, options.gifFile ? maxGifFps : maxVideoFps);
    }
    // A bitrate of 0 stands for "not given". parseBitrate cannot return 0, since it refuses
    // anything under minVideoBitrate, so the two do not collide.
    if (options.videoQuality || options.videoBitrate != 0) {
        const char* option = options.videoQuality ? "--quality" : "--bitrate";
        if (options.videoQuality && options.videoBitrate != 0) {
            throw UsageError(
                "give --quality DB or --bitrate RATE, not both (the rate decides the quality)");
        }
        // Must come before the format is worked out, which dereferences videoFile.
        if (!options.videoFile) {
            throw UsageError(std::string(option) + " shapes --video FILE, which is not given");
        }
        // The format is needed early here, to tell whether the option fits the file. Lossless
        // files are refused first for either option, so "--bitrate" with a .mkv hears that it is
        // exact; with a .webm, which is lossy, it goes on to the next test and hears that the name
        // does not end in .mp4.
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
    // --raw and --hash do not count here: they give the 64000 frame bytes as they are, so a pixel
    // shape would change nothing in them.
    if ((options.scale || options.aspect) && !options.pngDir && !options.gifFile &&
        !options.videoFile) {
        throw UsageError(std::string(options.scale ? "--scale" : "--aspect") +
                         " shapes --png DIR or --gif FILE (or --video FILE), and none is given");
    }
    // Covers a video without --quality or --bitrate; with either of them the format was already
    // set above. After this, a flight with a video file has its format too.
    if (options.videoFile && !options.videoFormat) {
        options.videoFormat = videoFormatOf(*options.videoFile);
    }
}

// The options together: what each mode takes and what it refuses.
void checkCombination(Reading& reading) {
    // The order of the modes matters. --site is tested first, so that no later branch has to think
    // of it without --link. --link comes before the scene test because it alone may go without a
    // scene. The window modes come before checkFlight, which would refuse them for having neither
    // --frames nor --input.
    const Options& options = reading.options;
    if (options.site && !options.link) {
        throw UsageError("--site shapes --link SCRIPT, which is not given");
    }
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

// The Reading is filled in place and its options are returned at the end; `options` is another
// name for that member, so what the rules and checks write shows in it. Errors come in the order
// of the arguments, and those about combinations only after the last one.
Options parseOptions(const std::vector<std::string>& arguments) {
    Reading reading;
    Options& options = reading.options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An option given twice would have one of its values silently dropped.
        if (argument.starts_with("-") && !reading.given.insert(argument).second) {
            throw UsageError(shownText(argument) + " is given twice");
        }
        // Looked up before the dash is examined. All names in the table start with a dash, so a
        // scene cannot match one by accident.
        const OptionRule* rule = ruleOf(argument);
        if (rule == nullptr) {
            if (argument.starts_with("-")) {
                throw UsageError("unknown option '" + shownText(argument) +
                                 "' (see flightcap --help)");
            }
            if (!options.scene.empty()) {
                throw UsageError("unexpected argument '" + shownText(argument) +
                                 "' (see flightcap --help)");
            }
            // Kept without a check, as it may stand before or after the options; checkCombination
            // looks it up later. A second bare word is refused above.
            options.scene = argument;
            continue;
        }
        static const std::string noValue;
        // Two dashes mark an option here, not one, so "--frames -5" reaches parseWhole and is
        // refused for its range instead of for a missing value. A file whose name starts with "--"
        // has to be written with a path, such as "./--name".
        if (rule->takesValue && (i + 1 >= arguments.size() || arguments[i + 1].starts_with("--"))) {
            // A missing value would otherwise take the next option as a name ("--raw --hash").
            throw UsageError(argument + ": needs a value" +
                             (i + 1 < arguments.size()
                                  ? ", and '" + shownText(arguments[i + 1]) + "' is an option"
                                  : std::string()));
        }
        // The increment steps over the value, so the loop does not read it again as an option or a
        // scene.
        rule->take(reading, rule->takesValue ? arguments[++i] : noValue);
        // Returns before checkCombination, so "--help" needs no scene and ignores whatever follows
        // it. A mistake earlier on the line still wins: "--frames 0 --help" throws.
        if (options.help || options.version) {
            return options;
        }
    }
    checkCombination(reading);
    return options;
}
