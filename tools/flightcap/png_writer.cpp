#include "tools/flightcap/png_writer.h"

#include <png.h>

#include <cstdio>

#include "tools/flightcap/output_folder.h"
#include "tools/flightcap/staged_file.h"
#include "tools/flightcap/usage_error.h"

std::string pictureName(uint32_t pass) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05u.png", pass);
    return name;
}

PngWriter::PngWriter(const std::filesystem::path& folder, std::optional<ShotList> shots,
                     PixelShape shape)
    : folder_(preparedFolder(folder)), shots_(std::move(shots)), shape_(shape) {}

void PngWriter::begin(const ScriptedPlatform::Palette& palette, const TextureBlock&) {
    palette_ = widenPalette(palette);
}

void PngWriter::frame(uint32_t pass, const uint8_t* bytes) {
    if (shots_ && !shots_->contains(pass)) {
        return;
    }
    scaleFrame(bytes, shape_, picture_);
    StagedFile file(folder_ / pictureName(pass));

    // libpng's simplified writer keeps its error handling (setjmp) to itself and reports
    // through the return value. With 256 colour-map entries it writes colour type 3 at bit depth
    // 8 and the colour map as the PLTE, unchanged.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(shape_.width());
    image.height = static_cast<png_uint_32>(shape_.height());
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    if (png_image_write_to_stdio(&image, file.stream(), 0, picture_.data(), shape_.width(),
                                 palette_.data()) == 0) {
        throw UsageError(file.path().string() + ": write failed (" + image.message + ")");
    }
    file.commit();
}
