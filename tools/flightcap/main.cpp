// flightcap: the flight recorder. Runs one program's scene headless and writes what it showed.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "tools/flightcap/flight.h"
#include "tools/flightcap/gif_writer.h"
#include "tools/flightcap/hash_printer.h"
#include "tools/flightcap/input_script.h"
#include "tools/flightcap/options.h"
#include "tools/flightcap/png_writer.h"
#include "tools/flightcap/progress_line.h"
#include "tools/flightcap/raw_writer.h"
#include "tools/flightcap/recording_platform.h"
#include "tools/flightcap/usage_error.h"
#include "tools/flightcap/video_quality.h"
#include "tools/flightcap/video_writer.h"

#ifdef FLIGHTCAP_DESKTOP_WINDOW
#include "platform/host_platform.h"
#endif

namespace {

// Ends the process on the desktop platform, through the window's own exit; returns only where
// it cannot record at all.
int recordLive(const Options& options) {
#ifdef FLIGHTCAP_DESKTOP_WINDOW
    return recordFlight(*findScene(options.scene), hostPlatform(options.scene.c_str()),
                        *options.record);
#else
    (void)options;
    throw UsageError(
        "--record needs the desktop window, and this flightcap was built without "
        "SDL2 (Debian: libsdl2-dev)");
#endif
}

int record(const Options& options) {
    const SceneEntry& scene = *findScene(options.scene);

    ScriptedPlatform::InputSource input;
    uint32_t passes = 0;
    if (options.input) {
        auto steps = std::make_shared<std::vector<InputStep>>(
            flightOfScript(readInputScript(*options.input)));
        passes = static_cast<uint32_t>(steps->size());
        input = [steps](uint32_t pass) { return (*steps)[pass]; };
    } else {
        passes = *options.frames;
        input = [passes](uint32_t pass) { return stillFlightStep(pass, passes); };
    }

    if (options.shots && options.shots->lastPass() >= passes) {
        throw UsageError("--shots: pass " + std::to_string(options.shots->lastPass()) +
                         " is past the flight's last pass, " + std::to_string(passes - 1));
    }

    // Sinks open their files before the run, so an unwritable folder is reported at once.
    std::vector<std::unique_ptr<FrameSink>> owned;
    if (options.rawDir) {
        owned.push_back(std::make_unique<RawWriter>(*options.rawDir));
    }
    if (options.hash) {
        owned.push_back(std::make_unique<HashPrinter>(stdout));
    }
    if (options.pngDir) {
        owned.push_back(
            std::make_unique<PngWriter>(*options.pngDir, options.shots, options.pixelShape));
    }
    if (options.gifFile) {
        owned.push_back(std::make_unique<GifWriter>(*options.gifFile, options.every, options.fps,
                                                    options.pixelShape));
    }
    if (options.videoFile) {
        const VideoSettings settings{videoFormatOf(*options.videoFile), options.videoFps,
                                     options.videoShape};
        auto video = std::make_unique<VideoWriter>(*options.videoFile, settings, options.every);
        if (!isLossless(settings.format)) {
            video->setQuality(chooseVideoQuality(settings, options.every, scene, input, passes));
        }
        owned.push_back(std::move(video));
    }
    std::vector<FrameSink*> sinks;
    for (const auto& sink : owned) {
        sinks.push_back(sink.get());
    }

    ProgressLine progress(passes);
    runFlight(scene, std::move(input), sinks, [&](uint32_t pass) { progress.update(pass); });
    progress.done();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::fputs(helpText, stdout);
            return 0;
        }
        return options.record ? recordLive(options) : record(options);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "flightcap: %s\n", error.what());
        return usageErrorStatus;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "flightcap: %s\n", error.what());
        return 1;
    }
}
