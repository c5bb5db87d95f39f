/*
 * Measures how far decoded pictures stray from the screen frames they show, and supplies the
 * decoder that yields them. ChannelMeter brings each picture to 8-bit R, G and B samples and adds
 * the squared differences to running totals; psnr() turns these into decibels on request, so its
 * result pools all pictures and is not a mean of per-picture values. VideoDecoder takes its codec
 * and headers from an encoder context, which has to be open by then.
 */
#include "tools/flightcap/video/video_channels.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "tools/flightcap/messages/usage_error.h"

namespace {

// Works from the mean squared error: an error equal to the sample count is a mean of 1 and gives
// 10 * log10(65025), about 48.1 dB. The early return keeps a zero out of the division and the
// logarithm.
double psnrOf(uint64_t error, uint64_t samples) {
    if (error == 0 || samples == 0) {
        return 100.0;
    }
    return 10.0 *
           std::log10(255.0 * 255.0 * static_cast<double>(samples) / static_cast<double>(error));
}

// SMPTE 170M, the tag VideoEncoder puts on its YCbCr streams, has no case of its own and reaches
// BT.601 through the default.
int swsMatrixOf(AVColorSpace space) {
    switch (space) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_FCC:
            return SWS_CS_FCC;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        default:
            return SWS_CS_ITU601;  // BT.601, also what players assume of an untagged stream
    }
}

std::string channelText(char name, double psnr) {
    if (psnr >= 100.0) {
        return std::string(1, name) + " exact";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%c %.1f", name, psnr);
    return text;
}

}  // namespace

double ChannelPsnr::lowest() const {
    return std::min({red, green, blue});
}

ChannelPsnr ChannelPsnr::worse(const ChannelPsnr& other) const {
    return {std::min(red, other.red), std::min(green, other.green), std::min(blue, other.blue)};
}

std::string ChannelPsnr::text() const {
    return channelText('R', red) + ", " + channelText('G', green) + ", " + channelText('B', blue) +
           " dB";
}

ChannelMeter::ChannelMeter(const VideoSettings& settings, const RgbPalette& palette)
    : shape_(settings.shape), palette_(palette) {}

ChannelMeter::~ChannelMeter() {
    sws_freeContext(converter_);
    av_frame_free(&rgb_);
}

void ChannelMeter::add(const AVFrame& decoded, const uint8_t* frame) {
    const int width = shape_.width();
    const int height = shape_.height();
    if (decoded.width != width || decoded.height != height) {
        throw RunFailure("a decoded picture is " + std::to_string(decoded.width) + " x " +
                         std::to_string(decoded.height) + ", not the video's size");
    }
    // Sample pointers and steps of red, green and blue.
    const uint8_t* planes[3] = {};
    ptrdiff_t strides[3] = {};
    ptrdiff_t steps[3] = {};
    if (decoded.format == AV_PIX_FMT_GBRP) {
        constexpr int planeOf[3] = {2, 0, 1};
        for (int c = 0; c < 3; ++c) {
            planes[c] = decoded.data[planeOf[c]];
            strides[c] = decoded.linesize[planeOf[c]];
            steps[c] = 1;
        }
    } else {
        // A browser converts YCbCr with the matrix and range the stream is tagged with.
        if (rgb_ == nullptr) {
            rgb_ = av_frame_alloc();
            if (rgb_ == nullptr) {
                throw std::bad_alloc();
            }
            rgb_->format = AV_PIX_FMT_RGB24;
            rgb_->width = width;
            rgb_->height = height;
            if (av_frame_get_buffer(rgb_, 0) < 0) {
                throw std::bad_alloc();
            }
        }
        const auto format = static_cast<AVPixelFormat>(decoded.format);
        // The cached call returns the same context while size and format stay the same, and
        // otherwise frees it and builds another, so its result has to replace converter_.
        converter_ = sws_getCachedContext(
            converter_, width, height, format, width, height, AV_PIX_FMT_RGB24,
            SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
        if (converter_ == nullptr) {
            throw RunFailure("libswscale cannot convert the decoded pictures to RGB");
        }
        // Set for every picture, as the tags can change while the pixel format, and so the cached
        // context, does not. The RGB output is full range whatever the input's range.
        const int* matrix = sws_getCoefficients(swsMatrixOf(decoded.colorspace));
        const int fullRange = decoded.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        sws_setColorspaceDetails(converter_, matrix, fullRange, matrix, 1, 0, 1 << 16, 1 << 16);
        sws_scale(converter_, decoded.data, decoded.linesize, 0, height, rgb_->data,
                  rgb_->linesize);
        for (int c = 0; c < 3; ++c) {
            planes[c] = rgb_->data[0] + c;
            strides[c] = rgb_->linesize[0];
            steps[c] = 3;
        }
    }
    for (int y = 0; y < height; ++y) {
        // Each screen pixel covers columns x rows video pixels; at 6 rows, y = 13 falls in screen
        // row 2.
        const uint8_t* screenRow = frame + (y / shape_.rows) * screenWidth;
        for (size_t c = 0; c < 3; ++c) {
            const uint8_t* sample = planes[c] + y * strides[c];
            uint64_t sum = 0;
            for (int x = 0; x < width; ++x) {
                const size_t entry = screenRow[x / shape_.columns];
                // The palette has three bytes an entry: entry 5's green is at 3 * 5 + 1 = 16. The
                // difference is signed, but its square lies between 0 and 65025, so the cast loses
                // nothing.
                const int difference = sample[x * steps[c]] - palette_[3 * entry + c];
                sum += static_cast<uint64_t>(difference * difference);
            }
            error_[c] += sum;
        }
    }
    ++pictures_;
}

ChannelPsnr ChannelMeter::psnr() const {
    const uint64_t samples =
        pictures_ * static_cast<uint64_t>(shape_.width()) * static_cast<uint64_t>(shape_.height());
    return {psnrOf(error_[0], samples), psnrOf(error_[1], samples), psnrOf(error_[2], samples)};
}

VideoDecoder::VideoDecoder(const AVCodecContext& encoder, int threads) {
    const AVCodec* codec = avcodec_find_decoder(encoder.codec_id);
    context_ = codec == nullptr ? nullptr : avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    if (context_ != nullptr) {
        context_->thread_count = threads;
        // A container that keeps the codec's headers once has them out of the stream.
        if (encoder.extradata_size > 0) {
            // libavcodec's bit readers may run past the end of the headers, hence the zeroed
            // padding. The context frees this block itself, so it has to come from FFmpeg's own
            // allocator.
            context_->extradata = static_cast<uint8_t*>(av_mallocz(
                static_cast<size_t>(encoder.extradata_size) + AV_INPUT_BUFFER_PADDING_SIZE));
            if (context_->extradata != nullptr) {
                std::memcpy(context_->extradata, encoder.extradata,
                            static_cast<size_t>(encoder.extradata_size));
                context_->extradata_size = encoder.extradata_size;
            }
        }
    }
    if (context_ == nullptr || frame_ == nullptr || avcodec_open2(context_, codec, nullptr) < 0) {
        // A constructor that throws gets no destructor call, so whatever was allocated is freed
        // here.
        release();
        throw RunFailure(std::string("no decoder for ") + encoder.codec->name);
    }
}

VideoDecoder::~VideoDecoder() {
    release();
}

void VideoDecoder::release() {
    avcodec_free_context(&context_);
    av_frame_free(&frame_);
}

// decode() takes out the ready pictures after each send, which makes room for the next packet.
// After nullptr the decoder only drains and accepts no more packets.
void VideoDecoder::send(const AVPacket* packet) {
    if (avcodec_send_packet(context_, packet) < 0) {
        throw RunFailure("the encoder's packets do not decode");
    }
}

bool VideoDecoder::receive() {
    return avcodec_receive_frame(context_, frame_) == 0;
}

// Drops the picture's buffers but keeps the frame for the next receive, so the reference given to
// take is good only during that call.
void VideoDecoder::unref() {
    av_frame_unref(frame_);
}
