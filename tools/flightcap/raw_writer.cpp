#include "tools/flightcap/raw_writer.h"

#include <system_error>

#include "tools/flightcap/usage_error.h"

namespace {

// Creates the folder if it is missing, before any file in it is opened.
const std::filesystem::path& preparedFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
        throw UsageError(folder.string() + ": cannot create the output folder" +
                         (error ? " (" + error.message() + ")" : std::string()));
    }
    return folder;
}

}  // namespace

RawWriter::RawWriter(const std::filesystem::path& folder)
    : palette_(preparedFolder(folder) / "palette.bin"),
      frames_(folder / "frames.bin"),
      texture_(folder / "texture.bin") {}

void RawWriter::begin(const ScriptedPlatform::Palette& palette, const TextureBlock& block) {
    for (const Rgb& entry : palette) {
        const uint8_t rgb[3] = {entry.red, entry.green, entry.blue};
        palette_.write(rgb, sizeof rgb);
    }
    texture_.write(block.bytes, sizeof block.bytes);
}

void RawWriter::frame(uint32_t, const uint8_t* bytes) {
    frames_.write(bytes, frameBufferSize);
}

void RawWriter::finish() {
    palette_.commit();
    texture_.commit();
    frames_.commit();
}
