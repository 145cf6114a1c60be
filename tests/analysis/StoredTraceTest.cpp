/*
 * Exercises storing a live trace, showing it, normalizing against it and reading the level a user
 * types. LiveTrace builds a store whose Storage deliberately disagrees with its Measurement, so
 * ExpectStored passes only once the stored points have really been rewritten. The calls under test
 * change the store, a StorageMenuState or both, and the tests check them after each switch. Two
 * tables supply the levels, axis limits and typed texts.
 */
#include "TraceFixture.h"

#include "analysis/StoredTrace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace QV {
namespace {

using fixture::MakeTrace;

TraceStore LiveTrace()
{
    // The live points lie at 100, 100.5 and 101 MHz. Storage then gets x = 0 and y = 7, which
    // match no expected result in these tests, so a store call that skips a point or one
    // coordinate is noticed.
    TraceStore store = MakeTrace({-30.0, -45.5, -80.25}, 100.0, 0.5);
    for (TracePoint &p : store.Storage.points) {
        p.x = 0.0;
        p.y = 7.0;
    }
    store.Storage.visible = false;
    return store;
}

void ExpectStored(const TraceStore &store, double offset)
{
    // The loop indexes Storage by the size of Measurement, so unequal sizes must stop here. ASSERT
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(store.Storage.points.size(), store.Measurement.points.size());
    for (std::size_t i = 0; i < store.Measurement.points.size(); ++i) {
        EXPECT_DOUBLE_EQ(store.Storage.points[i].x, store.Measurement.points[i].x) << "point " << i;
        // With offset -10 the live level -45.5 must be stored as -35.5.
        EXPECT_DOUBLE_EQ(store.Storage.points[i].y, store.Measurement.points[i].y - offset) << "point " << i;
    }
}

TEST(StoredTrace, StoreWhileSubtractingCopiesTheTraceAsDrawn)
{
    TraceStore store = LiveTrace();
    StorageMenuState state;
    // Subtraction is switched on before storing to show that it does not leak into the copy: the
    // offset expected below stays 0.
    ToggleSubtract(state);
    ASSERT_TRUE(state.subtract);

    Store(store);
    ExpectStored(store, 0.0);
    EXPECT_TRUE(state.subtract);
    EXPECT_FALSE(store.Storage.visible);
}

TEST(StoredTrace, ShowStoredFollowsItsOwnCheckMark)
{
    TraceStore store = LiveTrace();
    StorageMenuState state;
    ToggleShowStored(store, state);
    EXPECT_TRUE(state.showStored);
    EXPECT_TRUE(store.Storage.visible);
    ToggleShowStored(store, state);
    EXPECT_FALSE(state.showStored);
    EXPECT_FALSE(store.Storage.visible);
}

// One row: the level to subtract, the chart limits before normalizing, and the axis NormalizeOn
// must return for them.
struct NormalizeCase {
    double level;
    int maxLevel;
    int minLevel;
    LevelAxis axis;
};

class Normalize : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(Normalize, StoresLiveMinusLevelAndCentresTheAxis)
{
    const NormalizeCase &c = GetParam();
    TraceStore store = LiveTrace();
    StorageMenuState state;
    const LevelAxis axis = NormalizeOn(store, state, c.level, c.maxLevel, c.minLevel);

    ExpectStored(store, c.level);
    EXPECT_TRUE(state.normalized);
    EXPECT_TRUE(state.subtract);
    EXPECT_FALSE(store.Storage.visible);
    EXPECT_EQ(axis, c.axis);

    // A reading equal to the live level is then drawn at the level, one 3 dB stronger 3 dB above it.
    const double live = store.Measurement.points[1].y;
    // For level 20 the stored point is -45.5 - 20 = -65.5, and -45.5 + 65.5 gives 20 back.
    EXPECT_DOUBLE_EQ(live - store.Storage.points[1].y, c.level);
    EXPECT_DOUBLE_EQ(live + 3.0 - store.Storage.points[1].y, c.level + 3.0);

    // NormalizeOff must return the limits it is given, not the centred ones: 10 and -125 come back
    // as such rather than as 67 and -67.
    const LevelAxis off = NormalizeOff(state, c.maxLevel, c.minLevel);
    EXPECT_FALSE(state.normalized);
    EXPECT_FALSE(state.subtract);
    EXPECT_EQ(off, (LevelAxis{static_cast<double>(c.maxLevel), static_cast<double>(c.minLevel)}));
    ExpectStored(store, c.level); // switching off keeps the stored trace
}

// Each expected axis is half the span either way from zero, rounded down to whole dB: 0 to -121
// spans 121 and gives 60, 10 to -125 spans 135 and gives 67. The level has no part in it, as the
// first two rows show.
INSTANTIATE_TEST_SUITE_P(Table, Normalize,
                         ::testing::Values(NormalizeCase{0.0, 0, -120, {60.0, -60.0}},
                                           NormalizeCase{-10.0, 0, -120, {60.0, -60.0}},
                                           NormalizeCase{20.0, 0, -121, {60.0, -60.0}},
                                           NormalizeCase{-120.0, 10, -125, {67.0, -67.0}},
                                           NormalizeCase{5.0, -20, -30, {5.0, -5.0}}));

struct LevelTextCase {
    // Becomes the suffix of the generated test name, so it must be unique and free of blanks and
    // punctuation.
    std::string name;
    const char *text;
    const char *locale;
    std::optional<double> level;
    const char *caption; // nullptr when accepted
};

class NormalizeLevelText : public ::testing::TestWithParam<LevelTextCase> {};

TEST_P(NormalizeLevelText, AcceptedOrRefused)
{
    const LevelTextCase &c = GetParam();
    const NormalizeRequest r =
        ReadNormalizeLevel(QString::fromUtf8(c.text), QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(r.level, c.level);
    if (c.caption) {
        // Must be fatal, because the lines below dereference the message.
        ASSERT_TRUE(r.message.has_value());
        EXPECT_EQ(r.message->caption, QString::fromLatin1(c.caption));
        EXPECT_FALSE(r.message->text.isEmpty());
        if (r.message->caption == "Out of Range") {
            EXPECT_EQ(r.message->text, "Level must be between -120 and +20");
        }
    } else {
        EXPECT_FALSE(r.message.has_value());
    }
}

// The locale decides what a comma means: -10,5 is -10.5 in German, while -1,000 is minus one
// thousand in US English and so out of range. 1e999 does not fit a double and is expected as an
// unreadable number, not as one out of range.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalizeLevelText,
    ::testing::Values(LevelTextCase{"Zero", "0", "C", 0.0, nullptr},
                      LevelTextCase{"UpperBound", "+20", "C", 20.0, nullptr},
                      LevelTextCase{"AboveUpperBound", "20.5", "C", std::nullopt, "Out of Range"},
                      LevelTextCase{"LowerBound", "-120", "C", -120.0, nullptr},
                      LevelTextCase{"BelowLowerBound", "-121", "C", std::nullopt, "Out of Range"},
                      LevelTextCase{"BlanksAndExponent", "  -1.5e1 ", "C", -15.0, nullptr},
                      LevelTextCase{"GermanDecimalComma", "-10,5", "de_DE", -10.5, nullptr},
                      LevelTextCase{"GroupSeparator", "-1,000", "en_US", std::nullopt, "Out of Range"},
                      LevelTextCase{"NotANumber", "ten", "C", std::nullopt, "Error"},
                      LevelTextCase{"Empty", "", "C", std::nullopt, "Error"},
                      LevelTextCase{"TooLarge", "1e999", "C", std::nullopt, "Error"}),
    [](const auto &p) { return p.param.name; });

} // namespace
} // namespace QV
