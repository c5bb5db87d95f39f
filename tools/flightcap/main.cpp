// flightcap: the flight recorder. Runs one program's scene headless and writes what it showed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "tools/flightcap/flight.h"
#include "tools/flightcap/gif_writer.h"
#include "tools/flightcap/hash_printer.h"
#include "tools/flightcap/input_script.h"
#include "tools/flightcap/interrupt_cleanup.h"
#include "tools/flightcap/options.h"
#include "tools/flightcap/output_cleanup.h"
#include "tools/flightcap/playing_platform.h"
#include "tools/flightcap/png_writer.h"
#include "tools/flightcap/progress_line.h"
#include "tools/flightcap/raw_writer.h"
#include "tools/flightcap/recording_platform.h"
#include "tools/flightcap/shown_text.h"
#include "tools/flightcap/staged_file.h"
#include "tools/flightcap/usage_error.h"
#include "tools/flightcap/video_quality.h"
#include "tools/flightcap/video_writer.h"

#ifdef FLIGHTCAP_DESKTOP_WINDOW
#include <SDL.h>

#include "platform/host_platform.h"
#include "platform/sdl/sdl_platform.h"
#endif

namespace {

#ifdef FLIGHTCAP_DESKTOP_WINDOW
// The window's display, opened the way the window will open it; the platform's SDL_Init then
// only counts up.
void requireDisplay(const char* mode) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, desktopVideoDrivers());
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw UsageError(std::string(mode) + " needs a display (" + shownText(SDL_GetError()) +
                         ")");
    }
}
#endif

// Ends the process on the desktop platform, through the window's own exit; returns only where
// it cannot record at all.
int recordLive(const Options& options) {
#ifdef FLIGHTCAP_DESKTOP_WINDOW
    StagedFile script(*options.record);  // a path that cannot be written is reported first
    // Without a display the recorder cannot record: its failure, reported as such, before the
    // platform's own would end the process.
    requireDisplay("--record");
    return recordFlight(*findScene(options.scene), hostPlatform(options.scene.c_str()), script);
#else
    (void)options;
    throw UsageError(
        "--record needs the desktop window, and this flightcap was built without "
        "SDL2 (Debian: libsdl2-dev)");
#endif
}

// Like recordLive: the desktop window ends the process when the replay ends.
int playLive(const Options& options) {
#ifdef FLIGHTCAP_DESKTOP_WINDOW
    // Without a display there is nothing to play in: the player's failure, reported as such,
    // once the script is known to be good and before the platform's own would end the process.
    return playFlight(*findScene(options.scene), hostPlatform(options.scene.c_str()), *options.play,
                      [] { requireDisplay("--play"); });
#else
    (void)options;
    throw UsageError(
        "--play needs the desktop window, and this flightcap was built without "
        "SDL2 (Debian: libsdl2-dev)");
#endif
}

// Flies the scene on the scripted input of --frames or --input and writes the outputs asked for.
int flyAndWrite(const Options& options) {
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
    const VideoWriter* videoWriter = nullptr;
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
                                     options.videoShape, options.videoQuality,
                                     options.videoBitrate};
        auto video = std::make_unique<VideoWriter>(*options.videoFile, settings, options.every);
        if (!isLossless(settings.format)) {
            video->setQuality(chooseVideoQuality(settings, options.every, scene, input, passes));
            video->measureRuns(sampleRuns((passes + options.every - 1) / options.every));
        }
        videoWriter = video.get();
        owned.push_back(std::move(video));
    }
    std::vector<FrameSink*> sinks;
    for (const auto& sink : owned) {
        sinks.push_back(sink.get());
    }

    ProgressLine progress(passes);
    runFlight(scene, std::move(input), sinks, [&](uint32_t pass) { progress.update(pass); });
    progress.done();
    cleanup::keepCreatedFolders();
    if (videoWriter != nullptr) {
        // After the progress line is gone: the last thing the run says.
        std::fprintf(stderr, "%s\n", videoWriter->summary().c_str());
    }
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
        // A platform that cannot go on ends the process from inside a call, past every
        // destructor; what the run staged still goes.
        std::atexit(cleanup::removeAll);
        if (options.record) {
            // The window takes SIGINT and SIGTERM as a close request, which completes the script.
            cleanUpOnSignals({SIGHUP});
            return recordLive(options);
        }
        if (options.play) {
            cleanUpOnSignals({SIGHUP});
            return playLive(options);
        }
        cleanUpOnSignals({SIGINT, SIGTERM, SIGHUP});
        return flyAndWrite(options);
    } catch (const UsageError& error) {
        cleanup::removeAll();
        std::fprintf(stderr, "flightcap: %s\n", error.what());
        return usageErrorStatus;
    } catch (const std::exception& error) {
        cleanup::removeAll();
        std::fprintf(stderr, "flightcap: %s\n", shownText(error.what()).c_str());
        return 1;
    }
}
