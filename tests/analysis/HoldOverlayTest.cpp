/*
 * Checks the highest and lowest level held for each point over several sweeps. resize() sets the
 * number of points, update() feeds one reading by index and completeSweep() counts a finished
 * sweep. A point without a reading stays NaN in both lists, and revision() stands still when a
 * reading is refused.
 */
#include "analysis/HoldOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace QV {
namespace {

// An empty list passes too, so this proves something only beside a check of the size.
bool AllNaN(const std::vector<double> &levels)
{
    for (const double v : levels) {
        if (!std::isnan(v))
            return false;
    }
    return true;
}

TEST(HoldOverlay, KeepsTheRunningMaximumAndMinimumPerPoint)
{
    HoldOverlay holds;
    holds.resize(3);
    ASSERT_EQ(holds.size(), 3);
    EXPECT_TRUE(AllNaN(holds.maxLevels()));
    EXPECT_TRUE(AllNaN(holds.minLevels()));

    // Two sweeps; point 2 gets no reading at all.
    const double sweeps[][2] = {{-50.0, -60.0}, {-40.0, -70.0}};
    // Point 0 reads -50 then -40, so its maximum moves and its minimum stays; point 1 reads -60
    // then -70, the other way round.
    for (const auto &sweep : sweeps) {
        holds.update(0, sweep[0]);
        holds.update(1, sweep[1]);
        holds.completeSweep();
    }
    EXPECT_DOUBLE_EQ(holds.maxLevels()[0], -40.0);
    EXPECT_DOUBLE_EQ(holds.minLevels()[0], -50.0);
    EXPECT_DOUBLE_EQ(holds.maxLevels()[1], -60.0);
    EXPECT_DOUBLE_EQ(holds.minLevels()[1], -70.0);
    EXPECT_TRUE(std::isnan(holds.maxLevels()[2]));
    EXPECT_TRUE(std::isnan(holds.minLevels()[2]));
    EXPECT_EQ(holds.sweeps(), 2);
}

TEST(HoldOverlay, IgnoresReadingsItCannotHold)
{
    HoldOverlay holds;
    holds.resize(2);
    holds.update(0, -30.0);
    const auto revision = holds.revision();
    // Below the first index, one past the last, and no number: each must leave both the levels and
    // the revision alone.
    holds.update(-1, 10.0);
    holds.update(2, 10.0);
    holds.update(0, std::nan(""));
    EXPECT_EQ(holds.revision(), revision);
    EXPECT_DOUBLE_EQ(holds.maxLevels()[0], -30.0);
    EXPECT_DOUBLE_EQ(holds.minLevels()[0], -30.0);
    holds.update(0, 5.0);
    EXPECT_GT(holds.revision(), revision);
    EXPECT_DOUBLE_EQ(holds.maxLevels()[0], 5.0);

    HoldOverlay unsized;
    unsized.update(0, 1.0);
    EXPECT_EQ(unsized.size(), 0);
}

TEST(HoldOverlay, ClearingRules)
{
    HoldOverlay holds;
    holds.resize(4);
    // Kept to compare later: the address stays the same only while the list is refilled in place.
    const double *storage = holds.maxLevels().data();
    holds.update(1, -20.0);
    holds.completeSweep();

    // The same count keeps the holds (and their storage); a rebuild at every sweep start is free.
    holds.resize(4);
    EXPECT_DOUBLE_EQ(holds.maxLevels()[1], -20.0);
    EXPECT_EQ(holds.maxLevels().data(), storage);
    EXPECT_EQ(holds.sweeps(), 1);

    // "Clear Holds" and a fresh start forget every reading but keep the size.
    holds.clear();
    EXPECT_EQ(holds.size(), 4);
    EXPECT_TRUE(AllNaN(holds.maxLevels()));
    EXPECT_TRUE(AllNaN(holds.minLevels()));
    EXPECT_EQ(holds.sweeps(), 0);
    EXPECT_EQ(holds.maxLevels().data(), storage);

    // A new point count starts over.
    holds.update(3, -1.0);
    // The reading at point 3 would still fit in six points, yet it must go.
    holds.resize(6);
    EXPECT_EQ(holds.size(), 6);
    EXPECT_EQ(holds.minLevels().size(), 6u);
    EXPECT_TRUE(AllNaN(holds.maxLevels()));
    EXPECT_TRUE(AllNaN(holds.minLevels()));
    // A negative count is taken as no points.
    holds.resize(-5);
    EXPECT_EQ(holds.size(), 0);
}

} // namespace
} // namespace QV
