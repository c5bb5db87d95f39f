// --shots LIST: the passes to take a picture of, written "0,10,100-120": single passes and
// inclusive ranges, separated by commas, in any order, overlaps allowed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ShotList {
  public:
    struct Range {
        uint32_t first;
        uint32_t last;  // inclusive
    };

    // Throws UsageError naming the item that is not a pass or a range A-B with A <= B.
    static ShotList parse(const std::string& text, uint32_t maxPass);

    bool contains(uint32_t pass) const;
    // The highest pass named, so a list reaching past the flight is reported before it runs.
    uint32_t lastPass() const { return ranges_.back().last; }
    const std::vector<Range>& ranges() const { return ranges_; }

  private:
    std::vector<Range> ranges_;  // sorted, disjoint, never empty
};
