/*
 * Checks the 256-entry sine table under two argument rules, one taken from checkerfly and one from
 * mazewalk. Each test builds its own tables through tableOf and reads them with sinAt, so no state
 * passes between tests. Chosen rows are compared with written values, then the shape is checked
 * over the whole index range, and last the series table is compared with the one built at run
 * time.
 */
#include "engine/sine_table.h"

#include <gtest/gtest.h>

#include "scenes/checkerfly/checkerfly_scene.h"
#include "scenes/mazewalk/mazewalk_scene.h"

namespace {

SineTable tableOf(SineArgument rule) {
    SineTable table;
    buildSineTable(table, rule);
    return table;
}

struct TellingRow {
    int index;
    int piRule;
    int ruleOf40_4;
};

// The telling rows of the two tables: where rounding or the two periods could go wrong.
constexpr TellingRow tellingRows[] = {
    {0, 0, 0},       {1, 3, 3},         {2, 6, 6},         {29, 83, 84},      {42, 109, 109},
    {63, 127, 127},  {64, 127, 127},    {96, 88, 88},      {127, 0, 0},       {128, -3, -3},
    {160, -93, -93}, {191, -127, -127}, {192, -127, -127}, {194, -127, -126}, {224, -86, -86},
    {253, -3, -3},   {254, 0, 1},       {255, 3, 4},
};

TEST(SineTable, TellingRowsOfBothRules) {
    const SineTable pi = tableOf(CheckerflyScene::sineArgument);
    const SineTable rule40 = tableOf(MazewalkScene::sineArgument);
    for (const TellingRow& row : tellingRows) {
        EXPECT_EQ(sinAt(pi, row.index), row.piRule) << "pi rule, index " << row.index;
        EXPECT_EQ(sinAt(rule40, row.index), row.ruleOf40_4) << "40.4 rule, index " << row.index;
    }
}

TEST(SineTable, PiRuleHoldsExactlyOnePeriod) {
    const SineTable pi = tableOf(CheckerflyScene::sineArgument);
    // Half a period is 127 entries, so the sign flips 127 further on and the half mirrors about
    // 63.5. Entries 254 and 255 already begin the next period: 0 and 3, as at 0 and 1.
    for (int i = 0; i <= 127; ++i) {
        EXPECT_EQ(sinAt(pi, 127 - i), sinAt(pi, i)) << i;
        EXPECT_EQ(sinAt(pi, i + 127), -sinAt(pi, i)) << i;
    }
    // Comparing truth values checks both directions: the extreme holds at these eight indexes and
    // nowhere else.
    for (int i = 0; i < 256; ++i) {
        const bool peak = i >= 60 && i <= 67;
        const bool trough = i >= 187 && i <= 194;
        EXPECT_EQ(sinAt(pi, i) == 127, peak) << i;
        EXPECT_EQ(sinAt(pi, i) == -127, trough) << i;
    }
}

TEST(SineTable, RuleOf40_4PeaksAndTroughs) {
    const SineTable table = tableOf(MazewalkScene::sineArgument);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(sinAt(table, i) == 127, i >= 60 && i <= 67) << i;
        // The trough is one entry shorter than under the pi rule: index 194 is already back at
        // -126.
        EXPECT_EQ(sinAt(table, i) == -127, i >= 187 && i <= 193) << i;
    }
}

TEST(SineTable, IndexWrapsToLowEightBitsAndSignExtends) {
    const SineTable pi = tableOf(CheckerflyScene::sineArgument);
    EXPECT_EQ(sinAt(pi, 256), sinAt(pi, 0));
    // The low byte of -1 is 255, and that entry is 3.
    EXPECT_EQ(sinAt(pi, -1), 3);
    EXPECT_EQ(sinAt(pi, 319), sinAt(pi, 63));
    EXPECT_EQ(sinAt(pi, 0x1234 * 256 + 128), -3);
    // A negative entry keeps its sign in wider arithmetic.
    EXPECT_EQ(1000 + sinAt(pi, 128), 997);
}

// The table a program without a maths unit carries, made by the compiler (constexpr), equals the
// one made at start-up with the library's sine, entry for entry, under both rules.
TEST(SineTable, TableMadeWithTheProgramEqualsTheStartUpTable) {
    // Declaring the table constexpr makes the build fail if seriesSineTable cannot be evaluated as
    // a constant.
    constexpr SineTable piBuilt = seriesSineTable(CheckerflyScene::sineArgument);
    constexpr SineTable rule40Built = seriesSineTable(MazewalkScene::sineArgument);
    const SineTable pi = tableOf(CheckerflyScene::sineArgument);
    const SineTable rule40 = tableOf(MazewalkScene::sineArgument);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(sinAt(piBuilt, i), sinAt(pi, i)) << "pi rule, index " << i;
        EXPECT_EQ(sinAt(rule40Built, i), sinAt(rule40, i)) << "40.4 rule, index " << i;
    }
}

}  // namespace
