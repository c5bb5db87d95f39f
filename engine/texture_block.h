// The two procedural textures the renderer maps in perspective, in one contiguous 64 KiB block:
// the floor plane is the first half, the ceiling plane the second, each 128 rows of 256 texels.
// The halves are adjacent on purpose: offset 32768 from the floor plane is the ceiling's first
// texel, and the wall probe of one scene relies on that.
#pragma once

#include <cstdint>

struct TextureBlock {
    static constexpr uint32_t planeSize = 32768;

    uint8_t bytes[2 * planeSize] = {};

    uint8_t* floorPlane() { return bytes; }
    uint8_t* ceilingPlane() { return bytes + planeSize; }
    const uint8_t* floorPlane() const { return bytes; }
    const uint8_t* ceilingPlane() const { return bytes + planeSize; }
};

// The one texel fetch. The row is bits 8..14 of texV and the column the high byte of texU, so
// the mask keeps every fetch inside its plane and no bounds test is needed.
inline uint8_t texelAt(const uint8_t* plane, uint16_t texU, uint16_t texV) {
    return plane[(texV & 0x7F00u) + (texU >> 8)];
}
