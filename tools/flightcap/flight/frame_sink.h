// Where a recorded flight goes. A sink is opened before the run (so a folder that cannot be
// written is reported before any work), sees the palette and texture block once the scene has
// generated them, then every frame in pass order, and is finished only when the run has ended.
#pragma once

#include <cstdint>

#include "engine/texture_block.h"
#include "platform/platform.h"

class FrameSink {
  public:
    virtual ~FrameSink() = default;
    virtual void begin(const Palette& palette, const TextureBlock& block) = 0;
    virtual void frame(uint32_t pass, const uint8_t* bytes) = 0;
    // Makes the output complete. Before this, nothing it wrote stands under its final name.
    virtual void finish() = 0;
};
