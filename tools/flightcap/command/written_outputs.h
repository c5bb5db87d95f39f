// What a run wrote, for its last progress line: "flight.gif and 3 PNGs in pictures/".
#pragma once

#include <cstdint>
#include <string>

#include "tools/flightcap/command/options.h"

std::string writtenOutputs(const Options& options, uint32_t passes);
