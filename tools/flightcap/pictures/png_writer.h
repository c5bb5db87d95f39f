// --png DIR: one indexed PNG a pass (or a pass of --shots LIST), DIR/frame-00000.png and on:
// colour type 3, bit depth 8, a PLTE of all 256 palette entries widened to 8 bits, so the pixel
// indices are the frame's bytes. Each file appears under its name only once it is complete.
// The files are compressed and written on worker threads, a few passes behind the flight.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/flightcap/flight/frame_sink.h"
#include "tools/flightcap/input/shot_list.h"
#include "tools/flightcap/pictures/ordered_jobs.h"
#include "tools/flightcap/pictures/picture.h"

// "frame-00042.png": five digits at least, more for passes from 100000 on.
std::string pictureName(uint32_t pass);

class PngWriter final : public FrameSink {
  public:
    // No shots: every pass.
    PngWriter(const std::filesystem::path& folder, std::optional<ShotList> shots, PixelShape shape);
    void begin(const Palette& palette, const TextureBlock& block) override;
    void frame(uint32_t pass, const uint8_t* bytes) override;
    void finish() override { writer_.drain(); }

  private:
    std::filesystem::path folder_;
    std::optional<ShotList> shots_;
    PixelShape shape_;
    RgbPalette palette_ = {};
    // Last, so that its jobs are waited for before anything they read goes.
    OrderedJobs<bool> writer_;
};
