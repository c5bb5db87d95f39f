#include "tools/flightcap/pictures/gif_writer.h"

#include <gif_lib.h>

#include <cstdio>
#include <string>

#include "tools/flightcap/messages/failed_call.h"
#include "tools/flightcap/messages/usage_error.h"

namespace {

int writeToStream(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* stream = static_cast<std::FILE*>(gif->UserData);
    return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(length), stream));
}

int writeToMemory(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* memory = static_cast<std::vector<uint8_t>*>(gif->UserData);
    memory->insert(memory->end(), bytes, bytes + length);
    return length;
}

// Centiseconds from the start to image n: round(100 n / fps), counted wide.
uint64_t gifStart(uint64_t image, uint64_t fps) {
    return (200 * image + fps) / (2 * fps);
}

// giflib's own failure; a write into the file that failed below it is reported by its errno.
RunFailure gifFailure(const std::filesystem::path& path, int errorCode) {
    const char* reason = GifErrorString(errorCode);
    return RunFailure(failedCall("write", path, reason != nullptr ? reason : "GIF error"));
}

// The global colour table; giflib copies it wherever it is handed.
class ColourMap {
  public:
    explicit ColourMap(const RgbPalette& rgb) {
        GifColorType colours[256];
        for (size_t i = 0; i < 256; ++i) {
            colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
        }
        map_ = GifMakeMapObject(256, colours);
    }
    ~ColourMap() { GifFreeMapObject(map_); }
    ColourMap(const ColourMap&) = delete;
    ColourMap& operator=(const ColourMap&) = delete;
    const ColorMapObject* get() const { return map_; }

  private:
    ColorMapObject* map_;
};

// Signature, screen descriptor and a 256-entry global colour table come before the first block.
constexpr size_t headerSize = 6 + 7 + 3 * 256;
constexpr uint8_t imageSeparator = 0x2C;
constexpr uint8_t trailer = 0x3B;

// One image's block, the image descriptor and its compressed pixels: giflib writes the image
// as a GIF of its own, under the same colour table, and the header and trailer are cut off.
std::vector<uint8_t> encodeImage(const std::vector<uint8_t>& frame, PixelShape shape,
                                 const RgbPalette& palette, const std::filesystem::path& path) {
    std::vector<uint8_t> picture;
    indexedPicture(frame.data(), shape, picture);
    std::vector<uint8_t> memory;
    memory.reserve(picture.size() + picture.size() / 4 + headerSize);
    int error = 0;
    GifFileType* gif = EGifOpen(&memory, writeToMemory, &error);
    if (gif == nullptr) {
        throw gifFailure(path, error);
    }
    const ColourMap map(palette);
    // giflib masks the pixels it is handed in place; `picture` is this job's own copy.
    const bool written =
        map.get() != nullptr &&
        EGifPutScreenDesc(gif, shape.width(), shape.height(), 8, 0, map.get()) == GIF_OK &&
        EGifPutImageDesc(gif, 0, 0, shape.width(), shape.height(), false, nullptr) == GIF_OK &&
        EGifPutLine(gif, picture.data(), static_cast<int>(picture.size())) == GIF_OK;
    error = written ? gif->Error : (map.get() == nullptr ? E_GIF_ERR_NOT_ENOUGH_MEM : gif->Error);
    int closeError = 0;
    const bool closed = EGifCloseFile(gif, &closeError) == GIF_OK;
    if (!written || !closed) {
        throw gifFailure(path, written ? closeError : error);
    }
    if (memory.size() <= headerSize + 1 || memory[headerSize] != imageSeparator ||
        memory.back() != trailer) {
        throw RunFailure(failedCall("write", path, "giflib's image is not laid out as expected"));
    }
    return {memory.begin() + headerSize, memory.end() - 1};
}

}  // namespace

uint16_t gifDelay(uint32_t image, uint32_t fps) {
    return static_cast<uint16_t>(gifStart(image + uint64_t{1}, fps) - gifStart(image, fps));
}

GifWriter::GifWriter(const std::filesystem::path& path, uint32_t every, uint32_t fps,
                     PixelShape shape)
    : file_(path),
      every_(every),
      fps_(fps),
      shape_(shape),
      encoder_([this](std::vector<uint8_t>& block) { writeImage(block); }) {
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
    if (file_.writeError() != 0) {
        throw RunFailure(failedCall("write", file_.path(), file_.writeError()));
    }
    throw gifFailure(file_.path(), errorCode);
}

void GifWriter::check(int result) const {
    if (result != GIF_OK) {
        fail(gif_->Error);
    }
}

void GifWriter::begin(const Palette& palette, const TextureBlock&) {
    palette_ = widenPalette(palette);
    const ColourMap map(palette_);
    if (map.get() == nullptr) {
        fail(E_GIF_ERR_NOT_ENOUGH_MEM);
    }
    // Delays and looping need GIF89a.
    EGifSetGifVersion(gif_, true);
    check(EGifPutScreenDesc(gif_, shape_.width(), shape_.height(), 8, 0, map.get()));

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
    encoder_.submit([frame = std::vector<uint8_t>(bytes, bytes + frameBufferSize), shape = shape_,
                     palette = palette_,
                     path = file_.path()] { return encodeImage(frame, shape, palette, path); });
}

void GifWriter::writeImage(const std::vector<uint8_t>& block) {
    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;  // every image covers the whole screen
    control.UserInputFlag = false;
    control.DelayTime = gifDelay(images_, fps_);
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
    // giflib writes straight to the stream, so the block lands right after the extension.
    file_.write(block.data(), block.size());
    ++images_;
}

void GifWriter::finish() {
    encoder_.drain();
    // Closing writes the trailer and frees giflib's state whatever the outcome.
    int error = 0;
    GifFileType* gif = gif_;
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) != GIF_OK) {
        fail(error);
    }
    file_.commit();
}
