// The texels of 16 or 32 consecutive pixels of one row as one value, for a scene whose pixel rule
// can shade a whole chunk at once. GNU vector types rather than a processor's own: a scene states
// its rule once, every compiler of ours lowers it to what its target has, and a build without
// vector units never instantiates it.
#pragma once

#include <cstdint>

using TexelVector16 = uint8_t __attribute__((vector_size(16)));
using TexelVector32 = uint8_t __attribute__((vector_size(32)));

// The 16 texels of a TexelVector16 as two 64-bit words of eight, low pixel first.
using Word64Vector2 = uint64_t __attribute__((vector_size(16)));

// 16-bit words of 8 or 16 consecutive pixels: their texture points and texel offsets.
using WordVector8 = uint16_t __attribute__((vector_size(16)));
using WordVector16 = uint16_t __attribute__((vector_size(32)));

// 32-bit words of 4 consecutive pixels: their texels' addresses, where an address is 32 bits.
using AddressVector4 = uint32_t __attribute__((vector_size(16)));
