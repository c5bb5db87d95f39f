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

// Where in its plane the texel at a texture point lies: the row is bits 8..14 of texV and the
// column the high byte of texU, so the mask keeps every offset inside the plane and no bounds
// test is needed. For one point (uint16_t) or, lane by lane, a vector of them (the kernels' word
// vectors); the result is written in place, so that a 32-byte vector never crosses a call
// boundary of code built without AVX.
template <typename Words>
constexpr void findTexelOffset(const Words& texU, const Words& texV, Words& offset) {
    offset = static_cast<Words>((texV & 0x7F00) | (texU >> 8));
}

constexpr uint16_t texelOffset(uint16_t texU, uint16_t texV) {
    uint16_t offset = 0;
    findTexelOffset(texU, texV, offset);
    return offset;
}

// The one texel fetch.
inline uint8_t texelAt(const uint8_t* plane, uint16_t texU, uint16_t texV) {
    return plane[texelOffset(texU, texV)];
}
