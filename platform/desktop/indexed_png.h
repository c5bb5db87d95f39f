// A frame as an indexed PNG: colour type 3, bit depth 8, a PLTE of all 256 palette entries
// widened to 8 bits, so the pixel indices are the frame's bytes. The flight recorder's --png and
// the programs' screenshots write it alike, so the same frame gives the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"

// The palette as the PNG keeps it: red, green, blue of each entry, widened (widenComponent).
using PngPalette = std::array<uint8_t, 3 * 256>;
PngPalette pngPalette(const Palette& palette);

// Writes width x height pixels, row after row, to the stream. Nothing on success, else libpng's
// reason (the stream's own error, errno, is the caller's to read).
const char* writeIndexedPng(std::FILE* stream, const uint8_t* pixels, int width, int height,
                            const PngPalette& palette);
