// --png DIR: one indexed PNG a pass (or a pass of --shots LIST), DIR/frame-00000.png and on:
// colour type 3, bit depth 8, a PLTE of all 256 palette entries widened to 8 bits, so the pixel
// indices are the frame's bytes. Each file appears under its name only once it is complete.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/flightcap/frame_sink.h"
#include "tools/flightcap/picture.h"
#include "tools/flightcap/shot_list.h"

// "frame-00042.png": five digits at least, more for passes from 100000 on.
std::string pictureName(uint32_t pass);

class PngWriter final : public FrameSink {
  public:
    // No shots: every pass.
    PngWriter(const std::filesystem::path& folder, std::optional<ShotList> shots, PixelShape shape);
    void begin(const ScriptedPlatform::Palette& palette, const TextureBlock& block) override;
    void frame(uint32_t pass, const uint8_t* bytes) override;
    void finish() override {}

  private:
    std::filesystem::path folder_;
    std::optional<ShotList> shots_;
    PixelShape shape_;
    RgbPalette palette_ = {};
    std::vector<uint8_t> picture_;
};
