/*
 * Turns a screen frame of palette indices into the AVFrame an encoder takes. The constructor does
 * the work that depends on the colours and the picture size once: it fills the colour tables, lays
 * out the planes and sizes a buffer pool to match. After that, picture() chooses a filler by pixel
 * format, and the filler takes a pooled frame and writes its samples by table look-up. The
 * constructor, pooledFrame and the fillers all go by pixelFormat, so a new format needs a layout
 * and a filler together. The tables do not change after construction, and libavutil's pool may be
 * shared between threads.
 */
#include "tools/flightcap/video/video_picture.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <new>

#include "tools/flightcap/messages/usage_error.h"

namespace {

// Used for the palette conversion alone; its memory does not come from the pool. Format and size
// must be set before av_frame_get_buffer, which works out the planes from them. It may pad the
// rows, so callers step by linesize.
VideoFrame allocateFrame(AVPixelFormat format, int width, int height) {
    VideoFrame frame(av_frame_alloc());
    if (!frame) {
        throw std::bad_alloc();
    }
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        throw std::bad_alloc();
    }
    return frame;
}

struct SwsFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

}  // namespace

void AvFrameFree::operator()(AVFrame* frame) const {
    // Frees the frame and drops its buffer references, which is how a pooled picture's memory gets
    // back to the pool.
    av_frame_free(&frame);
}

int VideoPictures::pixelFormat(VideoCoding coding) {
    switch (coding) {
        case VideoCoding::vp9Rgb:
            return AV_PIX_FMT_GBRP;
        case VideoCoding::h264Small:
            return AV_PIX_FMT_YUV420P;
        case VideoCoding::h264Rgb:
        case VideoCoding::ffv1Rgb:
            break;
    }
    return AV_PIX_FMT_BGR0;
}

VideoPictures::VideoPictures(const VideoSettings& settings, const RgbPalette& palette)
    : settings_(settings), coding_(videoCodingOf(settings)) {
    // The palette holds red, green, blue; the pixel wants blue, green, red, 0. An entry of 255,
    // 128, 0 becomes the bytes 0, 128, 255, 0. Copying bytes keeps that order in memory whatever
    // the machine's byte order.
    for (size_t entry = 0; entry < 256; ++entry) {
        const uint8_t bytes[4] = {palette[3 * entry + 2], palette[3 * entry + 1],
                                  palette[3 * entry], 0};
        std::memcpy(&pixels_[entry], bytes, sizeof bytes);
    }
    // Rows start 64-byte aligned, as encoders' vector loads like them.
    const auto aligned = [](int bytes) { return (bytes + 63) / 64 * 64; };
    const int width = settings_.shape.width();
    const int height = settings_.shape.height();
    size_t poolSize = 0;
    const int format = pixelFormat(coding_);
    if (format == AV_PIX_FMT_BGR0) {
        linesizes_[0] = aligned(4 * width);
        poolSize = static_cast<size_t>(linesizes_[0]) * static_cast<size_t>(height);
    } else if (format == AV_PIX_FMT_GBRP) {
        // The three planes lie one after another in a single buffer, so one reference keeps the
        // whole picture alive.
        planes_ = 3;
        const size_t plane = static_cast<size_t>(aligned(width)) * static_cast<size_t>(height);
        for (size_t i = 0; i < 3; ++i) {
            linesizes_[i] = aligned(width);
            planeOffsets_[i] = i * plane;
        }
        poolSize = 3 * plane;
    } else {
        planes_ = 3;
        linesizes_[0] = aligned(width);
        // Each plane's rows are rounded up on their own. At 320 x 200 a luma row is 320 bytes, and
        // a chroma row of 160 samples takes 192. The chroma planes then start at 64000 and 64000 +
        // 192 * 100 = 83200, and the pool's buffers are 102400 bytes.
        linesizes_[1] = linesizes_[2] = aligned(width / 2);
        planeOffsets_[1] = static_cast<size_t>(linesizes_[0]) * static_cast<size_t>(height);
        planeOffsets_[2] =
            planeOffsets_[1] + static_cast<size_t>(linesizes_[1]) * static_cast<size_t>(height / 2);
        poolSize =
            planeOffsets_[2] + static_cast<size_t>(linesizes_[2]) * static_cast<size_t>(height / 2);
    }
    // A buffer handed out again still holds an earlier picture, so each filler must write every
    // visible sample. The padding after a row is left as it is.
    pool_ = av_buffer_pool_init(poolSize, nullptr);
    if (pool_ == nullptr) {
        throw std::bad_alloc();
    }
    // For the RGB codings ycc_ stays all zeros.
    if (!isYcbcr(coding_)) {
        return;
    }
    // The palette as a 256 x 2 picture (libswscale wants whole chroma pairs), converted without
    // chroma subsampling: each colour's own three samples.
    VideoFrame colours = allocateFrame(AV_PIX_FMT_BGR0, 256, 2);
    for (int row = 0; row < 2; ++row) {
        // pixels_ is 256 * 4 = 1024 bytes, exactly one row of this picture, so the column number
        // is the palette entry.
        std::memcpy(colours->data[0] + row * colours->linesize[0], pixels_, sizeof pixels_);
    }
    VideoFrame converted = allocateFrame(AV_PIX_FMT_YUV444P, 256, 2);
    std::unique_ptr<SwsContext, SwsFree> converter(
        sws_getContext(256, 2, AV_PIX_FMT_BGR0, 256, 2, AV_PIX_FMT_YUV444P,
                       SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    if (!converter) {
        throw RunFailure("libswscale cannot convert RGB to yuv444p");
    }
    // From full-range RGB to BT.601 YCbCr in the limited range; no brightness or contrast change.
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    // The 1 marks the source as full range and the 0 the result as limited: black gets luma 16,
    // white 235, and greys have chroma 128. Contrast and saturation are 16.16 fixed point, so 1 <<
    // 16 is 1.0. This has to be set before sws_scale runs.
    sws_setColorspaceDetails(converter.get(), bt601, 1, bt601, 0, 0, 1 << 16, 1 << 16);
    sws_scale(converter.get(), colours->data, colours->linesize, 0, 2, converted->data,
              converted->linesize);
    for (size_t entry = 0; entry < 256; ++entry) {
        // Both rows hold the same colours, so reading the first is enough.
        ycc_[entry] = {converted->data[0][entry], converted->data[1][entry],
                       converted->data[2][entry]};
    }
}

VideoPictures::~VideoPictures() {
    av_buffer_pool_uninit(&pool_);
}

// buf[0] owns the memory and the data pointers merely point into it. Planes beyond planes_ stay
// null from av_frame_alloc.
VideoFrame VideoPictures::pooledFrame() const {
    VideoFrame picture(av_frame_alloc());
    if (!picture) {
        throw std::bad_alloc();
    }
    picture->buf[0] = av_buffer_pool_get(pool_);
    if (picture->buf[0] == nullptr) {
        throw std::bad_alloc();
    }
    picture->format = pixelFormat(coding_);
    picture->width = settings_.shape.width();
    picture->height = settings_.shape.height();
    for (size_t plane = 0; plane < static_cast<size_t>(planes_); ++plane) {
        picture->data[plane] = picture->buf[0]->data + planeOffsets_[plane];
        picture->linesize[plane] = linesizes_[plane];
    }
    return picture;
}

VideoFrame VideoPictures::rgb(const uint8_t* frame) const {
    // The row step passed below counts 4-byte pixels, not bytes: a row of 1280 bytes is 320.
    VideoFrame picture = pooledFrame();
    // Every row starts aligned, so for 4-byte pixels too.
    repeatPixels(frame, settings_.shape, reinterpret_cast<uint32_t*>(picture->data[0]),
                 picture->linesize[0] / 4, [this](uint8_t index) { return pixels_[index]; });
    return picture;
}

VideoFrame VideoPictures::gbrPlanar(const uint8_t* frame) const {
    VideoFrame picture = pooledFrame();
    // The planes are green, blue and red; a pixel's bytes are blue, green, red, unused.
    constexpr int byteOfPlane[3] = {1, 0, 2};
    for (int plane = 0; plane < 3; ++plane) {
        // Picks one byte of each colour per plane, so the copying below is a plain byte look-up.
        // For red 255, green 128, blue 0, plane 0 gets 128, plane 1 gets 0 and plane 2 gets 255.
        uint8_t sample[256];
        for (size_t entry = 0; entry < 256; ++entry) {
            sample[entry] = reinterpret_cast<const uint8_t*>(&pixels_[entry])[byteOfPlane[plane]];
        }
        repeatPixels(frame, settings_.shape, picture->data[plane], picture->linesize[plane],
                     [&sample](uint8_t index) { return sample[index]; });
    }
    return picture;
}

VideoFrame VideoPictures::yuv420(const uint8_t* frame) const {
    const PixelShape shape = settings_.shape;
    VideoFrame picture = pooledFrame();
    const auto columns = static_cast<size_t>(shape.columns);
    const auto width = static_cast<size_t>(shape.width());
    repeatPixels(frame, shape, picture->data[0], picture->linesize[0],
                 [this](uint8_t index) { return ycc_[index].y; });

    // Each chroma sample covers picture columns 2i, 2i + 1 and rows 2j, 2j + 1; the picture's
    // sizes are even (320 K x 200 K, or 1600 x 1200).
    const size_t chromaWidth = width / 2;
    std::unique_ptr<uint16_t[]> screenColumn(new uint16_t[width]);
    // Works out each picture column's screen column once, which spares two divisions per chroma
    // sample. At five columns a pixel, picture columns 0 to 4 give 0 and column 1599 gives 319.
    for (size_t column = 0; column < width; ++column) {
        screenColumn[column] = static_cast<uint16_t>(column / columns);
    }
    const auto rows = static_cast<size_t>(shape.rows);
    for (size_t j = 0; j < static_cast<size_t>(shape.height()) / 2; ++j) {
        // The two picture rows may come from one screen row or from two. With six rows a pixel, j
        // = 2 covers rows 4 and 5, both screen row 0; with five columns a pixel, i = 2 covers
        // columns 4 and 5, which are screen columns 0 and 1, so two colours are mixed.
        const uint8_t* top = frame + (2 * j / rows) * screenWidth;
        const uint8_t* bottom = frame + ((2 * j + 1) / rows) * screenWidth;
        uint8_t* cb = picture->data[1] + static_cast<ptrdiff_t>(j) * picture->linesize[1];
        uint8_t* cr = picture->data[2] + static_cast<ptrdiff_t>(j) * picture->linesize[2];
        for (size_t i = 0; i < chromaWidth; ++i) {
            const size_t left = screenColumn[2 * i];
            const size_t right = screenColumn[2 * i + 1];
            const Ycc& a = ycc_[top[left]];
            const Ycc& b = ycc_[top[right]];
            const Ycc& c = ycc_[bottom[left]];
            const Ycc& d = ycc_[bottom[right]];
            // The + 2 rounds to the nearest value: 100, 100, 101, 101 sum to 402 and give 101,
            // where plain division gives 100. The sum is an int of at most 1022, so it cannot
            // overflow.
            cb[i] = static_cast<uint8_t>((a.cb + b.cb + c.cb + d.cb + 2) / 4);
            cr[i] = static_cast<uint8_t>((a.cr + b.cr + c.cr + d.cr + 2) / 4);
        }
    }
    return picture;
}

// `frame` is read only during the call. The picture comes back without a timestamp, which the
// caller must set before encoding.
VideoFrame VideoPictures::picture(const uint8_t* frame) const {
    switch (pixelFormat(coding_)) {
        case AV_PIX_FMT_GBRP:
            return gbrPlanar(frame);
        case AV_PIX_FMT_YUV420P:
            return yuv420(frame);
        default:
            return rgb(frame);
    }
}
