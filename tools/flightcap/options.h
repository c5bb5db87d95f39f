// The flight recorder's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool help = false;
    std::string scene;
    std::optional<uint32_t> frames;     // --frames N
    std::optional<std::string> input;   // --input SCRIPT
    std::optional<std::string> rawDir;  // --raw DIR
    bool hash = false;                  // --hash
};

// Throws UsageError for anything it cannot take.
Options parseOptions(const std::vector<std::string>& arguments);

extern const char* const helpText;
