// --hash: one line per pass on standard output, "frame K SHA256", the lowercase hex SHA-256 of
// that pass's 64000 frame bytes, so long flights can be compared without storing them.
#pragma once

#include <cstdio>
#include <string>

#include "tools/flightcap/flight/frame_sink.h"

std::string frameHash(const uint8_t* bytes);

class HashPrinter final : public FrameSink {
  public:
    explicit HashPrinter(std::FILE* out) : out_(out) {}
    void begin(const Palette&, const TextureBlock&) override {}
    void frame(uint32_t pass, const uint8_t* bytes) override;
    void finish() override;

  private:
    std::FILE* out_;
};
