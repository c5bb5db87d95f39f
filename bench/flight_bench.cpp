// The renderer and start-up benchmarks. Per scene and camera: the frame on every render path
// this processor runs, the frame as runScene draws it (the widest path), the plain reference
// renderer and the floor (the row setup, computed offsets, byte loads and 32-byte stores, no pixel
// rule; on AVX2 processors), the one reference the ratios are taken to.
// Per scene: the sine table and the texture fill. scripts/bench.sh runs them with repetitions and
// prints the table of medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_cameras.h"
#include "bench/texel_floor.h"
#include "bench/texel_offsets.h"
#include "engine/plane_renderer.h"
#include "engine/reference_renderer.h"
#include "engine/sine_table.h"
#include "engine/texture_fill.h"
#include "platform/scripted/scripted_platform.h"
#include "scenes/program_list.h"

namespace {

// What a scene's frames are drawn from, built once as runScene builds it.
struct SceneWorld {
    SineTable sine;
    TextureBlock block;
};

template <SceneProfile P>
std::shared_ptr<const SceneWorld> buildWorld() {
    auto world = std::make_shared<SceneWorld>();
    NoiseSource noise;
    ScriptedPlatform platform(std::vector<InputStep>{}, false);
    buildSineTable(world->sine, P::sineArgument);
    fillTextureBlock<P>(world->block, world->sine, noise, platform);
    return world;
}

struct alignas(64) Frame {
    uint8_t bytes[frameBufferSize];
};

// Every path must draw the frame the recorded offsets describe before its time means anything.
template <SceneProfile P>
bool pathDrawsTheBoundFrame(const SceneWorld& world, const Camera& camera,
                            const std::vector<uint16_t>& offsets, RenderPath path) {
    auto drawn = std::make_unique<Frame>();
    auto expected = std::make_unique<Frame>();
    renderFrame<P>(camera, world.sine, world.block, drawn->bytes, path);
    for (int pixel = 0; pixel < frameBufferSize; ++pixel) {
        expected->bytes[pixel] =
            P::shadeTexel(world.block.bytes[offsets[static_cast<size_t>(pixel)]],
                          rowDepth(camera, pixel / screenWidth).depth);
    }
    return std::memcmp(drawn->bytes, expected->bytes, frameBufferSize) == 0;
}

// The floor must fetch exactly the texels the recorded offsets name, unshaded.
template <SceneProfile P>
bool floorDrawsTheBoundTexels(const SceneWorld& world, const Camera& camera,
                              const std::vector<uint16_t>& offsets) {
#if FLIGHT_X86_ROW_KERNELS
    auto drawn = std::make_unique<Frame>();
    drawFloorFrame<P>(camera, world.sine, world.block, drawn->bytes);
    for (int pixel = 0; pixel < frameBufferSize; ++pixel) {
        if (drawn->bytes[pixel] != world.block.bytes[offsets[static_cast<size_t>(pixel)]]) {
            return false;
        }
    }
#endif
    return true;
}

// Times one frame-drawing operation, `draw(frameBytes)`, into a frame of its own.
template <typename Draw>
void registerFrameBenchmark(const std::string& name, Draw draw) {
    benchmark::RegisterBenchmark(name.c_str(), [draw](benchmark::State& state) {
        auto frame = std::make_unique<Frame>();
        for (auto _ : state) {
            draw(frame->bytes);
            benchmark::DoNotOptimize(frame->bytes);
            benchmark::ClobberMemory();
        }
    });
}

// Every render path, the shipped one and the reference at each bench camera, each checked first
// to draw the frame the reference draws; false where one does not.
template <SceneProfile P>
bool registerRenderBenchmarks(const std::shared_ptr<const SceneWorld>& world, const char* scene) {
    const std::string prefix = std::string("render/") + scene + "/";
    for (const BenchCamera& bench : benchCameras<P>()) {
        const Camera camera = bench.camera;
        const auto offsets = std::make_shared<const std::vector<uint16_t>>(
            recordTexelOffsets<P>(camera, world->sine));
        const std::string name = prefix + bench.name + "/";
        for (const RenderPath path : allRenderPaths) {
            if (!renderPathRuns(path)) {
                continue;
            }
            if (!pathDrawsTheBoundFrame<P>(*world, camera, *offsets, path)) {
                std::fprintf(stderr, "flight_bench: %s path draws a wrong frame of %s at %s\n",
                             renderPathName(path), scene, bench.name);
                return false;
            }
            registerFrameBenchmark(name + renderPathName(path),
                                   [world, camera, path](uint8_t* out) {
                                       renderFrame<P>(camera, world->sine, world->block, out, path);
                                   });
        }
        registerFrameBenchmark(name + "shipped", [world, camera](uint8_t* out) {
            renderFrame<P>(camera, world->sine, world->block, out);
        });
        registerFrameBenchmark(name + "reference", [world, camera](uint8_t* out) {
            renderReferenceFrame<P>(camera, world->sine, world->block, out);
        });
#if FLIGHT_X86_ROW_KERNELS
        if (renderPathRuns(RenderPath::avx2)) {
            if (!floorDrawsTheBoundTexels<P>(*world, camera, *offsets)) {
                std::fprintf(stderr, "flight_bench: the floor fetches wrong texels of %s at %s\n",
                             scene, bench.name);
                return false;
            }
            registerFrameBenchmark(name + "floor", [world, camera](uint8_t* out) {
                drawFloorFrame<P>(camera, world->sine, world->block, out);
            });
        }
#endif
    }
    return true;
}

// The two steps of start-up that take time: the sine table and the texture fill.
template <SceneProfile P>
void registerStartUpBenchmarks(const std::shared_ptr<const SceneWorld>& world, const char* scene) {
    const std::string startUp = std::string("startup/") + scene + "/";
    benchmark::RegisterBenchmark((startUp + "sineTable").c_str(), [](benchmark::State& state) {
        SineTable sine;
        for (auto _ : state) {
            buildSineTable(sine, P::sineArgument);
            benchmark::DoNotOptimize(sine.entries);
            benchmark::ClobberMemory();
        }
    });
    benchmark::RegisterBenchmark((startUp + "textureFill").c_str(),
                                 [world](benchmark::State& state) {
                                     auto block = std::make_unique<TextureBlock>();
                                     ScriptedPlatform platform(std::vector<InputStep>{}, false);
                                     for (auto _ : state) {
                                         NoiseSource noise;
                                         fillTextureBlock<P>(*block, world->sine, noise, platform);
                                         benchmark::DoNotOptimize(block->bytes);
                                         benchmark::ClobberMemory();
                                     }
                                 });
}

template <SceneProfile P>
bool registerScene(const char* scene) {
    const auto world = buildWorld<P>();
    if (!registerRenderBenchmarks<P>(world, scene)) {
        return false;
    }
    registerStartUpBenchmarks<P>(world, scene);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!forEachProgram([]<SceneProfile Scene>(const ProgramInfo& program) {
            return registerScene<Scene>(program.name);
        })) {
        return 1;
    }
    benchmark::AddCustomContext("render_path", renderPathName(widestRenderPath()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
