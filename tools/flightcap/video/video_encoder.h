// One video encoder of FFmpeg's libavcodec, opened for a format's codec at a quality, with the
// encoder's own threading.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tools/flightcap/video/video_format.h"

extern "C" {
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
}

// The error text of an FFmpeg status code.
std::string avError(int status);

class VideoEncoder {
  public:
    // `quality` is the constant-rate factor of the lossy formats (lower is better: x264 0..51,
    // VP9 0..63); the lossless format takes none. `threads` 0 lets the encoder choose.
    // `globalHeader`: the container keeps the codec's headers once, not in the stream.
    VideoEncoder(const VideoSettings& settings, int quality, int threads, bool globalHeader);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Hands `picture` (nullptr: the end of the video, to flush every delayed packet) to the
    // encoder, then each packet it has ready to `take`.
    void encode(AVFrame* picture, const std::function<void(AVPacket& packet)>& take);

    const AVCodecContext& context() const { return *context_; }

  private:
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
};
