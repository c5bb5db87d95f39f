// The programs' screenshot key: the frame as the indexed PNG the flight recorder writes for the
// pass (the same bytes), in the pictures folder, as PROGRAM-YYYYMMDD-HHMMSS-PASS.png in local
// time. A file of that name is never replaced: the next free name gets "-2", "-3", ... before
// ".png".
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/platform.h"

// "checkerfly-20261225-203000-00042.png", or with "-2" on the second try.
std::string screenshotName(const char* programName, const std::tm& localTime, uint32_t pass,
                           int attempt);

struct SavedScreenshot {
    std::filesystem::path path;  // the file written; empty on failure
    std::string failure;         // on failure, what went wrong (one line)
};

// Writes the 320 x 200 frame of the pass into the folder, made where it is missing.
SavedScreenshot saveScreenshot(const char* programName, uint32_t pass, const uint8_t* frame,
                               const Palette& palette, const std::filesystem::path& folder,
                               std::time_t now);
