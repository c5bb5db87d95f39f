// The pictures a video's encoder takes: each 320 x 200 frame scaled by repeating every pixel
// into its shape's columns and rows (so no scaler blurs the screen's pixels).
//
// The RGB codings take the widened palette's colours: packed (bytes blue, green, red, unused) for
// FFV1 and x264, planar G, B, R for VP9. The small MP4 takes yuv420p in BT.601's matrix and the
// limited range, the matrix and range it declares: libswscale converts the 256 palette colours
// once, so every luma sample is exactly what it gives for that colour, and each chroma sample is
// the mean of the 2 x 2 pixels it covers. A screen has only 256 colours, so this costs a table
// look-up a sample where converting every picture would cost a quarter of the encoder's time.
#pragma once

#include <cstdint>
#include <memory>

#include "tools/flightcap/pictures/picture.h"
#include "tools/flightcap/video/video_format.h"

extern "C" {
struct AVBufferPool;
struct AVFrame;
}

struct AvFrameFree {
    void operator()(AVFrame* frame) const;
};
using VideoFrame = std::unique_ptr<AVFrame, AvFrameFree>;

class VideoPictures {
  public:
    VideoPictures(const VideoSettings& settings, const RgbPalette& palette);
    // The pictures still in use keep their memory; the pool goes with the last of them.
    ~VideoPictures();
    VideoPictures(const VideoPictures&) = delete;
    VideoPictures& operator=(const VideoPictures&) = delete;

    // Safe to call from several threads at once.
    VideoFrame picture(const uint8_t* frame) const;

    // The pixel format the encoder is opened with.
    static int pixelFormat(VideoCoding coding);

    // Luma, blue and red difference of each palette entry, as libswscale converts its colour.
    struct Ycc {
        uint8_t y, cb, cr;
    };
    const Ycc& ycc(uint8_t entry) const { return ycc_[entry]; }

  private:
    VideoFrame rgb(const uint8_t* frame) const;
    VideoFrame gbrPlanar(const uint8_t* frame) const;
    VideoFrame yuv420(const uint8_t* frame) const;
    // A picture whose memory comes from the pool: a flight's pictures are all the same size,
    // and fresh memory for each would cost the kernel's clearing of it every time.
    VideoFrame pooledFrame() const;

    VideoSettings settings_;
    VideoCoding coding_;
    int planes_ = 1;
    // Entries 0..255 as the four bytes of an RGB pixel.
    uint32_t pixels_[256] = {};
    Ycc ycc_[256] = {};
    int linesizes_[3] = {};
    size_t planeOffsets_[3] = {};
    AVBufferPool* pool_ = nullptr;
};
