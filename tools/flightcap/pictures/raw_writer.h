// --raw DIR: palette.bin (768 bytes, the 6-bit components as programmed, entry by entry),
// frames.bin (64000 bytes a pass, in pass order) and texture.bin (the 65536-byte block). The
// three appear together or not at all, and with runs into one folder at once, all three from one
// run: they are put in place under a lock of the folder.
#pragma once

#include <filesystem>
#include <memory>

#include "tools/flightcap/files/staged_file.h"
#include "tools/flightcap/flight/frame_sink.h"

class RawWriter final : public FrameSink {
  public:
    explicit RawWriter(const std::filesystem::path& folder);
    void begin(const Palette& palette, const TextureBlock& block) override;
    void frame(uint32_t pass, const uint8_t* bytes) override;
    void finish() override;

  private:
    std::filesystem::path folder_;
    StagedFile palette_;
    StagedFile frames_;
    StagedFile texture_;
};
