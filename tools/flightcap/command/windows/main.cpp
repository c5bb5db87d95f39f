// flightcap on Windows: the flight recorder with the outputs that need no library Windows lacks
// (--raw, --hash), --record and --play in the program's Win32 window. The command line arrives
// in UTF-16 and is kept as UTF-8, as on every other system. Windows sends no signals: a run
// that fails removes what it wrote on its way out, through the exit handler where a platform
// ends the process from inside a call.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_platform.h"
#include "tools/flightcap/command/headless_run.h"
#include "tools/flightcap/command/options.h"
#include "tools/flightcap/command/pass_rate_check.h"
#include "tools/flightcap/files/native_path.h"
#include "tools/flightcap/files/output_cleanup.h"
#include "tools/flightcap/files/staged_file.h"
#include "tools/flightcap/flight/flight.h"
#include "tools/flightcap/hashes/hash_printer.h"
#include "tools/flightcap/live/playing_platform.h"
#include "tools/flightcap/live/recording_platform.h"
#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"
#include "tools/flightcap/messages/windows/wide_text.h"
#include "tools/flightcap/pictures/raw_writer.h"

namespace {

// The options whose libraries (libpng, giflib, FFmpeg; OpenSSL and zlib for --link) have no
// Windows build to link.
void refuseMissingOptions(const Options& options) {
    const char* option = options.pngDir      ? "--png"
                         : options.gifFile   ? "--gif"
                         : options.videoFile ? "--video"
                         : options.link      ? "--link"
                                             : nullptr;
    if (option != nullptr) {
        throw UsageError(std::string(option) +
                         " is not in the Windows flightcap; --raw DIR and --hash are, and the "
                         "Linux flightcap writes pictures, videos and links");
    }
}

int flyAndWrite(const Options& options) {
    const SceneEntry& scene = *findScene(options.scene);

    FlightInput input = flightInputOf(options);

    std::vector<std::unique_ptr<FrameSink>> owned;
    if (options.rawDir) {
        owned.push_back(std::make_unique<RawWriter>(nativePath(*options.rawDir)));
    }
    if (options.hash) {
        owned.push_back(std::make_unique<HashPrinter>(stdout));
    }
    flyAndKeep(scene, std::move(input), owned, options);
    return 0;
}

int run(const std::vector<std::string>& arguments) {
    const Options options = parseOptions(arguments);
    if (options.help || options.version) {
        std::fputs(options.help ? helpText().c_str() : versionText, stdout);
        return 0;
    }
    refuseMissingOptions(options);
    // A platform that cannot go on ends the process from inside a call, past every destructor;
    // what the run staged still goes. A console's Ctrl+C ends the process at once, and a
    // staging file it leaves keeps its hidden name.
    std::atexit(cleanup::removeAll);
    if (options.record) {
        requirePassRate();
        StagedFile script(nativePath(*options.record));
        return recordFlight(*findScene(options.scene), hostPlatform(options.scene.c_str()), script);
    }
    if (options.play) {
        return playFlight(*findScene(options.scene), hostPlatform(options.scene.c_str()),
                          *options.play, [] { requirePassRate(); });
    }
    return flyAndWrite(options);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Hashes and scripts are written with LF line ends, as on every other system.
    _setmode(_fileno(stdout), _O_BINARY);
    try {
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i) {
            arguments.push_back(utf8Of(argv[i]));
        }
        return run(arguments);
    } catch (const Failure& error) {
        cleanup::removeAll();
        std::fprintf(stderr, "flightcap: %s\n", error.what());
        return error.status();
    } catch (const std::exception& error) {
        cleanup::removeAll();
        std::fprintf(stderr, "flightcap: %s\n", shownText(error.what()).c_str());
        return 1;
    }
}
