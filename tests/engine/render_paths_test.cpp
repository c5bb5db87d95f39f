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
#include <utility>
#include <vector>

#include "engine/plane_renderer.h"
#include "engine/reference_renderer.h"
#include "engine/sine_table.h"
#include "scenes/checkerfly/checkerfly_scene.h"
#include "scenes/mazewalk/mazewalk_scene.h"
#include "scenes/plasmafly/plasmafly_scene.h"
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

#if FLIGHT_VECTOR_ROW_KERNELS
// Rows drawn by each vector kernel against the pixel rule applied point by point, where a
// kernel's chunks meet their edge cases: the steps at and just past the limits within which a
// chunk may take its texels from windows of the plane, columns and rows wrapping around the
// plane inside a chunk, windows starting at the last column and row they may, then rows at
// random over the same range of steps.
struct RowCase {
    const char* what;
    uint16_t texU;
    uint16_t texV;
    int16_t stepU;
    int16_t stepV;
};

constexpr RowCase rowCases[] = {
    {"the steps at the windows' limits", 0x1234, 0x2345, 256, 51},
    {"the steps at the windows' limits, backwards", 0x1234, 0x2345, -256, -51},
    {"a step across just past them", 0x1234, 0x2345, 257, 0},
    {"a step down just past them", 0x1234, 0x2345, 0, 52},
    {"no step: one texel", 0x1234, 0x2345, 0, 0},
    {"columns wrapping", 0xF000, 0x2345, 200, 10},
    {"columns wrapping backwards", 0x0800, 0x2345, -200, -10},
    {"rows wrapping past the plane's last", 0x1234, 0x7E00, 30, 40},
    {"rows wrapping backwards past the first", 0x1234, 0x0100, 30, -40},
    {"windows from the last row they may start at", 0x1234, 0x7C00, 10, 12},
    {"windows from the last column they may start at", 0xF000, 0x1000, 16, 0},
    {"texV's unused high bit set", 0x1234, 0xFE00, 5, 40},
};

using RowKernel = void (*)(const RowWalk&, uint8_t*);

template <SceneProfile P>
std::vector<std::pair<const char*, RowKernel>> vectorRowKernels() {
    std::vector<std::pair<const char*, RowKernel>> kernels;
#if FLIGHT_X86_ROW_KERNELS
    kernels.emplace_back("sse2", &drawRowSse2<P>);
    if (renderPathRuns(RenderPath::avx2)) {
        kernels.emplace_back("avx2", &drawRowAvx2<P>);
    }
#endif
#if FLIGHT_WASM_ROW_KERNELS
    kernels.emplace_back("simd128", &drawRowSimd128<P>);
#endif
    return kernels;
}

TYPED_TEST(RenderPathsTest, EveryKernelDrawsTheRuleAlongEdgeRows) {
    using P = TypeParam;
    std::vector<RowCase> rows(std::begin(rowCases), std::end(rowCases));
    std::mt19937 random(20261226);
    for (int extra = 0; extra < 2000; ++extra) {
        rows.push_back({"a random row", static_cast<uint16_t>(random()),
                        static_cast<uint16_t>(random()),
                        static_cast<int16_t>(static_cast<int>(random() % 601) - 300),
                        static_cast<int16_t>(static_cast<int>(random() % 141) - 70)});
    }
    const auto kernels = vectorRowKernels<P>();
    ASSERT_FALSE(kernels.empty());
    for (const RowCase& row : rows) {
        for (const int16_t depth : {int16_t{37}, int16_t{-1200}}) {
            const uint8_t* plane =
                depth > 0 ? this->block->floorPlane() : this->block->ceilingPlane();
            uint8_t expected[screenWidth];
            uint16_t texU = row.texU;
            uint16_t texV = row.texV;
            for (uint8_t& pixel : expected) {
                pixel = P::shadeTexel(texelAt(plane, texU, texV), depth);
                texU = static_cast<uint16_t>(texU + row.stepU);
                texV = static_cast<uint16_t>(texV + row.stepV);
            }
            const RowWalk walk{plane,
                               row.texU,
                               row.texV,
                               static_cast<uint16_t>(row.stepU),
                               static_cast<uint16_t>(row.stepV),
                               depth};
            for (const auto& [name, kernel] : kernels) {
                uint8_t drawn[screenWidth];
                for (int i = 0; i < screenWidth; ++i) {
                    drawn[i] = static_cast<uint8_t>(~expected[i]);
                }
                kernel(walk, drawn);
                for (int column = 0; column < screenWidth; ++column) {
                    ASSERT_EQ(drawn[column], expected[column])
                        << name << ", " << row.what << " (texU " << row.texU << ", texV "
                        << row.texV << ", steps " << row.stepU << ", " << row.stepV << ", depth "
                        << depth << "), column " << column;
                }
            }
        }
    }
}
#endif

// The vector form of a scene's pixel rule against the rule itself, at every depth and texel, in
// both chunk widths.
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

TEST(VectorShadeTest, PlasmaflyEqualsTheRuleAtEveryDepthAndTexel) {
    expectVectorFormMatches<PlasmaflyScene, TexelVector16>("16-byte");
    expectVectorFormMatches<PlasmaflyScene, TexelVector32>("32-byte");
}

TEST(VectorShadeTest, MazewalkEqualsTheRuleAtEveryDepthAndTexel) {
    expectVectorFormMatches<MazewalkScene, TexelVector16>("16-byte");
    expectVectorFormMatches<MazewalkScene, TexelVector32>("32-byte");
}

}  // namespace
