/*
 * Writes the palette, the texture block and the frames unconverted to three staged files, which
 * finish commits as one group.
 */
#include "tools/flightcap/pictures/raw_writer.h"

#include "tools/flightcap/files/folder_lock.h"
#include "tools/flightcap/files/output_folder.h"

RawWriter::RawWriter(const std::filesystem::path& folder)
    : folder_(preparedFolder(folder)),
      palette_(folder / "palette.bin"),
      frames_(folder / "frames.bin"),
      texture_(folder / "texture.bin") {}

void RawWriter::begin(const Palette& palette, const TextureBlock& block) {
    for (const Rgb& entry : palette) {
        // Copied out component by component, so the file holds red, green, blue with no dependence
        // on how Rgb is laid out.
        const uint8_t rgb[3] = {entry.red, entry.green, entry.blue};
        palette_.write(rgb, sizeof rgb);
    }
    texture_.write(block.bytes, sizeof block.bytes);
}

void RawWriter::frame(uint32_t, const uint8_t* bytes) {
    frames_.write(bytes, frameBufferSize);
}

void RawWriter::finish() {
    const FolderLock lock(folder_);
    commitTogether({&palette_, &texture_, &frames_});
}
