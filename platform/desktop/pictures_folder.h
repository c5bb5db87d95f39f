// Where a user keeps pictures, as the XDG user-dirs convention names it: XDG_PICTURES_DIR in the
// environment, else its line in $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs),
// else the home folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The environment, as getenv reads it (a test gives its own).
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The value of XDG_PICTURES_DIR in the text of a user-dirs.dirs file, its "$HOME/" expanded;
// nothing where the file has no usable line (a path neither absolute nor under $HOME).
std::optional<std::filesystem::path> picturesDirInUserDirs(std::string_view text,
                                                           const std::filesystem::path& home);

// The folder screenshots go in; nothing where there is not even a home folder.
std::optional<std::filesystem::path> picturesFolder(const EnvironmentLookup& environment);

// The process's own environment.
std::optional<std::string> processEnvironment(const char* name);
