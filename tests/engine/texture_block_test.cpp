#include "engine/texture_block.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/texture_fill.h"
#include "platform/scripted/scripted_platform.h"

namespace {

// Each texel's byte holds its own plane offset's low byte plus a plane tag, so a fetch shows
// exactly where it read.
std::unique_ptr<TextureBlock> numberedBlock() {
    auto block = std::make_unique<TextureBlock>();
    for (uint32_t i = 0; i < sizeof block->bytes; ++i) {
        block->bytes[i] = static_cast<uint8_t>(i ^ (i >> 8));
    }
    return block;
}

TEST(TexelAt, MasksCoordinatesIntoThePlane) {
    const auto block = numberedBlock();
    struct Case {
        uint16_t texU;
        uint16_t texV;
        uint32_t offset;
    };
    const Case cases[] = {
        {0xFFFF, 0xFFFF, 32767},      // row 127, column 255: the plane's last texel
        {0x0000, 0x8000, 0},          // bit 15 of texV is ignored: row 0
        {0x0000, 0x7FFF, 127 * 256},  // row 127
        {0x00FF, 0x0000, 0},          // the fraction of texU is ignored: column 0
        {0x0100, 0x0000, 1},          // column 1
        {0x12AB, 0x34CD, 0x3400 + 0x12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(texelAt(block->floorPlane(), c.texU, c.texV), block->bytes[c.offset])
            << std::hex << c.texU << " " << c.texV;
        EXPECT_EQ(texelAt(block->ceilingPlane(), c.texU, c.texV),
                  block->bytes[TextureBlock::planeSize + c.offset])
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
    static double sineArgument(int) { return 0; }
    static Rgb paletteEntry(uint8_t x, const SineTable&) {
        return {static_cast<uint8_t>(x & 63), static_cast<uint8_t>(x >> 2), 7};
    }
    static int32_t floorTexel(uint8_t x, uint8_t y, const SineTable&, NoiseSource& noise) {
        randomBelow(noise, 1);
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
