#include "tools/flightcap/gif_writer.h"

#include <gif_lib.h>

#include <cstdio>

#include "tools/flightcap/usage_error.h"

namespace {

int writeToStream(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* stream = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(length), stream));
}

// Centiseconds from the start to image n: round(100 n / fps), counted wide.
uint64_t gifStart(uint64_t image, uint64_t fps) {
    return (200 * image + fps) / (2 * fps);
}

// A folder of that name would make the final rename fail only after the whole flight.
const std::filesystem::path& fileNotFolder(const std::filesystem::path& path) {
    if (std::filesystem::is_directory(path)) {
        throw UsageError(path.string() + ": is a folder, not a file to write the GIF to");
    }
    return path;
}

}  // namespace

uint16_t gifDelay(uint32_t image, uint32_t fps) {
    return static_cast<uint16_t>(gifStart(image + uint64_t{1}, fps) - gifStart(image, fps));
}

GifWriter::GifWriter(const std::filesystem::path& path, uint32_t every, uint32_t fps,
                     PixelShape shape)
    : file_(fileNotFolder(path)), every_(every), fps_(fps), shape_(shape) {
    int error = 0;
    gif_ = EGifOpen(file_.stream(), writeToStream, &error);
    if (gif_ == nullptr) {
        fail(error);
    }
}

GifWriter::~GifWriter() {
    if (gif_ != nullptr) {
        // Frees giflib's state; the unfinished file is removed with the staged file.
        int ignored = 0;
        EGifCloseFile(gif_, &ignored);
    }
}

void GifWriter::fail(int errorCode) const {
    const char* reason = GifErrorString(errorCode);
    throw UsageError(file_.path().string() + ": write failed (" +
                     (reason != nullptr ? reason : "GIF error") + ")");
}

void GifWriter::check(int result) const {
    if (result != GIF_OK) {
        fail(gif_->Error);
    }
}

void GifWriter::begin(const ScriptedPlatform::Palette& palette, const TextureBlock&) {
    const RgbPalette rgb = widenPalette(palette);
    GifColorType colours[256];
    for (size_t i = 0; i < 256; ++i) {
        colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours);
    if (map == nullptr) {
        fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    // Delays and looping need GIF89a.
    EGifSetGifVersion(gif_, true);
    const int described = EGifPutScreenDesc(gif_, shape_.width(), shape_.height(), 8, 0, map);
    GifFreeMapObject(map);
    check(described);

    // The application extension that browsers read as "loop for ever" (a count of 0).
    static const GifByteType application[] = "NETSCAPE2.0";
    static const GifByteType loopForever[] = {1, 0, 0};
    check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(gif_, 11, application));
    check(EGifPutExtensionBlock(gif_, sizeof loopForever, loopForever));
    check(EGifPutExtensionTrailer(gif_));
}

void GifWriter::frame(uint32_t pass, const uint8_t* bytes) {
    if (pass % every_ != 0) {
        return;
    }
    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;  // every image covers the whole screen
    control.UserInputFlag = false;
    control.DelayTime = gifDelay(images_, fps_);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));

    // giflib masks the pixels it is handed in place, so it gets a copy even at scale 1.
    scaleFrame(bytes, shape_, picture_);
    check(EGifPutImageDesc(gif_, 0, 0, shape_.width(), shape_.height(), false, nullptr));
    check(EGifPutLine(gif_, picture_.data(), static_cast<int>(picture_.size())));
    ++images_;
}

void GifWriter::finish() {
    // Closing writes the trailer and frees giflib's state whatever the outcome.
    int error = 0;
    GifFileType* gif = gif_;
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) != GIF_OK) {
        fail(error);
    }
    file_.commit();
}
