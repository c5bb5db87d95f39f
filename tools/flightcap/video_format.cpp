/*
 * Picks a video format from a file's extension and confirms that the FFmpeg libraries can write
 * it. One constant table ties each format to its extension, encoder and container: the extension
 * lookup searches it, while the name lookups index it by the enum's value. A format is returned
 * only once its encoder and container are both found; otherwise a UsageError is thrown.
 */
#include "tools/flightcap/video_format.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <iterator>
#include <string>

#include "tools/flightcap/shown_text.h"
#include "tools/flightcap/usage_error.h"

namespace {

struct FormatEntry {
    VideoFormat format;
    const char* extension;
    const char* encoder;    // libavcodec's name
    const char* container;  // libavformat's name
};

constexpr FormatEntry formats[] = {
    {VideoFormat::mp4, ".mp4", "libx264", "mp4"},
    {VideoFormat::webm, ".webm", "libvpx-vp9", "webm"},
    {VideoFormat::mkv, ".mkv", "ffv1", "matroska"},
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
// Swapping rows stops the build here. A new enumerator also needs its own row, since this checks
// only the rows present.
static_assert(inFormatOrder());

const FormatEntry& entryOf(VideoFormat format) {
    // For example, mkv has the value 2 and reads the third row.
    return formats[static_cast<size_t>(format)];
}

}  // namespace

const char* encoderName(VideoFormat format) {
    return entryOf(format).encoder;
}

const char* containerName(VideoFormat format) {
    return entryOf(format).container;
}

VideoFormat videoFormatOf(const std::filesystem::path& path) {
    // The match is exact and case-sensitive: "a.b.mp4" gives ".mp4", but "A.MP4" is refused, as is
    // a file named just ".mp4", whose extension is empty.
    const std::string extension = path.extension().string();
    const auto found =
        std::find_if(std::begin(formats), std::end(formats),
                     [&](const FormatEntry& entry) { return extension == entry.extension; });
    if (found == std::end(formats)) {
        throw UsageError("--video: '" + shownPath(path) +
                         "' does not end in .mp4 (H.264), .webm (VP9) or .mkv (lossless FFV1)");
    }
    const VideoFormat format = found->format;
    if (avcodec_find_encoder_by_name(encoderName(format)) == nullptr) {
        throw UsageError("--video: " + shownPath(path) + " needs the " + encoderName(format) +
                         " encoder, which the installed FFmpeg libraries lack");
    }
    // With no filename or MIME type given, only the container's name can match.
    if (av_guess_format(containerName(format), nullptr, nullptr) == nullptr) {
        throw UsageError("--video: " + shownPath(path) + " needs the " + containerName(format) +
                         " container, which the installed FFmpeg libraries lack");
    }
    return format;
}
