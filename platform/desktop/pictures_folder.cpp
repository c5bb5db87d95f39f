/*
 * Settles on a folder by trying sources in turn, going on to the next only when the one before
 * gave nothing. picturesFolder drives the search through the lookup it is handed, so
 * processEnvironment is just one possible source of variables. picturesDirInUserDirs works on text
 * alone, which leaves opening the file to its caller. The folder is neither created nor checked
 * for existence here.
 */
#include "platform/desktop/pictures_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A value given but empty counts as not given, as the XDG base directory rules say.
std::optional<std::string> nonEmpty(const EnvironmentLookup& environment, const char* name) {
    std::optional<std::string> value = environment(name);
    return value && !value->empty() ? value : std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> picturesDirInUserDirs(std::string_view text,
                                                           const std::filesystem::path& home) {
    std::optional<std::filesystem::path> found;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        // XDG_PICTURES_DIR="$HOME/Pictures": a quoted value, "$HOME/" or "/" first, a backslash
        // taking the next character as it is, as the shell reads it. The last such line holds.
        constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
        const size_t start = line.find_first_not_of(" \t");
        // The npos test comes first because compare throws for a start past the end of the line.
        // The key includes the opening quote, so a line starting with "#" or an unquoted value is
        // skipped.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) {
            continue;
        }
        std::string value;
        bool closed = false;
        for (size_t at = start + key.size(); at < line.size(); ++at) {
            if (line[at] == '"') {
                closed = true;
                break;
            }
            // An escaped quote is taken here and so does not end the value: a\"b" gives a"b.
            if (line[at] == '\\' && at + 1 < line.size()) {
                ++at;
            }
            value += line[at];
        }
        // A line without its closing quote is dropped and leaves an earlier find in place.
        if (!closed) {
            continue;
        }
        // With home /home/me, "$HOME/Pictures" loses its first 6 characters and gives
        // /home/me/Pictures. A bare "$HOME" has only 5, so min keeps substr within range and the
        // rest is empty.
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            found = home / std::filesystem::path(value.substr(std::min<size_t>(6, value.size())));
        } else if (value.starts_with("/")) {
            found = std::filesystem::path(value);
        }
    }
    if (found) {
        *found = found->lexically_normal();
    }
    return found;
}

std::optional<std::filesystem::path> picturesFolder(const EnvironmentLookup& environment) {
    if (const std::optional<std::string> named = nonEmpty(environment, "XDG_PICTURES_DIR")) {
        return std::filesystem::path(*named);
    }
    const std::optional<std::string> home = nonEmpty(environment, "HOME");
    if (!home) {
        return std::nullopt;
    }
    const std::optional<std::string> configHome = nonEmpty(environment, "XDG_CONFIG_HOME");
    const std::filesystem::path config =
        configHome ? std::filesystem::path(*configHome) : std::filesystem::path(*home) / ".config";
    std::ifstream file(config / "user-dirs.dirs");
    // A file that cannot be opened is no error: the search falls through to the home folder.
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        if (std::optional<std::filesystem::path> named = picturesDirInUserDirs(text.str(), *home)) {
            return named;
        }
    }
    return std::filesystem::path(*home);
}

std::optional<std::string> processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}
