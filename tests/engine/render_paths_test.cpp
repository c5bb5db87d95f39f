// Every render path this processor runs, and the frame as runScene draws it, against the plain
// reference renderer: over every heading, wrapped horizons and depths, extreme positions and
// frame counts, in all three scenes. The texture block is random, so every texel value appears
// in both planes and each scene's pixel rule meets its whole domain. A fourth profile, the test's
// own, has a pixel rule of texel and depth and no chunk form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/plane_renderer.h"
#include "engine/reference_renderer.h"
#include "engine/sine_table.h"
#include "scenes/checkerfly/checkerfly_scene.h"
#include "scenes/mazewalk/mazewalk_scene.h"
#include "scenes/program_list.h"
#include "tests/engine/drawing_profile.h"

namespace {

// A pixel rule of texel and depth with no chunk form, over checkerfly's perspective: every lane
// of a kernel must be shaded with its own pixel's texel and its row's depth.
struct DepthXorProfile : DrawingProfile {
    static int16_t rowScale(int16_t depth, bool ceilingRow, uint16_t frame, const SineTable& sine) {
        return CheckerflyScene::rowScale(depth, ceilingRow, frame, sine);
    }
    static uint8_t shadeTexel(uint8_t texel, int16_t depth) {
        return static_cast<uint8_t>(texel ^ static_cast<uint8_t>(depth));
    }
};
static_assert(SceneProfile<DepthXorProfile> && !HasShadeTexels<DepthXorProfile>);

// Horizons at which the row setup changes its kind: all ceiling, the horizon row, all floor,
// depths that wrap past 32767, the ceiling depth that wraps to 32767, mazewalk's divisor 0.
constexpr int16_t edgeHorizons[] = {-32768, -32767, -32766, -32600, -251,  -200, -199,  -198,
                                    -51,    -50,    -1,     0,      1,     2,    15000, 32567,
                                    32568,  32569,  32600,  32700,  32766, 32767};
constexpr uint16_t edgeWords[] = {0, 1, 0x00FF, 0x0100, 0x7FFF, 0x8000, 0x8001, 0xFF00, 0xFFFF};

// One camera for each heading, its high byte random (only the low byte may matter); the other
// fields drawn in turn from the edges, the whole 16-bit range and the usual flying range.
std::vector<Camera> testCameras(uint32_t seed) {
    std::mt19937 random(seed);
    const auto word = [&] { return static_cast<uint16_t>(random()); };
    const auto edgeWord = [&] { return edgeWords[random() % std::size(edgeWords)]; };
    std::vector<Camera> cameras;
    for (int heading = 0; heading < 256; ++heading) {
        Camera camera;
        camera.heading = static_cast<uint16_t>(heading | (word() & 0xFF00));
        switch (heading % 3) {
            case 0:
                camera.horizon = edgeHorizons[random() % std::size(edgeHorizons)];
                break;
            case 1:
                camera.horizon = static_cast<int16_t>(word());
                break;
            default:
                camera.horizon = static_cast<int16_t>(static_cast<int>(random() % 600) - 300);
                break;
        }
        const bool edges = heading % 4 == 0;
        camera.posX = edges ? edgeWord() : word();
        camera.posY = edges ? edgeWord() : word();
        camera.frame = edges ? edgeWord() : word();
        camera.speed = static_cast<int16_t>(word());  // not read by the renderer
        cameras.push_back(camera);
    }
    return cameras;
}

std::string describe(const Camera& camera) {
    return "heading " + std::to_string(camera.heading) + ", horizon " +
           std::to_string(camera.horizon) + ", posX " + std::to_string(camera.posX) + ", posY " +
           std::to_string(camera.posY) + ", frame " + std::to_string(camera.frame);
}

// A frame buffer with guard bands on both sides, to see that a renderer writes all 64000 bytes
// and nothing beyond them.
struct GuardedFrame {
    static constexpr int guard = 64;
    static constexpr uint8_t guardByte = 0xA5;
    alignas(64) uint8_t bytes[guard + frameBufferSize + guard];

    uint8_t* frame() { return bytes + guard; }
    bool guardsIntact() const {
        for (int i = 0; i < guard; ++i) {
            if (bytes[i] != guardByte || bytes[guard + frameBufferSize + i] != guardByte) {
                return false;
            }
        }
        return true;
    }
};

template <typename P>
class RenderPathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        buildSineTable(sine, P::sineArgument);
        std::mt19937 random(20261222);
        for (uint8_t& texel : block->bytes) {
            texel = static_cast<uint8_t>(random());
        }
    }

    SineTable sine;
    std::unique_ptr<TextureBlock> block = std::make_unique<TextureBlock>();
};

// Every program's scene, and the rule without a chunk form.
using Scenes = ProgramScenes<::testing::Types, DepthXorProfile>;

class SceneNames {
  public:
    template <typename P>
    static std::string GetName(int) {
        std::string name = "depthXor";
        forEachProgram([&]<SceneProfile Scene>(const ProgramInfo& program) {
            if constexpr (std::is_same_v<Scene, P>) {
                name = program.name;
            }
            return true;
        });
        return name;
    }
};

TYPED_TEST_SUITE(RenderPathsTest, Scenes, SceneNames);

TYPED_TEST(RenderPathsTest, EveryPathDrawsTheReferenceFrame) {
    using P = TypeParam;
    ASSERT_TRUE(renderPathRuns(RenderPath::scalar));
    ASSERT_TRUE(renderPathRuns(widestRenderPath()));
#if defined(__wasm_simd128__)
    ASSERT_EQ(widestRenderPath(), RenderPath::simd128);  // the page's SIMD module draws with it
#endif
    // The paths this processor runs, and the shipped choice (no path named) last.
    std::vector<RenderPath> paths;
    std::vector<const char*> names;
    for (const RenderPath path : allRenderPaths) {
        if (renderPathRuns(path)) {
            paths.push_back(path);
            names.push_back(renderPathName(path));
        }
    }
    names.push_back("shipped");

    auto expected = std::make_unique<uint8_t[]>(frameBufferSize);
    auto drawn = std::make_unique<GuardedFrame>();
    for (const Camera& camera : testCameras(7919)) {
        const HeadingPair reference =
            renderReferenceFrame<P>(camera, this->sine, *this->block, expected.get());
        for (size_t which = 0; which < names.size(); ++which) {
            // Every byte starts different from its expected value, so a byte never written
            // shows as wrong.
            std::memset(drawn->bytes, GuardedFrame::guardByte, sizeof drawn->bytes);
            for (int i = 0; i < frameBufferSize; ++i) {
                drawn->frame()[i] = static_cast<uint8_t>(~expected[static_cast<size_t>(i)]);
            }
            const bool shipped = which + 1 == names.size();
            const HeadingPair heading =
                shipped ? renderFrame<P>(camera, this->sine, *this->block, drawn->frame())
                        : renderFrame<P>(camera, this->sine, *this->block, drawn->frame(),
                                         paths[which]);
            ASSERT_TRUE(drawn->guardsIntact()) << names[which] << " at " << describe(camera);
            ASSERT_EQ(heading.headingSin, reference.headingSin);
            ASSERT_EQ(heading.headingCos, reference.headingCos);
            if (std::memcmp(drawn->frame(), expected.get(), frameBufferSize) != 0) {
                int pixel = 0;
                while (drawn->frame()[pixel] == expected[static_cast<size_t>(pixel)]) {
                    ++pixel;
                }
                FAIL() << names[which] << " path at " << describe(camera) << ": row "
                       << pixel / screenWidth << ", column " << pixel % screenWidth << " is "
                       << int{drawn->frame()[pixel]} << ", not "
                       << int{expected[static_cast<size_t>(pixel)]};
            }
        }
    }
}

// The vector form of a scene's pixel rule against the rule itself, at every depth and texel, in
// both chunk widths. plasmafly has none: its kernels shade pixel by pixel.
template <typename P, typename Chunk>
void expectVectorFormMatches(const char* width) {
    constexpr int lanes = static_cast<int>(sizeof(Chunk));
    for (int depth = -32768; depth <= 32767; ++depth) {
        const auto rowDepth = static_cast<int16_t>(depth);
        for (int first = 0; first < 256; first += lanes) {
            Chunk chunk;
            for (int lane = 0; lane < lanes; ++lane) {
                chunk[lane] = static_cast<uint8_t>(first + lane);
            }
            P::shadeTexels(chunk, rowDepth);
            for (int lane = 0; lane < lanes; ++lane) {
                const auto texel = static_cast<uint8_t>(first + lane);
                if (chunk[lane] != P::shadeTexel(texel, rowDepth)) {
                    FAIL() << width << " chunk at depth " << depth << ", texel " << int{texel}
                           << ": " << int{chunk[lane]} << ", the rule "
                           << int{P::shadeTexel(texel, rowDepth)};
                }
            }
        }
    }
}

TEST(VectorShadeTest, CheckerflyEqualsTheRuleAtEveryDepthAndTexel) {
    expectVectorFormMatches<CheckerflyScene, TexelVector16>("16-byte");
    expectVectorFormMatches<CheckerflyScene, TexelVector32>("32-byte");
}

TEST(VectorShadeTest, MazewalkEqualsTheRuleAtEveryDepthAndTexel) {
    expectVectorFormMatches<MazewalkScene, TexelVector16>("16-byte");
    expectVectorFormMatches<MazewalkScene, TexelVector32>("32-byte");
}

}  // namespace
