// The input script parser on any bytes: a script it takes is one flight, anything else one line.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "tests/fuzz/one_line_message.h"
#include "tools/flightcap/input/input_script.h"
#include "tools/flightcap/messages/usage_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        const std::vector<InputStep> steps = parseInputScript(in, "fuzz.txt");
        const std::vector<InputStep> flight = flightOfScript(steps);
        if (steps.empty() || flight.empty() || flight.size() > steps.size() ||
            flight.back().scanCode != escPressCode) {
            __builtin_trap();
        }
    } catch (const UsageError& error) {
        expectOneLineMessage(error.what());
    }
    return 0;
}
