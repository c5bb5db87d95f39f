// The command line parser on any arguments (the input split at NUL bytes): it takes them or
// refuses them with one line, and what it takes is a combination the recorder can run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/one_line_message.h"
#include "tools/flightcap/command/options.h"
#include "tools/flightcap/messages/usage_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    try {
        const Options options = parseOptions(arguments);
        if (options.help || options.version || options.record || options.play || options.link) {
            return 0;
        }
        const bool oneInput = options.frames.has_value() != options.input.has_value();
        const bool anyOutput = options.rawDir || options.hash || options.pngDir ||
                               options.gifFile || options.videoFile;
        if (!oneInput || !anyOutput || (options.shots && !options.pngDir)) {
            __builtin_trap();
        }
    } catch (const UsageError& error) {
        size_t longest = 0;
        for (const std::string& argument : arguments) {
            longest = std::max(longest, argument.size());
        }
        expectOneLineMessage(error.what(), longest);
    }
    return 0;
}
