// --video FILE: which video FILE's extension asks for, and how each one is coded.
//
//   .mp4   H.264 RGB (libx264rgb, High 4:4:4 Predictive): each pixel's own colour, drawn as
//          coded by browsers, which convert no matrix for it
//   .webm  VP9 RGB (libvpx-vp9 in planar GBR, profile 1)
//   .mkv   FFV1 in RGB, lossless: decoding gives back exactly the widened frames
//
// With --bitrate RATE, the .mp4 is small instead: H.264 4:2:0 (libx264) in BT.601's matrix and
// the limited range, tagged so, whose rate never passes RATE over a second. Every player takes
// it; colour is a quarter of the picture's resolution and the fine texture goes.
#pragma once

#include <cstdint>
#include <filesystem>

#include "tools/flightcap/pictures/picture.h"

enum class VideoFormat { mp4, webm, mkv };

// How a video's frames are coded: its format's faithful coding, or the small one.
enum class VideoCoding { h264Rgb, vp9Rgb, ffv1Rgb, h264Small };

// Throws UsageError for another extension, or where the installed FFmpeg libraries lack the
// encoder or the container.
VideoFormat videoFormatOf(const std::filesystem::path& path);

// The libavformat container of each format.
const char* containerName(VideoFormat format);
inline bool isLossless(VideoFormat format) {
    return format == VideoFormat::mkv;
}

inline constexpr uint32_t defaultVideoFps = 70;  // the programs' pass clock

// The lowest of the R, G and B PSNR a lossy video's quality is chosen for (video_quality.h).
inline constexpr uint32_t defaultVideoQuality = 38;
inline constexpr uint32_t minVideoQuality = 20;
inline constexpr uint32_t maxVideoQuality = 60;

// --bitrate: bits a second, from 100k to 100M.
inline constexpr uint64_t minVideoBitrate = 100'000;
inline constexpr uint64_t maxVideoBitrate = 100'000'000;

// What shapes a video: its format, the pass rate it plays at, the size of a screen pixel, the
// per-channel PSNR its quality is chosen for and, for the small MP4, its rate cap (0: none).
struct VideoSettings {
    VideoFormat format = VideoFormat::mp4;
    uint32_t fps = defaultVideoFps;
    PixelShape shape = aspectShape;
    uint32_t qualityMark = defaultVideoQuality;
    uint64_t bitrate = 0;
};

VideoCoding videoCodingOf(const VideoSettings& settings);
// The libavcodec encoder of each coding.
const char* encoderName(VideoCoding coding);
// What the file holds, in words: "H.264 RGB (High 4:4:4 Predictive)".
const char* codingDescription(VideoCoding coding);
// Whether the coding's samples are YCbCr (BT.601, limited range) rather than R, G and B.
inline bool isYcbcr(VideoCoding coding) {
    return coding == VideoCoding::h264Small;
}
