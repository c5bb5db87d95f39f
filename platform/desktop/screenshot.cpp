/*
 * Saves one frame under a name not yet taken and reports trouble as text instead of throwing it on
 * purpose. saveScreenshot makes the folder, claims a file by trying the names screenshotName
 * builds, then writes and closes it. The path is returned only after the close has succeeded; each
 * failure returns an empty path and a reason.
 */
#include "platform/desktop/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/desktop/indexed_png.h"

namespace {

// More files of one program, second and pass than anyone takes: past that, something is wrong.
constexpr int maxAttempts = 1000;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string reason(const std::filesystem::path& path, const char* what, int code) {
    return path.string() + ": " + what + " (" + std::strerror(code) + ")";
}

}  // namespace

std::string screenshotName(const char* programName, const std::tm& localTime, uint32_t pass,
                           int attempt) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
    // Room enough: the stamp takes 15 characters for a four-digit year, a 32-bit pass at most 10
    // digits. The program's name is joined outside this buffer, so its length does not matter.
    char tail[64];
    if (attempt > 1) {
        std::snprintf(tail, sizeof tail, "-%s-%05u-%d.png", stamp, pass, attempt);
    } else {
        std::snprintf(tail, sizeof tail, "-%s-%05u.png", stamp, pass);
    }
    std::string name(programName);
    name.append(tail);
    return name;
}

SavedScreenshot saveScreenshot(const char* programName, uint32_t pass, const uint8_t* frame,
                               const Palette& palette, const std::filesystem::path& folder,
                               std::time_t now) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return {{}, reason(folder, "cannot make the folder", error.value())};
    }
    // Converted once, before the loop, so that every attempt carries the same stamp and differs
    // only in its number.
    std::tm localTime = {};
#ifdef _WIN32
    localtime_s(&localTime, &now);
#else
    localtime_r(&now, &localTime);
#endif

    // "x": the file is made here, or the open fails; an existing file is never opened.
    std::filesystem::path path;
    std::unique_ptr<std::FILE, FileCloser> file;
    for (int attempt = 1; attempt <= maxAttempts && !file; ++attempt) {
        path = folder / screenshotName(programName, localTime, pass, attempt);
        file.reset(std::fopen(path.c_str(), "wbx"));
        // Only a name already taken is worth another attempt; a different error ends the search at
        // once.
        if (!file && errno != EEXIST) {
            return {{}, reason(path, "cannot make the file", errno)};
        }
    }
    if (!file) {
        return {{}, reason(path, "cannot make the file", EEXIST)};
    }

    const char* failure =
        writeIndexedPng(file.get(), frame, screenWidth, screenHeight, pngPalette(palette));
    // Read before fclose, which may change errno.
    const int writeError = std::ferror(file.get()) != 0 ? errno : 0;
    // release gives up ownership, so FileCloser does not close the file a second time. fclose
    // writes out what is still buffered, so a full disk may show only in its result.
    const bool closed = std::fclose(file.release()) == 0;
    if (failure != nullptr || !closed) {
        const int code = writeError != 0 ? writeError : errno;
        std::remove(path.c_str());  // no half picture left behind
        return {{},
                path.string() + ": write failed (" +
                    (failure != nullptr && code == 0 ? failure : std::strerror(code)) + ")"};
    }
    return {path, {}};
}
