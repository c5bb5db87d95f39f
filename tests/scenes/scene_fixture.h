// A scene's generated state, built the way a run builds it: sine table, then the palette and
// both planes from a fresh noise source.
#pragma once

#include <memory>

#include "engine/run_scene.h"
#include "platform/scripted/scripted_platform.h"

// Builds a scene's generated state once, in a constructor, and compares it with tables of expected
// values through GoogleTest. The sine table is filled first because fillTextureBlock takes it as
// input. expectPalette reads the colours the platform holds afterwards, while expectShading needs
// no scene and calls P::shadeTexel alone. The two plane checks return a bool and leave the
// assertion to the caller.
template <typename P>
struct GeneratedScene {
    SineTable sine;
    NoiseSource noise;
    std::unique_ptr<TextureBlock> block = std::make_unique<TextureBlock>();
    ScriptedPlatform platform;

    GeneratedScene() {
        buildSineTable(sine, P::sineArgument);
        fillTextureBlock<P>(*block, sine, noise, platform);
    }

    // A row is 256 bytes, so row 2, column 3 is offset 515. Neither index is checked.
    uint8_t floorTexel(int row, int column) const {
        return block->floorPlane()[row * 256 + column];
    }
    uint8_t ceilingTexel(int row, int column) const {
        return block->ceilingPlane()[row * 256 + column];
    }
    Rgb paletteEntry(int index) const { return platform.palette()[static_cast<size_t>(index)]; }
};

struct PaletteCase {
    int index;
    Rgb colour;
};

struct ShadeCase {
    int texel;
    int depth;
    int pixel;
};

template <typename P>
void expectPalette(const GeneratedScene<P>& scene, std::initializer_list<PaletteCase> cases) {
    for (const PaletteCase& c : cases) {
        const Rgb entry = scene.paletteEntry(c.index);
        // A mismatch does not stop the loop, so one run reports every wrong entry.
        EXPECT_EQ(entry, c.colour) << "entry " << c.index << ": " << int{entry.red} << ", "
                                   << int{entry.green} << ", " << int{entry.blue};
    }
}

template <typename P>
void expectShading(std::initializer_list<ShadeCase> cases) {
    for (const ShadeCase& c : cases) {
        // The casts wrap silently: a texel of 256 would be tested as 0.
        EXPECT_EQ(P::shadeTexel(static_cast<uint8_t>(c.texel), static_cast<int16_t>(c.depth)),
                  c.pixel)
            << "texel " << c.texel << " at depth " << c.depth;
    }
}

// Every texel of a plane within lo..hi.
inline bool planeWithin(const uint8_t* plane, int lo, int hi) {
    // 32768 is 128 rows of 256 columns; both bounds are inclusive.
    for (int i = 0; i < 32768; ++i) {
        if (plane[i] < lo || plane[i] > hi) {
            return false;
        }
    }
    return true;
}

// Columns x and x + 128 equal in every row.
inline bool repeatsEvery128Columns(const uint8_t* plane) {
    for (int row = 0; row < 128; ++row) {
        for (int column = 0; column < 128; ++column) {
            if (plane[row * 256 + column] != plane[row * 256 + column + 128]) {
                return false;
            }
        }
    }
    return true;
}
