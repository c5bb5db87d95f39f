// How close a lossy video's pictures come to the flight's exact frames, judged per colour
// channel as a browser draws them: R, G and B, each against the widened palette colour of its
// screen pixel. Luma alone misjudges these scenes: BT.709 weighs blue at 0.07, so a picture can
// score well in luma with its blue texture smeared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/flightcap/pictures/picture.h"
#include "tools/flightcap/video/video_format.h"

extern "C" {
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
}

// The PSNR of each channel, in dB; 100 for identical pictures.
struct ChannelPsnr {
    double red = 100.0;
    double green = 100.0;
    double blue = 100.0;
    double lowest() const;
    // Each channel's lower value of the two.
    ChannelPsnr worse(const ChannelPsnr& other) const;
    // "R 41.2, G 40.9, B 38.3 dB" ("exact" for an identical channel).
    std::string text() const;
};

// Adds up each channel's squared error of decoded pictures against their screen frames.
class ChannelMeter {
  public:
    ChannelMeter(const VideoSettings& settings, const RgbPalette& palette);
    ~ChannelMeter();
    ChannelMeter(const ChannelMeter&) = delete;
    ChannelMeter& operator=(const ChannelMeter&) = delete;

    // `decoded` in planar GBR, or YCbCr converted with the matrix and range it is tagged with;
    // `frame` the 64000 bytes of the screen frame it shows.
    void add(const AVFrame& decoded, const uint8_t* frame);
    ChannelPsnr psnr() const;
    bool empty() const { return pictures_ == 0; }

  private:
    PixelShape shape_;
    RgbPalette palette_;
    SwsContext* converter_ = nullptr;
    AVFrame* rgb_ = nullptr;
    uint64_t error_[3] = {};
    uint64_t pictures_ = 0;
};

// A decoder for the packets of an encoder, handing each picture on in display order.
class VideoDecoder {
  public:
    // `threads` 0 lets the decoder choose.
    VideoDecoder(const AVCodecContext& encoder, int threads);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Decodes `packet` (nullptr: the end) and hands each picture to `take`.
    template <typename Take>
    void decode(const AVPacket* packet, Take take) {
        send(packet);
        while (receive()) {
            take(*frame_);
            unref();
        }
    }

  private:
    void send(const AVPacket* packet);
    bool receive();
    void unref();
    void release();
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
};
