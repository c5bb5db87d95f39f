/*
 * Reads a list of passes into sorted ranges that neither overlap nor touch, so that a lookup can
 * use a binary search. Parsing checks each item as it is split off, and only a list that is good
 * throughout gets sorted and merged. The lookup and lastPass() both rely on that order.
 */
#include "tools/flightcap/input/shot_list.h"

#include <algorithm>

#include "tools/flightcap/messages/shown_text.h"
#include "tools/flightcap/messages/usage_error.h"
#include "tools/flightcap/messages/whole_number.h"

namespace {

// The upper bound is itself a uint32_t, so the cast cannot lose anything.
bool parsePass(const std::string& text, uint32_t maxPass, uint32_t& pass) {
    int64_t value = 0;
    if (readNumber(text, 0, maxPass, value) != NumberReading::good) {
        return false;
    }
    pass = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

ShotList ShotList::parse(const std::string& text, uint32_t maxPass) {
    std::vector<Range> ranges;
    size_t at = 0;
    while (true) {
        // Without a further comma the item runs to the end of the text, and that same value ends
        // the loop below.
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        const size_t dash = item.find('-');
        Range range = {};
        const bool good = dash == std::string::npos
                              ? parsePass(item, maxPass, range.first)
                              : parsePass(item.substr(0, dash), maxPass, range.first) &&
                                    parsePass(item.substr(dash + 1), maxPass, range.last);
        // A single pass is stored as a range of one, so 7 becomes 7-7.
        if (dash == std::string::npos) {
            range.last = range.first;
        }
        if (!good || range.first > range.last) {
            throw UsageError("--shots: '" + shownText(item) + "' in '" + shownText(text) +
                             "' is not a pass or a range A-B with A <= B, passes 0.." +
                             std::to_string(maxPass));
        }
        ranges.push_back(range);
        if (comma == text.size()) {
            break;
        }
        at = comma + 1;
    }

    // Once sorted by first pass, a range can only join the last one in the merged list.
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.first < b.first; });
    ShotList list;
    for (const Range& range : ranges) {
        // Merges overlapping and touching ranges (counted wide, so last + 1 cannot wrap).
        if (!list.ranges_.empty() && range.first <= uint64_t{list.ranges_.back().last} + 1) {
            // The larger end is kept because a range may lie inside the one before. "5-9,0-4,3"
            // sorts to 0-4, 3-3, 5-9: 3-3 leaves the end at 4, then 5-9 touches it and gives 0-9.
            list.ranges_.back().last = std::max(list.ranges_.back().last, range.last);
        } else {
            list.ranges_.push_back(range);
        }
    }
    return list;
}

// Merged ranges are in order of their last pass too, which the search needs. With 0-9 and 20-30,
// pass 15 finds 20-30 and fails on its first pass.
bool ShotList::contains(uint32_t pass) const {
    // The first range that ends at or after the pass is the only one that can hold it.
    const auto range = std::lower_bound(
        ranges_.begin(), ranges_.end(), pass,
        [](const Range& candidate, uint32_t value) { return candidate.last < value; });
    return range != ranges_.end() && range->first <= pass;
}
