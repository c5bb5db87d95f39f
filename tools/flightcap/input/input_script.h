// Input scripts: text, one line per pass, "h v buttons scancode": the motion counts that the
// mouse reports in that pass (signed 16-bit), the button mask (16-bit) and the byte that the
// keyboard sample at the end of the pass finds (0..255). Empty lines and lines starting with #
// are skipped. The numbers are written as whole_number.h reads them.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "platform/scripted/scripted_platform.h"

// The longest line a script may hold, in bytes without its newline, and the most passes: a script
// is read in bounded memory, and an endless or binary one is refused at once.
inline constexpr size_t maxScriptLine = 1024;
inline constexpr size_t maxScriptPasses = 100'000'000;

// Parses a whole script; `name` names the source in errors ("NAME:LINE: ..."). Throws UsageError.
std::vector<InputStep> parseInputScript(std::istream& in, const std::string& name);
std::vector<InputStep> readInputScript(const std::string& path);

// The passes a run of this script makes: it ends at the first pass whose scan code is 1, or
// after the last line, whose pass then reads 1.
std::vector<InputStep> flightOfScript(std::vector<InputStep> steps);

// Pass `pass` of a flight of `passes` passes with the mouse still and no button, where Esc is
// read only at the end of the last pass.
InputStep stillFlightStep(uint32_t pass, uint32_t passes);
