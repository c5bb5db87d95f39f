// The flight recorder's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/flightcap/input/shot_list.h"

enum class VideoFormat;  // video_format.h

// The ranges the command line takes, beside the options that take them.
inline constexpr uint32_t maxFrames = 100'000'000;  // --frames N and --every K
inline constexpr uint32_t maxScale = 8;             // --scale K
// --fps F: a GIF's delays are whole centiseconds, and browsers show any shorter delay than 2 cs
// as 10 cs; a video takes up to 240.
inline constexpr uint32_t maxGifFps = 50;
inline constexpr uint32_t defaultGifFps = maxGifFps;
inline constexpr uint32_t maxVideoFps = 240;

// What the command line said; the writers' own defaults fill in what it did not.
struct Options {
    bool help = false;
    bool version = false;  // --version
    std::string scene;
    std::optional<uint32_t> frames;          // --frames N
    std::optional<std::string> input;        // --input SCRIPT
    std::optional<std::string> record;       // --record SCRIPT: a live flight in the window
    std::optional<std::string> play;         // --play SCRIPT: a replay in the window
    std::optional<std::string> link;         // --link SCRIPT: the page's share link of a script
    std::optional<std::string> site;         // --site URL, with --link
    std::optional<std::string> rawDir;       // --raw DIR
    bool hash = false;                       // --hash
    std::optional<std::string> pngDir;       // --png DIR
    std::optional<ShotList> shots;           // --shots LIST; none: every pass
    std::optional<std::string> gifFile;      // --gif FILE
    uint32_t every = 1;                      // --every K
    std::optional<uint32_t> fps;             // --fps F, for --gif and --video
    std::optional<uint32_t> scale;           // --scale K
    bool aspect = false;                     // --aspect
    std::optional<std::string> videoFile;    // --video FILE
    std::optional<VideoFormat> videoFormat;  // the format FILE's extension names
    std::optional<uint32_t> videoQuality;    // --quality DB
    uint64_t videoBitrate = 0;               // --bitrate RATE; 0: the faithful video
};

// Throws UsageError for anything it cannot take.
Options parseOptions(const std::vector<std::string>& arguments);

// The usage lines and what every option does: the manual page's text.
std::string helpText();
// "flightcap VERSION", one line.
extern const char* const versionText;
