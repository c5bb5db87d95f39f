/*
 * Copies each wanted frame on the calling thread and leaves the encoding to jobs that each write
 * one staged file. begin has to come before frame, because a job takes its own copy of the palette
 * as it stands when submitted. A job's failure surfaces later, from a following frame or from
 * finish, when its turn comes.
 */
#include "tools/flightcap/pictures/png_writer.h"

#include <cstdio>

#include "platform/desktop/indexed_png.h"
#include "tools/flightcap/files/output_folder.h"
#include "tools/flightcap/files/staged_file.h"
#include "tools/flightcap/messages/failed_call.h"
#include "tools/flightcap/messages/usage_error.h"

namespace {

void writePng(const std::filesystem::path& path, const std::vector<uint8_t>& frame,
              PixelShape shape, const RgbPalette& palette) {
    std::vector<uint8_t> picture;
    indexedPicture(frame.data(), shape, picture);
    StagedFile file(path);

    if (const char* failure = writeIndexedPng(file.stream(), picture.data(), shape.width(),
                                              shape.height(), palette)) {
        // The stream's own error code says why the write failed, so it is preferred to the
        // encoder's message.
        const int code = file.writeError();
        throw RunFailure(code != 0 ? failedCall("write", path, code)
                                   : failedCall("write", path, failure));
    }
    file.commit();
}

}  // namespace

std::string pictureName(uint32_t pass) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05u.png", pass);
    return name;
}

// The jobs' bool carries no information, so the consumer ignores it. A shot list, when given,
// needs at least one range, as the probe takes its name from the first.
PngWriter::PngWriter(const std::filesystem::path& folder, std::optional<ShotList> shots,
                     PixelShape shape)
    : folder_(preparedFolder(folder)),
      shots_(std::move(shots)),
      shape_(shape),
      writer_([](bool) {}) {
    // The first file is opened and dropped at once, so a folder that takes no files is
    // reported before the flight rather than by the first picture.
    const StagedFile probe(folder_ / pictureName(shots_ ? shots_->ranges().front().first : 0));
}

void PngWriter::begin(const Palette& palette, const TextureBlock&) {
    palette_ = widenPalette(palette);
}

void PngWriter::frame(uint32_t pass, const uint8_t* bytes) {
    if (shots_ && !shots_->contains(pass)) {
        return;
    }
    // The job may run after this call returns, so it owns a copy of the pixels and of everything
    // else it uses.
    writer_.submit([path = folder_ / pictureName(pass),
                    frame = std::vector<uint8_t>(bytes, bytes + frameBufferSize), shape = shape_,
                    palette = palette_] {
        writePng(path, frame, shape, palette);
        return true;
    });
}
