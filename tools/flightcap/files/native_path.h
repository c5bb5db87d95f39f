// A path the recorder holds as text (from its command line, UTF-8) as the system names files:
// POSIX systems take the bytes as they are; Windows names files in UTF-16, and a narrow path
// there would go through the ANSI code page and lose every character outside it.
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path nativePath(const std::string& text) {
#ifdef _WIN32
    std::u8string bytes;
    for (const char c : text) {
        bytes += static_cast<char8_t>(c);
    }
    return std::filesystem::path(bytes);
#else
    return std::filesystem::path(text);
#endif
}
