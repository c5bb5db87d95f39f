#include "engine/texture_block.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/texture_fill.h"
#include "platform/scripted/scripted_platform.h"

namespace {

// Each texel's byte mixes its row and its column unevenly and tags its plane, so a fetch that
// swaps row and column, drops a bit of either, or reads the other plane finds another value.
uint8_t numbered(int plane, int row, int column) {
    return static_cast<uint8_t>(row * 16 + column * 3 + plane * 101);
}

std::unique_ptr<TextureBlock> numberedBlock() {
    auto block = std::make_unique<TextureBlock>();
    for (int plane = 0; plane < 2; ++plane) {
        for (int row = 0; row < 128; ++row) {
            for (int column = 0; column < 256; ++column) {
                const auto offset = static_cast<size_t>(plane * 32768 + row * 256 + column);
                block->bytes[offset] = numbered(plane, row, column);
            }
        }
    }
    return block;
}

TEST(TexelAt, ReadsRowFromTexVAndColumnFromTexUWithinThePlane) {
    const auto block = numberedBlock();
    struct Case {
        uint16_t texU;
        uint16_t texV;
        int row;
        int column;
    };
    const Case cases[] = {
        {0xFFFF, 0xFFFF, 127, 255},  // the plane's last texel
        {0x0000, 0x8000, 0, 0},      // bit 15 of texV is ignored
        {0x0000, 0x7FFF, 127, 0},    // and its fraction byte
        {0x00FF, 0x0000, 0, 0},      // the fraction of texU is ignored
        {0x0100, 0x0000, 0, 1},       {0x0000, 0x0100, 1, 0},
        {0x12AB, 0x34CD, 0x34, 0x12}, {0xC3FF, 0xB5FF, 0x35, 0xC3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texelAt(block->floorPlane(), c.texU, c.texV), numbered(0, c.row, c.column))
            << std::hex << c.texU << " " << c.texV;
        EXPECT_EQ(texelAt(block->ceilingPlane(), c.texU, c.texV), numbered(1, c.row, c.column))
            << std::hex << c.texU << " " << c.texV;
    }
}

TEST(TextureBlock, PlanesAreAdjacentHalves) {
    TextureBlock block;
    EXPECT_EQ(block.floorPlane() + 32768, block.ceilingPlane());
    EXPECT_EQ(block.ceilingPlane() + 32768, block.bytes + sizeof block.bytes);
}

// A profile whose rules record the order in which they are called and return values outside
// 0..255, to see the fill order and the low-8-bit store.
struct OrderProbe {
    static inline int calls = 0;
    static inline const ScriptedPlatform* platform = nullptr;
    // Entry x holds its colour from the start of column x on, and no later entry is programmed
    // yet: the palette is programmed with the fill, not before or after it.
    static void expectPaletteUpTo(uint8_t x) {
        ASSERT_FALSE(platform->calls().empty()) << "column " << int{x};
        EXPECT_EQ(platform->calls().back().index, x);
        const Rgb expected = paletteEntry(x, SineTable{});
        EXPECT_EQ(platform->palette()[x], expected) << "column " << int{x};
    }
    static double sineArgument(int) { return 0; }
    static Rgb paletteEntry(uint8_t x, const SineTable&) {
        return {static_cast<uint8_t>(x & 63), static_cast<uint8_t>(x >> 2), 7};
    }
    static int32_t floorTexel(uint8_t x, uint8_t y, const SineTable&, NoiseSource& noise) {
        randomBelow(noise, 1);
        expectPaletteUpTo(x);
        // Draw k must land in column k div 128, row k mod 128.
        EXPECT_EQ(calls, (x * 128 + y) * 2) << "floor " << int{x} << "," << int{y};
        ++calls;
        return x == 0 && y == 0 ? -1 : 256 + x;
    }
    static int32_t ceilingTexel(uint8_t x, uint8_t y, const SineTable&, NoiseSource&) {
        EXPECT_EQ(calls, (x * 128 + y) * 2 + 1) << "ceiling " << int{x} << "," << int{y};
        ++calls;
        return y - 512;
    }
    static int16_t rowScale(int16_t, bool, uint16_t, const SineTable&) { return 0; }
    static uint8_t shadeTexel(uint8_t texel, int16_t) { return texel; }
    static constexpr uint16_t startHeading = 0;
    static constexpr int16_t startHorizon = 0;
    static constexpr int16_t startSpeed = 0;
    static constexpr bool restoreTextMode = true;
};

TEST(FillTextureBlock, ColumnMajorFloorBeforeCeilingLowEightBits) {
    auto block = std::make_unique<TextureBlock>();
    SineTable sine;
    NoiseSource noise;
    ScriptedPlatform platform;
    OrderProbe::calls = 0;
    OrderProbe::platform = &platform;
    fillTextureBlock<OrderProbe>(*block, sine, noise, platform);
    EXPECT_EQ(OrderProbe::calls, 2 * 32768);
    EXPECT_EQ(block->floorPlane()[0], 255);              // -1 stored as its low byte
    EXPECT_EQ(block->floorPlane()[5 * 256 + 3], 3);      // 256 + 3
    EXPECT_EQ(block->ceilingPlane()[9 * 256 + 200], 9);  // 9 - 512

    // Entry x is programmed before the first texel of column x, and every entry in the end.
    int dacWrites = 0;
    for (const Call& call : platform.calls()) {
        ASSERT_EQ(call.kind, CallKind::setDacEntry);
        EXPECT_EQ(call.index, dacWrites);
        ++dacWrites;
    }
    EXPECT_EQ(dacWrites, 256);
    for (int x = 0; x < 256; ++x) {
        const Rgb expected = OrderProbe::paletteEntry(static_cast<uint8_t>(x), sine);
        EXPECT_EQ(platform.palette()[static_cast<size_t>(x)],
                  (Rgb{expected.red, expected.green, expected.blue}))
            << x;
    }
}

}  // namespace
