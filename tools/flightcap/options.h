// The flight recorder's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/flightcap/picture.h"
#include "tools/flightcap/shot_list.h"
#include "tools/flightcap/video_format.h"

struct Options {
    bool help = false;
    bool version = false;  // --version
    std::string scene;
    std::optional<uint32_t> frames;        // --frames N
    std::optional<std::string> input;      // --input SCRIPT
    std::optional<std::string> record;     // --record SCRIPT: a live flight in the window
    std::optional<std::string> play;       // --play SCRIPT: a replay in the window
    std::optional<std::string> link;       // --link SCRIPT: the page's share link of a script
    std::optional<std::string> site;       // --site URL, with --link
    std::optional<std::string> rawDir;     // --raw DIR
    bool hash = false;                     // --hash
    std::optional<std::string> pngDir;     // --png DIR
    std::optional<ShotList> shots;         // --shots LIST; none: every pass
    std::optional<std::string> gifFile;    // --gif FILE
    uint32_t every = 1;                    // --every K
    uint32_t fps = 50;                     // --fps F, for --gif
    PixelShape pixelShape;                 // --scale K or --aspect
    std::optional<std::string> videoFile;  // --video FILE
    uint32_t videoFps = defaultVideoFps;   // --fps F, for --video
    PixelShape videoShape = aspectShape;   // --scale K or --aspect; a video is 4:3 by default
    uint32_t videoQuality = defaultVideoQuality;  // --quality DB
    uint64_t videoBitrate = 0;                    // --bitrate RATE; 0: the faithful video
};

// Throws UsageError for anything it cannot take.
Options parseOptions(const std::vector<std::string>& arguments);

extern const char* const helpText;
// "flightcap VERSION", one line.
extern const char* const versionText;
