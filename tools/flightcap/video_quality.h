// The quality of a lossy video, chosen per flight: what a given constant-rate factor costs and
// gives depends on the content (a straight flight codes far more cheaply than a turning one), so
// no one setting is both small enough for the one and good enough for the other.
//
// A trial codes a few short runs of the flight's frames, spread over the whole flight, with the
// file's own encoder settings, decodes them, and measures each run's luma PSNR against the
// pictures it was given. The chosen factor is the largest (the smallest file) at which every run
// reaches the format's trial mark, found by a search along the line of its PSNR.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/flightcap/flight.h"
#include "tools/flightcap/picture.h"
#include "tools/flightcap/video_format.h"

// The files promise 40 dB; the trial's runs are short, and a whole flight codes a little worse
// than they do: over 60-second flights, up to 0.5 dB worse for x264 and 0.8 dB for libvpx's
// real-time mode (scripts/bench-video.sh), so each format's mark keeps a margin over that.
inline constexpr double promisedLumaPsnr = 40.0;
inline double trialLumaPsnr(VideoFormat format) {
    return format == VideoFormat::webm ? 42.0 : 41.0;
}

// The first video frame of each sample run, of `runLength` frames each, for a video of `frames`
// frames: evenly spread, the last ending at the last frame. A short video is one run.
struct SampleRuns {
    std::vector<uint32_t> firsts;
    uint32_t runLength = 0;
};
SampleRuns sampleRuns(uint32_t frames);

// The luma PSNR of each run at constant-rate factor `quality`; each run is the screen frames
// (64000 bytes each) of consecutive video frames.
std::vector<double> trialLumaPsnrs(const VideoSettings& settings, const RgbPalette& palette,
                                   const std::vector<std::vector<std::vector<uint8_t>>>& runs,
                                   int quality);

// Flies the flight once more to collect the sample runs, and chooses the factor.
int chooseVideoQuality(const VideoSettings& settings, uint32_t every, const SceneEntry& scene,
                       const ScriptedPlatform::InputSource& input, uint32_t passes);
