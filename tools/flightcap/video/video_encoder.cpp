#include "tools/flightcap/video/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <new>

#include "tools/flightcap/messages/usage_error.h"
#include "tools/flightcap/video/video_picture.h"

namespace {

void setOption(AVCodecContext* context, const char* name, const char* value) {
    const int status = av_opt_set(context->priv_data, name, value, 0);
    if (status < 0) {
        throw RunFailure(std::string("encoder ") + context->codec->name + ": option " + name + "=" +
                         value + " refused (" + avError(status) + ")");
    }
}

// Speed and quality of each codec. x264's veryfast preset with the cheapest subpixel search
// keeps a 1600 x 1200 flight well faster than real time on a few cores; libvpx's "good" modes
// code it at a dozen frames a second, its real-time mode at speed 8 six times faster for a
// quarter more bytes.
void setCodecOptions(AVCodecContext* context, const VideoSettings& settings, int quality) {
    const std::string crf = std::to_string(quality);
    switch (videoCodingOf(settings)) {
        case VideoCoding::h264Rgb:
            setOption(context, "preset", "veryfast");
            setOption(context, "x264-params", "subme=1");
            setOption(context, "crf", crf.c_str());
            break;
        case VideoCoding::h264Small: {
            // Constant quality, capped: no second of the stream passes the rate, so the whole
            // file stays within the rate times its duration, plus one buffer of a second.
            setOption(context, "preset", "veryfast");
            setOption(context, "crf", crf.c_str());
            const auto rate = static_cast<int64_t>(settings.bitrate);
            context->rc_max_rate = rate;
            context->rc_buffer_size = static_cast<int>(rate);
            break;
        }
        case VideoCoding::vp9Rgb:
            context->bit_rate = 0;  // constant quality: the rate follows the content
            setOption(context, "crf", crf.c_str());
            setOption(context, "deadline", "realtime");
            setOption(context, "cpu-used", "8");
            setOption(context, "row-mt", "1");
            setOption(context, "tile-columns", "2");
            break;
        case VideoCoding::ffv1Rgb:
            // Version 3 is the one that codes slices in parallel and checks each with a CRC.
            context->level = 3;
            setOption(context, "slicecrc", "1");
            break;
    }
}

}  // namespace

std::string avError(int status) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof text);
    return text;
}

VideoEncoder::VideoEncoder(const VideoSettings& settings, int quality, int threads,
                           bool globalHeader) {
    const VideoCoding coding = videoCodingOf(settings);
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName(coding));
    if (codec == nullptr) {
        throw UsageError(std::string("the installed FFmpeg libraries lack the ") +
                         encoderName(coding) + " encoder");
    }
    context_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    if (context_ == nullptr || packet_ == nullptr) {
        avcodec_free_context(&context_);
        av_packet_free(&packet_);
        throw std::bad_alloc();
    }
    try {
        const int fps = static_cast<int>(settings.fps);
        context_->width = settings.shape.width();
        context_->height = settings.shape.height();
        context_->time_base = {1, fps};
        context_->framerate = {fps, 1};
        context_->pix_fmt = static_cast<AVPixelFormat>(VideoPictures::pixelFormat(coding));
        // The screen's colours are sRGB, whose primaries are BT.709's. The YCbCr stream is in
        // BT.601's matrix: browsers here draw BT.709 streams with blue about 5 % short, BT.601
        // ones within 1 %; it tags BT.709's transfer, the tagging every player knows.
        context_->color_primaries = AVCOL_PRI_BT709;
        if (isYcbcr(coding)) {
            context_->colorspace = AVCOL_SPC_SMPTE170M;
            context_->color_range = AVCOL_RANGE_MPEG;
            context_->color_trc = AVCOL_TRC_BT709;
        } else {
            context_->colorspace = AVCOL_SPC_RGB;
            context_->color_range = AVCOL_RANGE_JPEG;
            context_->color_trc = AVCOL_TRC_IEC61966_2_1;
        }
        context_->thread_count = threads;
        if (globalHeader) {
            context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        setCodecOptions(context_, settings, quality);
        const int status = avcodec_open2(context_, codec, nullptr);
        if (status < 0) {
            throw RunFailure(std::string("encoder ") + codec->name + " cannot open (" +
                             avError(status) + ")");
        }
    } catch (...) {
        avcodec_free_context(&context_);
        av_packet_free(&packet_);
        throw;
    }
}

VideoEncoder::~VideoEncoder() {
    avcodec_free_context(&context_);
    av_packet_free(&packet_);
}

void VideoEncoder::encode(AVFrame* picture, const std::function<void(AVPacket& packet)>& take) {
    int status = avcodec_send_frame(context_, picture);
    if (status < 0) {
        throw RunFailure(std::string("encoder ") + context_->codec->name + " failed (" +
                         avError(status) + ")");
    }
    for (;;) {
        status = avcodec_receive_packet(context_, packet_);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) {
            return;
        }
        if (status < 0) {
            throw RunFailure(std::string("encoder ") + context_->codec->name + " failed (" +
                             avError(status) + ")");
        }
        take(*packet_);
        av_packet_unref(packet_);
    }
}
