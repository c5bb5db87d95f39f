#include "tools/flightcap/video_format.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>

#include "tools/flightcap/shown_text.h"
#include "tools/flightcap/usage_error.h"

const char* encoderName(VideoFormat format) {
    switch (format) {
        case VideoFormat::mp4:
            return "libx264";
        case VideoFormat::webm:
            return "libvpx-vp9";
        case VideoFormat::mkv:
            return "ffv1";
    }
    return "";
}

const char* containerName(VideoFormat format) {
    switch (format) {
        case VideoFormat::mp4:
            return "mp4";
        case VideoFormat::webm:
            return "webm";
        case VideoFormat::mkv:
            return "matroska";
    }
    return "";
}

VideoFormat videoFormatOf(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    VideoFormat format;
    if (extension == ".mp4") {
        format = VideoFormat::mp4;
    } else if (extension == ".webm") {
        format = VideoFormat::webm;
    } else if (extension == ".mkv") {
        format = VideoFormat::mkv;
    } else {
        throw UsageError("--video: '" + shownPath(path) +
                         "' does not end in .mp4 (H.264), .webm (VP9) or .mkv (lossless FFV1)");
    }
    if (avcodec_find_encoder_by_name(encoderName(format)) == nullptr) {
        throw UsageError("--video: " + shownPath(path) + " needs the " + encoderName(format) +
                         " encoder, which the installed FFmpeg libraries lack");
    }
    if (av_guess_format(containerName(format), nullptr, nullptr) == nullptr) {
        throw UsageError("--video: " + shownPath(path) + " needs the " + containerName(format) +
                         " container, which the installed FFmpeg libraries lack");
    }
    return format;
}
