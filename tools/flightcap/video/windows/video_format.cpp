// The one piece of video_format.h the command line needs, on Windows, which has no FFmpeg
// libraries to write videos with: every --video is refused, as the Windows main refuses it.
#include "tools/flightcap/video/video_format.h"

#include "tools/flightcap/messages/usage_error.h"

VideoFormat videoFormatOf(const std::filesystem::path&) {
    throw UsageError(
        "--video is not in the Windows flightcap; --raw DIR and --hash are, and the Linux "
        "flightcap writes pictures, videos and links");
}
