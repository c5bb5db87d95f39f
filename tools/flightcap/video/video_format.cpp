/*
 * Maps a video file's extension to its format, and a format with its settings to the coding,
 * encoder and container names that libavcodec and libavformat know. Two constant tables hold
 * these, each indexed directly by its enum's value, so their rows have to stay in enum order.
 * videoFormatOf also asks the installed libraries for the format's encoder and container before it
 * accepts the path.
 */
#include "tools/flightcap/video/video_format.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <iterator>
#include <string>

#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"

namespace {

struct FormatEntry {
    VideoFormat format;
    const char* extension;
    VideoCoding coding;     // the faithful one
    const char* container;  // libavformat's name
};

constexpr FormatEntry formats[] = {
    {VideoFormat::mp4, ".mp4", VideoCoding::h264Rgb, "mp4"},
    {VideoFormat::webm, ".webm", VideoCoding::vp9Rgb, "webm"},
    {VideoFormat::mkv, ".mkv", VideoCoding::ffv1Rgb, "matroska"},
};

struct CodingEntry {
    const char* encoder;  // libavcodec's name
    const char* description;
};

constexpr CodingEntry codings[] = {
    {"libx264rgb", "H.264 RGB (High 4:4:4 Predictive)"},
    {"libvpx-vp9", "VP9 RGB (profile 1)"},
    {"ffv1", "FFV1 lossless RGB"},
    {"libx264", "H.264 4:2:0 BT.601 (High)"},
};

// entryOf looks a format up by its number.
constexpr bool inFormatOrder() {
    for (size_t i = 0; i < std::size(formats); ++i) {
        if (static_cast<size_t>(formats[i].format) != i) {
            return false;
        }
    }
    return true;
}
static_assert(inFormatOrder());
// Checks the count only, with h264Small as the last coding; the order of the rows has to be kept
// by hand.
static_assert(std::size(codings) == static_cast<size_t>(VideoCoding::h264Small) + 1);

const FormatEntry& entryOf(VideoFormat format) {
    return formats[static_cast<size_t>(format)];
}

}  // namespace

// A nonzero bitrate wins over the format: mkv with 500000 still yields h264Small, not FFV1.
VideoCoding videoCodingOf(const VideoSettings& settings) {
    return settings.bitrate != 0 ? VideoCoding::h264Small : entryOf(settings.format).coding;
}

const char* encoderName(VideoCoding coding) {
    return codings[static_cast<size_t>(coding)].encoder;
}

const char* codingDescription(VideoCoding coding) {
    return codings[static_cast<size_t>(coding)].description;
}

const char* containerName(VideoFormat format) {
    return entryOf(format).container;
}

VideoFormat videoFormatOf(const std::filesystem::path& path) {
    // Only the last extension counts and the match is case-sensitive: clip.webm.mkv is mkv,
    // clip.MP4 is refused.
    const std::string extension = path.extension().string();
    const auto found =
        std::find_if(std::begin(formats), std::end(formats),
                     [&](const FormatEntry& entry) { return extension == entry.extension; });
    if (found == std::end(formats)) {
        throw UsageError("--video: '" + shownPath(path) +
                         "' does not end in .mp4 (H.264), .webm (VP9) or .mkv (lossless FFV1)");
    }
    const VideoFormat format = found->format;
    const char* encoder = encoderName(found->coding);
    // Looks for the faithful coding's encoder, as only the path is known here; VideoEncoder looks
    // up the one its settings choose when it is constructed.
    if (avcodec_find_encoder_by_name(encoder) == nullptr) {
        throw UsageError("--video: " + shownPath(path) + " needs the " + encoder +
                         " encoder, which the installed FFmpeg libraries lack");
    }
    if (av_guess_format(containerName(format), nullptr, nullptr) == nullptr) {
        throw UsageError("--video: " + shownPath(path) + " needs the " + containerName(format) +
                         " container, which the installed FFmpeg libraries lack");
    }
    return format;
}
