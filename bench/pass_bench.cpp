// The native pass of a flight, for scripts/bench-web.sh: the frame loop of runScene on the
// scripted platform, each pass drawing on one render path, steering, turning the frame into RGBA
// words through the palette as the browser platform does, and copying them into the screen's
// own buffer, as the page's canvas copies them into its own (putImageData) and a desktop
// window's surface takes them: the same work as the page's pass, picture on the screen included.
//
//   flight_pass_bench PROGRAM PATH SCRIPT [FLIGHTS]
//
// PATH is scalar or shipped (the widest path this processor runs). Flies the input script
// FLIGHTS times (default 5) and prints one line per flight: the mean microseconds per pass after
// the first warmUpPasses (as the page's flights are timed, bench/web/pass_bench.js), CPU and
// wall-clock, and the FNV-1a hash of the last frame's RGBA bytes, which the page's flight of the
// same script must show too.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera_steering.h"
#include "engine/plane_renderer.h"
#include "engine/run_scene.h"
#include "platform/scripted/scripted_platform.h"
#include "scenes/program_list.h"
#include "tools/flightcap/input/input_script.h"
#include "tools/flightcap/messages/usage_error.h"

namespace {

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32_t fnv1a(const uint8_t* bytes, size_t size) {
    uint32_t hash = 0x811c9dc5u;
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x01000193u;
    }
    return hash;
}

constexpr uint32_t warmUpPasses = 500;

struct FlightTime {
    double cpuMicros = 0;
    double wallMicros = 0;
    uint32_t lastFrameHash = 0;
};

template <SceneProfile P>
FlightTime flyOnce(const std::vector<InputStep>& steps, RenderPath path, bool shipped) {
    ScriptedPlatform platform(steps, false);
    static SceneState state;
    state = SceneState{};
    buildSineTable<P::sineArgument>(state.sineTable);
    platform.setGraphicsMode();
    fillTextureBlock<P>(state.textureBlock, state.sineTable, state.noise, platform);
    Camera& camera = state.camera;
    camera.heading = P::startHeading;
    camera.horizon = P::startHorizon;
    camera.speed = P::startSpeed;
    uint32_t palette[256];
    for (size_t i = 0; i < 256; ++i) {
        const Rgb colour = platform.palette()[i];
        palette[i] = uint32_t{widenComponent(colour.red)} |
                     uint32_t{widenComponent(colour.green)} << 8 |
                     uint32_t{widenComponent(colour.blue)} << 16 | 0xFF000000u;
    }
    static uint32_t pixels[frameBufferSize];
    static uint32_t screen[frameBufferSize];

    uint32_t passes = 0;
    double cpuStart = 0;
    double wallStart = 0;
    uint8_t scanCode = 0;
    do {
        if (passes == warmUpPasses) {
            cpuStart = cpuSeconds();
            wallStart = wallSeconds();
        }
        const HeadingPair heading =
            shipped ? renderFrame<P>(camera, state.sineTable, state.textureBlock,
                                     platform.frameBuffer())
                    : renderFrame<P>(camera, state.sineTable, state.textureBlock,
                                     platform.frameBuffer(), path);
        const uint8_t* frame = platform.frameBuffer();
        for (size_t pixel = 0; pixel < frameBufferSize; ++pixel) {
            pixels[pixel] = palette[frame[pixel]];
        }
        std::memcpy(screen, pixels, sizeof screen);
        asm volatile("" : : "r"(screen) : "memory");  // the screen shows them from here
        ++passes;
        camera.frame = static_cast<uint16_t>(camera.frame + 1);
        steerCamera(camera, heading, platform);
        if constexpr (HasAfterSteering<P>) {
            P::afterSteering(camera, state.textureBlock);
        }
        scanCode = platform.readScanCode();
    } while (scanCode != escPressCode);
    FlightTime time;
    if (passes <= warmUpPasses) {
        std::fprintf(stderr, "flight_pass_bench: a flight of %u passes; time one longer than %u\n",
                     passes, warmUpPasses);
        std::exit(1);
    }
    time.cpuMicros = (cpuSeconds() - cpuStart) * 1e6 / (passes - warmUpPasses);
    time.wallMicros = (wallSeconds() - wallStart) * 1e6 / (passes - warmUpPasses);
    time.lastFrameHash = fnv1a(reinterpret_cast<const uint8_t*>(screen), sizeof screen);
    return time;
}

template <SceneProfile P>
void fly(const std::vector<InputStep>& steps, bool shipped, int flights) {
    for (int flight = 0; flight < flights; ++flight) {
        const FlightTime time = flyOnce<P>(steps, RenderPath::scalar, shipped);
        std::printf("%.2f %.2f %08x\n", time.cpuMicros, time.wallMicros, time.lastFrameHash);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: flight_pass_bench PROGRAM scalar|shipped SCRIPT [FLIGHTS]\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::string path = argv[2];
    const int flights = argc == 5 ? std::atoi(argv[4]) : 5;
    if ((path != "scalar" && path != "shipped") || flights < 1) {
        std::fprintf(stderr, "flight_pass_bench: the path is scalar or shipped, FLIGHTS above 0\n");
        return 2;
    }
    std::vector<InputStep> steps;
    try {
        steps = flightOfScript(readInputScript(argv[3]));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "flight_pass_bench: %s\n", error.what());
        return 1;
    }
    const bool shipped = path == "shipped";
    // Flies the program of that name; true where there is none.
    const bool unknown = forEachProgram([&]<SceneProfile Scene>(const ProgramInfo& entry) {
        if (program != entry.name) {
            return true;
        }
        fly<Scene>(steps, shipped, flights);
        return false;
    });
    if (unknown) {
        std::fprintf(stderr, "flight_pass_bench: no program '%s'\n", program.c_str());
        return 2;
    }
    return 0;
}
