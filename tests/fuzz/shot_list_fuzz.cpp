// The --shots parser on any text: a list it takes is sorted, disjoint and holds what it names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/one_line_message.h"
#include "tools/flightcap/input/shot_list.h"
#include "tools/flightcap/messages/usage_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    constexpr uint32_t maxPass = 99'999'999;
    try {
        const ShotList shots = ShotList::parse(text, maxPass);
        const auto& ranges = shots.ranges();
        if (ranges.empty() || shots.lastPass() != ranges.back().last ||
            shots.lastPass() > maxPass) {
            __builtin_trap();
        }
        for (size_t i = 0; i < ranges.size(); ++i) {
            const ShotList::Range& range = ranges[i];
            // Merged ranges leave a gap of at least one pass between them.
            if (range.first > range.last ||
                (i > 0 && uint64_t{ranges[i - 1].last} + 1 >= range.first) ||
                !shots.contains(range.first) || !shots.contains(range.last) ||
                (range.first > 0 && (i == 0 || ranges[i - 1].last != range.first - 1) &&
                 shots.contains(range.first - 1))) {
                __builtin_trap();
            }
        }
    } catch (const UsageError& error) {
        expectOneLineMessage(error.what());
    }
    return 0;
}
