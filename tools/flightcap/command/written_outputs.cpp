/*
 * Collects one phrase for each output the options ask for, in a fixed order, then joins them into
 * one line of prose.
 */
#include "tools/flightcap/command/written_outputs.h"

#include <vector>

#include "tools/flightcap/messages/shown_text.h"

std::string writtenOutputs(const Options& options, uint32_t passes) {
    std::vector<std::string> items;
    if (options.rawDir) {
        items.push_back("frames.bin, palette.bin and texture.bin in " + shownPath(*options.rawDir));
    }
    if (options.pngDir) {
        uint32_t pictures = passes;
        if (options.shots) {
            pictures = 0;
            for (const ShotList::Range& range : options.shots->ranges()) {
                // Both ends of a range count: 3 to 5 gives 5 - 3 + 1 = 3 pictures.
                pictures += range.last - range.first + 1;
            }
        }
        items.push_back(std::to_string(pictures) + (pictures == 1 ? " PNG in " : " PNGs in ") +
                        shownPath(*options.pngDir));
    }
    for (const auto& file : {options.gifFile, options.videoFile}) {
        if (file) {
            items.push_back(shownPath(*file));
        }
    }
    if (options.hash) {
        items.push_back("the hashes on standard output");
    }
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        // The last item is joined by "and", the ones between by a comma: "a, b and c", or "a and
        // b" for two.
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    }
    return text;
}
