// flightcap: the flight recorder. Runs one program's scene headless and writes what it showed.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/flightcap/command/headless_run.h"
#include "tools/flightcap/command/options.h"
#include "tools/flightcap/files/broken_pipe.h"
#include "tools/flightcap/files/interrupt_cleanup.h"
#include "tools/flightcap/files/output_cleanup.h"
#include "tools/flightcap/files/staged_file.h"
#include "tools/flightcap/flight/flight.h"
#include "tools/flightcap/hashes/hash_printer.h"
#include "tools/flightcap/input/input_script.h"
#include "tools/flightcap/links/flight_link.h"
#include "tools/flightcap/live/playing_platform.h"
#include "tools/flightcap/live/recording_platform.h"
#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"
#include "tools/flightcap/pictures/gif_writer.h"
#include "tools/flightcap/pictures/picture.h"
#include "tools/flightcap/pictures/png_writer.h"
#include "tools/flightcap/pictures/raw_writer.h"
#include "tools/flightcap/video/video_format.h"
#include "tools/flightcap/video/video_quality.h"
#include "tools/flightcap/video/video_writer.h"

#ifdef FLIGHTCAP_DESKTOP_WINDOW
#include <SDL.h>

#include "platform/host_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "tools/flightcap/command/pass_rate_check.h"
#endif

namespace {

// A standard descriptor the caller closed is held by /dev/null opened for reading only, so that
// no file this run opens takes its number (and "/dev/stdout" its name): writes to it fail.
void holdClosedStandardDescriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) < 0) {
            const int held = ::open("/dev/null", O_RDONLY);
            if (held >= 0 && held != descriptor) {
                ::dup2(held, descriptor);
                ::close(held);
            }
        }
    }
}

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
    requirePassRate();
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
                      [] {
                          requirePassRate();
                          requireDisplay("--play");
                      });
#else
    (void)options;
    throw UsageError(
        "--play needs the desktop window, and this flightcap was built without "
        "SDL2 (Debian: libsdl2-dev)");
#endif
}

// Prints the page's share link of the script.
int printLink(const Options& options) {
    const std::string site = linkSite(options.site.value_or(defaultLinkSite));
    const std::vector<InputStep> flight = flightOfScript(readInputScript(*options.link));
    std::string program = options.scene;
    if (program.empty()) {
        const std::optional<std::string> named = programOfScript(*options.link);
        if (!named) {
            throw UsageError(shownPath(*options.link) +
                             ": names no program on its first line; give the scene: flightcap "
                             "SCENE --link SCRIPT");
        }
        program = *named;
    }
    std::printf("%s\n", flightLink(site, program, flight).c_str());
    return 0;
}

// The shape of one screen pixel in the pictures: --scale K, --aspect, or the writer's own.
PixelShape pixelShapeOf(const Options& options, PixelShape otherwise) {
    if (options.aspect) {
        return aspectShape;
    }
    if (options.scale) {
        const auto scale = static_cast<int>(*options.scale);
        return {scale, scale};
    }
    return otherwise;
}

// Flies the scene on the scripted input of --frames or --input and writes the outputs asked for.
int flyAndWrite(const Options& options) {
    const SceneEntry& scene = *findScene(options.scene);

    FlightInput input = flightInputOf(options);
    const uint32_t passes = input.passes;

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
        owned.push_back(std::make_unique<PngWriter>(*options.pngDir, options.shots,
                                                    pixelShapeOf(options, PixelShape{})));
    }
    if (options.gifFile) {
        owned.push_back(std::make_unique<GifWriter>(*options.gifFile, options.every,
                                                    options.fps.value_or(defaultGifFps),
                                                    pixelShapeOf(options, PixelShape{})));
    }
    if (options.videoFile) {
        // A video is the 4:3 screen unless --scale says otherwise.
        const VideoSettings settings{*options.videoFormat, options.fps.value_or(defaultVideoFps),
                                     pixelShapeOf(options, aspectShape),
                                     options.videoQuality.value_or(defaultVideoQuality),
                                     options.videoBitrate};
        auto video = std::make_unique<VideoWriter>(*options.videoFile, settings, options.every);
        if (!isLossless(settings.format)) {
            video->setQuality(
                chooseVideoQuality(settings, options.every, scene, input.source, passes));
            video->measureRuns(sampleRuns((passes + options.every - 1) / options.every));
        }
        videoWriter = video.get();
        owned.push_back(std::move(video));
    }
    flyAndKeep(scene, std::move(input), owned, options);
    if (videoWriter != nullptr) {
        // After the progress line is gone: the last thing the run says.
        std::fprintf(stderr, "%s\n", videoWriter->summary().c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    holdClosedStandardDescriptors();
    takeBrokenPipesAsErrors();
    try {
        const Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help || options.version) {
            std::fputs(options.help ? helpText().c_str() : versionText, stdout);
            return 0;
        }
        if (options.link) {
            return printLink(options);
        }
        // A platform that cannot go on ends the process from inside a call, past every
        // destructor; what the run staged still goes.
        std::atexit(cleanup::removeAll);
        if (options.record) {
            // The window takes SIGINT and SIGTERM as a close request, which completes the script;
            // SIGHUP completes it too, then ends the process by that signal.
            RecordingPlatform::endFlightOnHangUp();
            return recordLive(options);
        }
        if (options.play) {
            cleanUpOnSignals({SIGHUP});
            return playLive(options);
        }
        cleanUpOnSignals({SIGINT, SIGTERM, SIGHUP});
        return flyAndWrite(options);
    } catch (const Failure& error) {
        cleanup::removeAll();
        endByBrokenPipeIfOne();
        std::fprintf(stderr, "flightcap: %s\n", error.what());
        return error.status();
    } catch (const std::exception& error) {
        // Not worded by the recorder (a library's or the language's own): shown with care.
        cleanup::removeAll();
        endByBrokenPipeIfOne();
        std::fprintf(stderr, "flightcap: %s\n", shownText(error.what()).c_str());
        return runFailureStatus;
    }
}
