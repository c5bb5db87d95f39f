/*
 * Checks the list of passes given to --shots, from its text to the ranges kept. parse() takes the
 * text and the highest pass allowed, and the result is asked through contains(), lastPass() and
 * ranges(). Good lists are probed on both sides of their edges, and bad ones must throw a
 * UsageError that quotes the faulty item.
 */
#include "tools/flightcap/input/shot_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/flightcap/messages/usage_error.h"

namespace {

// The highest pass accepted, so 100000000 is the first number refused.
constexpr uint32_t maxPass = 99'999'999;

struct GoodList {
    const char* text;
    std::vector<uint32_t> inside;
    // Mostly the direct neighbours of the named passes, where a range that is off by one would
    // show.
    std::vector<uint32_t> outside;
    uint32_t lastPass;
};

TEST(ShotList, HoldsExactlyThePassesNamed) {
    const GoodList cases[] = {
        {"0", {0}, {1, 2}, 0},
        {"0,10,100-120", {0, 10, 100, 101, 119, 120}, {1, 9, 11, 99, 121}, 120},
        {"7,3,5", {3, 5, 7}, {0, 4, 6, 8}, 7},
        {"5-9,7-12,13", {5, 9, 10, 12, 13}, {4, 14}, 13},  // overlapping and touching ranges
        {"4-4", {4}, {3, 5}, 4},
        {"99999999", {maxPass}, {0, maxPass - 1}, maxPass},
        {"+2-+3", {2, 3}, {1, 4}, 3},  // a plus sign as in scripts and the other options
    };
    for (const GoodList& list : cases) {
        SCOPED_TRACE(list.text);
        const ShotList shots = ShotList::parse(list.text, maxPass);
        for (const uint32_t pass : list.inside) {
            EXPECT_TRUE(shots.contains(pass)) << pass;
        }
        for (const uint32_t pass : list.outside) {
            EXPECT_FALSE(shots.contains(pass)) << pass;
        }
        EXPECT_EQ(shots.lastPass(), list.lastPass);
    }
}

TEST(ShotList, MergesIntoDisjointSortedRanges) {
    const ShotList shots = ShotList::parse("20-30,1,2,3,25-40,0", maxPass);
    // The single passes 1, 2, 3 and 0 touch and become 0 to 3, though 0 comes last in the text;
    // 20-30 and 25-40 overlap and become 20 to 40.
    ASSERT_EQ(shots.ranges().size(), 2u);
    EXPECT_EQ(shots.ranges()[0].first, 0u);
    EXPECT_EQ(shots.ranges()[0].last, 3u);
    EXPECT_EQ(shots.ranges()[1].first, 20u);
    EXPECT_EQ(shots.ranges()[1].last, 40u);
}

TEST(ShotList, RejectsWhatIsNotAPassOrRangeNamingTheItem) {
    const struct {
        const char* text;
        const char* item;
    } cases[] = {
        {"", "''"},
        {"1,,2", "''"},
        {"1,", "''"},
        {",1", "''"},
        {"120-100", "'120-100'"},
        {"a", "'a'"},
        {"1-", "'1-'"},
        {"-5", "'-5'"},
        {"1-2-3", "'1-2-3'"},
        {" 1", "' 1'"},
        {"+-1", "'+-1'"},
        {"1-+-2", "'1-+-2'"},
        {"0x10", "'0x10'"},
        {"100000000", "'100000000'"},  // past the last pass a flight can have
        {"99999999999", "'99999999999'"},
    };
    for (const auto& list : cases) {
        SCOPED_TRACE(list.text);
        try {
            ShotList::parse(list.text, maxPass);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(std::string("--shots: ") + list.item), std::string::npos)
                << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

}  // namespace
