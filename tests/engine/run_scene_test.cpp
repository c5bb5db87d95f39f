#include "engine/run_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/scripted/scripted_platform.h"
#include "scenes/checkerfly/checkerfly_scene.h"
#include "scenes/mazewalk/mazewalk_scene.h"
#include "scenes/plasmafly/plasmafly_scene.h"

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

struct SceneRun {
    std::unique_ptr<SceneState> state = std::make_unique<SceneState>();
    std::unique_ptr<ScriptedPlatform> platform;
    Frames frames;
    int status = -1;
};

template <typename P>
SceneRun runWith(std::vector<InputStep> steps, bool keepFrames = true) {
    SceneRun run;
    run.platform = std::make_unique<ScriptedPlatform>(std::move(steps));
    if (keepFrames) {
        run.platform->onFrame([&run](uint32_t, const uint8_t* frame) {
            run.frames.emplace_back(frame, frame + frameBufferSize);
        });
    }
    run.status = runScene<P>(*run.platform, *run.state);
    return run;
}

std::vector<CallKind> kindsOf(const std::vector<Call>& calls) {
    std::vector<CallKind> kinds;
    for (const Call& call : calls) {
        if (call.kind != CallKind::setDacEntry) {
            kinds.push_back(call.kind);
        }
    }
    return kinds;
}

template <typename P>
void expectEscHeldFromTheStart(bool restoresText) {
    const SceneRun run = runWith<P>({{0, 0, 0, 1}});
    std::vector<CallKind> expected = {CallKind::setGraphicsMode, CallKind::presentFrame,
                                      CallKind::readMouseMotion, CallKind::readMouseButtons,
                                      CallKind::readScanCode};
    if (restoresText) {
        expected.push_back(CallKind::setTextMode);
    }
    expected.push_back(CallKind::exitProgram);
    EXPECT_EQ(kindsOf(run.platform->calls()), expected);
    // All 256 palette entries are programmed between the mode switch and the first frame.
    const std::vector<Call>& calls = run.platform->calls();
    ASSERT_GE(calls.size(), 257u);
    for (size_t i = 1; i <= 256; ++i) {
        EXPECT_EQ(calls[i].kind, CallKind::setDacEntry) << i;
    }
    EXPECT_EQ(run.frames.size(), 1u);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.platform->exitStatus(), 0);
    EXPECT_EQ(run.platform->mode(), restoresText ? DisplayMode::text : DisplayMode::graphics);
    EXPECT_EQ(run.state->camera.frame, 1);
}

TEST(RunScene, EscHeldFromTheStartDrawsOneFrameSteersOnceAndEnds) {
    expectEscHeldFromTheStart<CheckerflyScene>(true);
    expectEscHeldFromTheStart<PlasmaflyScene>(true);
    expectEscHeldFromTheStart<MazewalkScene>(false);
}

TEST(RunScene, OnlyAnEscPressCodeAtTheSampleEndsTheLoop) {
    // A tap released before the sample (129), other keys, their releases and buttons go on.
    const std::vector<InputStep> steps = {
        {0, 0, 0, 0x81}, {0, 0, 0, 0x1C}, {0, 0, 0, 0x9C},
        {0, 0, 0, 2},    {0, 0, 0, 0xFF}, {0, 0, 0, 0x01},
    };
    const SceneRun withKeys = runWith<CheckerflyScene>(steps);
    EXPECT_EQ(withKeys.frames.size(), 6u);
    // Keys have no effect on the picture or the camera.
    std::vector<InputStep> silent(6);
    silent.back().scanCode = 1;
    const SceneRun withoutKeys = runWith<CheckerflyScene>(silent);
    EXPECT_EQ(withKeys.frames, withoutKeys.frames);
}

TEST(RunScene, SecondFrameUsesTheCameraTheFirstPassLeft) {
    const SceneRun run = runWith<CheckerflyScene>({{0, 0, 0, 0}, {0, 0, 0, 1}});
    ASSERT_EQ(run.frames.size(), 2u);
    Camera expected;
    expected.heading = 150;
    expected.horizon = -50;
    expected.speed = -9;
    expected.posX = static_cast<uint16_t>(-119);
    expected.posY = 76;
    expected.frame = 1;
    std::vector<uint8_t> frame(frameBufferSize);
    renderFrame<CheckerflyScene>(expected, run.state->sineTable, run.state->textureBlock,
                                 frame.data());
    EXPECT_EQ(run.frames[1], frame);
    EXPECT_NE(run.frames[0], run.frames[1]);
}

// Checkerfly with an afterSteering that writes down the camera it is handed and the platform
// call it comes after.
struct SteeringWitness : CheckerflyScene {
    static inline std::vector<Camera> seen;
    static inline std::vector<CallKind> lastCall;
    static inline const ScriptedPlatform* platform = nullptr;
    static void afterSteering(Camera& camera, const TextureBlock&) {
        seen.push_back(camera);
        lastCall.push_back(platform->calls().back().kind);
        camera.horizon = static_cast<int16_t>(camera.horizon + 1000);  // kept by the next pass
    }
};

TEST(RunScene, AfterSteeringSeesTheCameraAsSteeringLeftItBeforeTheKeyboardSample) {
    SteeringWitness::seen.clear();
    SteeringWitness::lastCall.clear();
    SceneState state;
    ScriptedPlatform platform({{6, -3, 4, 0}, {0, 0, 0, 1}});
    SteeringWitness::platform = &platform;
    runScene<SteeringWitness>(platform, state);

    ASSERT_EQ(SteeringWitness::seen.size(), 2u);
    // Pass 1 from checkerfly's start (heading 150, horizon -50, speed -9): the move along the
    // drawn heading (posY 0 + 612 div 8, posX 0 - 954 div 8), then h 6 turns by 3, v -3 tilts,
    // the middle button adds 2.
    const Camera first = SteeringWitness::seen[0];
    EXPECT_EQ(first.posY, 76);
    EXPECT_EQ(first.posX, static_cast<uint16_t>(-119));
    EXPECT_EQ(first.heading, 153);
    EXPECT_EQ(first.horizon, -53);
    EXPECT_EQ(first.speed, -7);
    EXPECT_EQ(first.frame, 1);
    // Pass 2 starts from what afterSteering left.
    EXPECT_EQ(SteeringWitness::seen[1].horizon, -53 + 1000);
    EXPECT_EQ(SteeringWitness::seen[1].frame, 2);
    EXPECT_EQ(SteeringWitness::lastCall,
              (std::vector<CallKind>{CallKind::readMouseButtons, CallKind::readMouseButtons}));
    EXPECT_EQ(kindsOf(platform.calls()).back(), CallKind::exitProgram);
}

// Large and wrapping readings: heading, horizon and speed pass every 16-bit limit, so the
// sanitizers see the wraps of steering, row setup and every scene's rules.
std::vector<InputStep> wildSteps(uint32_t seed, int passes) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> word(-32768, 32767);
    std::uniform_int_distribution<int> mask(0, 65535);
    std::vector<InputStep> steps;
    for (int pass = 0; pass < passes; ++pass) {
        steps.push_back({static_cast<int16_t>(word(random)), static_cast<int16_t>(word(random)),
                         static_cast<uint16_t>(mask(random)), 0});
    }
    steps.push_back({0, 0, 0, 1});
    return steps;
}

template <typename P>
void expectDeterministic(const std::vector<InputStep>& steps) {
    const SceneRun first = runWith<P>(steps);
    const SceneRun second = runWith<P>(steps);
    EXPECT_EQ(first.frames.size(), steps.size());
    EXPECT_EQ(first.frames, second.frames);
}

TEST(RunScene, SameReadingsDrawIdenticalFramesEvenAtTheWraps) {
    expectDeterministic<CheckerflyScene>(wildSteps(1, 40));
    expectDeterministic<PlasmaflyScene>(wildSteps(2, 40));
    expectDeterministic<MazewalkScene>(wildSteps(3, 40));
}

TEST(RunScene, MazewalkRowWhoseDoubledDepthIsZeroIsDrawn) {
    // From horizon -88, one reading of -32679 brings the horizon to -32767: row 0 is the
    // ceiling row at depth -32768.
    const SceneRun run = runWith<MazewalkScene>({{0, -32679, 0, 0}, {0, 0, 0, 1}});
    ASSERT_EQ(run.frames.size(), 2u);
    const Camera camera = run.state->camera;
    EXPECT_EQ(camera.horizon, -32767);
    EXPECT_EQ(rowDepth(camera, 0).depth, -32768);
    // Scale 0: the whole row shows the ceiling texel at the row's origin.
    const uint8_t texel =
        texelAt(run.state->textureBlock.ceilingPlane(), 0, static_cast<uint16_t>(-(1 << 7)));
    const uint8_t pixel = MazewalkScene::shadeTexel(texel, -32768);
    for (int column = 0; column < 320; ++column) {
        EXPECT_EQ(run.frames[1][static_cast<size_t>(column)], pixel) << column;
    }
}

TEST(RunScene, FrameCounterWrapsAfter65536PassesAndTheLoopGoesOn) {
    constexpr uint32_t passes = 65537;
    SceneState state;
    std::vector<uint8_t> firstCeiling;
    bool wrappedCeilingMatches = false;
    ScriptedPlatform platform([](uint32_t pass) {
        return InputStep{0, 0, 0, pass + 1 == passes ? uint8_t{1} : uint8_t{0}};
    });
    platform.onFrame([&](uint32_t pass, const uint8_t* frame) {
        // With heading and horizon unchanged, the ceiling rows repeat whenever frame does.
        if (pass == 0) {
            firstCeiling.assign(frame, frame + 51 * 320);
        } else if (pass == 65536) {
            EXPECT_EQ(state.camera.frame, 0);
            wrappedCeilingMatches = std::equal(firstCeiling.begin(), firstCeiling.end(), frame);
        }
    });
    EXPECT_EQ(runScene<PlasmaflyScene>(platform, state), 0);
    EXPECT_EQ(platform.passes(), passes);
    EXPECT_EQ(state.camera.frame, 1);
    EXPECT_TRUE(wrappedCeilingMatches);
}

}  // namespace
