// --gif FILE: the flight as one looping animated GIF. The palette, widened to 8 bits, is the
// global colour table (256 entries, no local tables), so the pixel indices are the frame's
// bytes. One full-screen image per pass, or per `every` passes (passes 0, K, 2K, ...), shown at
// `fps` images a second. FILE appears under its name only once it is complete.
//
// The images are compressed on worker threads, each by giflib as a GIF of its own, and their
// image blocks are copied into the flight's file in pass order between the delays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/flightcap/files/staged_file.h"
#include "tools/flightcap/flight/frame_sink.h"
#include "tools/flightcap/pictures/ordered_jobs.h"
#include "tools/flightcap/pictures/picture.h"

struct GifFileType;

// How long image `image` shows, in the GIF's centiseconds. Where 100 / fps is not whole, the
// delays alternate between its floor and ceiling so that image n starts at round(100 n / fps)
// and the flight as a whole keeps its rate.
uint16_t gifDelay(uint32_t image, uint32_t fps);

class GifWriter final : public FrameSink {
  public:
    GifWriter(const std::filesystem::path& path, uint32_t every, uint32_t fps, PixelShape shape);
    ~GifWriter() override;
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    void begin(const Palette& palette, const TextureBlock& block) override;
    void frame(uint32_t pass, const uint8_t* bytes) override;
    void finish() override;

  private:
    [[noreturn]] void fail(int errorCode) const;
    void check(int result) const;
    void writeImage(const std::vector<uint8_t>& block);

    StagedFile file_;
    GifFileType* gif_ = nullptr;
    uint32_t every_;
    uint32_t fps_;
    PixelShape shape_;
    RgbPalette palette_ = {};
    uint32_t images_ = 0;
    // Last, so that its jobs are waited for before anything they read goes.
    OrderedJobs<std::vector<uint8_t>> encoder_;
};
