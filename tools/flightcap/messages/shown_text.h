// Text from outside (a script's word, an argument, a path) as one error message shows it: on one
// line, every control or non-ASCII byte and the backslash written as an escape ("\x1b", "\\"),
// so nothing the text holds can reach the terminal raw; a word at most `shownLimit` characters.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr size_t shownLimit = 40;

// The start of `text`, with "..." where it was cut.
std::string shownText(std::string_view text);
// The whole path, escaped: the command line bounds its length, and a message must name the file.
std::string shownPath(const std::filesystem::path& path);
