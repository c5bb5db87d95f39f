// The quality of a lossy video, chosen per flight: what a given constant-rate factor costs and
// gives depends on the content (a straight flight codes far more cheaply than a turning one), so
// no one setting is both small enough for the one and good enough for the other.
//
// A trial codes a few short runs of the flight's frames, spread over the whole flight, with the
// file's own encoder settings, decodes them, and measures each run's R, G and B PSNR against the
// exact frames (video_channels.h). The chosen factor is the largest (the smallest file) at which
// the lowest channel of every run reaches the mark, found by a search along the line of its PSNR.
// The small MP4 codes at one factor under its rate cap, and is measured from the file itself.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/flightcap/flight/flight.h"
#include "tools/flightcap/pictures/picture.h"
#include "tools/flightcap/video/video_channels.h"
#include "tools/flightcap/video/video_format.h"

// The small MP4's constant-rate factor under its cap: x264's own default.
inline constexpr int smallVideoFactor = 23;

// The first video frame of each sample run, of `runLength` frames each, for a video of `frames`
// frames: evenly spread, the last ending at the last frame. A short video is one run.
struct SampleRuns {
    std::vector<uint32_t> firsts;
    uint32_t runLength = 0;
};
SampleRuns sampleRuns(uint32_t frames);

// The R, G and B PSNR of each run at constant-rate factor `quality`; each run is the screen
// frames (64000 bytes each) of consecutive video frames.
std::vector<ChannelPsnr> trialPsnrs(const VideoSettings& settings, const RgbPalette& palette,
                                    const std::vector<std::vector<std::vector<uint8_t>>>& runs,
                                    int quality);

// The chosen factor, and each channel's lowest PSNR over the runs' trial at it.
struct VideoQuality {
    int factor = smallVideoFactor;
    ChannelPsnr worstRun;
};

// Flies the flight once more to collect the sample runs, and chooses the factor for the
// settings' mark.
VideoQuality chooseVideoQuality(const VideoSettings& settings, uint32_t every,
                                const SceneEntry& scene, const ScriptedPlatform::InputSource& input,
                                uint32_t passes);
