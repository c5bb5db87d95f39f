// --video FILE: which video FILE's extension asks for, and how each one is coded.
//
//   .mp4   H.264 (libx264) in yuv420p: plays in every browser and phone
//   .webm  VP9 (libvpx) in yuv420p: the open alternative
//   .mkv   FFV1 in planar RGB, lossless: decoding gives back exactly the widened frames
//
// The lossy formats carry BT.709 colours in the limited (TV) range, tagged in the stream and the
// container, so players convert back with the matrix the conversion used.
#pragma once

#include <cstdint>
#include <filesystem>

#include "tools/flightcap/picture.h"

enum class VideoFormat { mp4, webm, mkv };

// Throws UsageError for another extension, or where the installed FFmpeg libraries lack the
// encoder or the container.
VideoFormat videoFormatOf(const std::filesystem::path& path);

// The libavcodec encoder and the libavformat container of each format.
const char* encoderName(VideoFormat format);
const char* containerName(VideoFormat format);
inline bool isLossless(VideoFormat format) {
    return format == VideoFormat::mkv;
}

inline constexpr uint32_t maxVideoFps = 240;
inline constexpr uint32_t defaultVideoFps = 70;  // the programs' pass clock

// What shapes a video: its format, the pass rate it plays at and the size of a screen pixel.
struct VideoSettings {
    VideoFormat format = VideoFormat::mp4;
    uint32_t fps = defaultVideoFps;
    PixelShape shape = aspectShape;
};
