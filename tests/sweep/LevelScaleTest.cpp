/*
 * Checks how the level axis is derived from a top level and either a bottom level or a
 * dB-per-division scale, with ten divisions to the axis. Extreme int values are included because
 * differences between them need more than 32 bits.
 */
#include "sweep/LevelScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using namespace QV;

TEST(LevelScale, BottomForDivisionRoundsToWholeDbAndRefusesWhatTheBoxesCannotHold)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    // The bottom is the top minus ten divisions: -20 with 12 dB gives -140. An empty result marks
    // a refusal, for scales outside 0.1 to 1000 dB, for NaN and for infinity.
    const struct {
        int top;
        double perDivision;
        std::optional<int> bottom;
    } cases[] = {
        {0, 10, -100},
        {-20, 12, -140},
        {10, 0.25, 7}, // 2.5 dB rounds away from zero
        {10, 0.1, 9},  // the finest scale
        {10, 1000, -9990},
        {10, 0.09, std::nullopt},
        {10, 0, std::nullopt},
        {10, -5, std::nullopt},
        {10, 1000.5, std::nullopt},
        {10, std::nan(""), std::nullopt},
        {10, std::numeric_limits<double>::infinity(), std::nullopt},
        {kMin + 100, 10, kMin},
        {kMin + 99, 10, std::nullopt}, // the bottom would not fit 32 bits
    };
    for (const auto &c : cases)
        EXPECT_EQ(BottomForDivision(c.top, c.perDivision), c.bottom) << c.top << " " << c.perDivision;
}

TEST(LevelScale, AxisIsTheRangeOrTheRangeAboutZeroWhileNormalizing)
{
    const struct {
        int top, bottom;
        bool normalized;
        double maximum, minimum, perDivision;
    } cases[] = {
        {0, -120, false, 0, -120, 12},
        {0, -120, true, 60, -60, 12},
        {-10, -15, false, -10, -15, 0.5},
        // the difference of two extreme boxes does not fit 32 bits
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), true, 2147483647.0, -2147483647.0,
         429496729.5},
    };
    for (const auto &c : cases) {
        const LevelAxisRange axis = LevelAxis(c.top, c.bottom, c.normalized);
        EXPECT_DOUBLE_EQ(axis.maximum, c.maximum) << c.top << " " << c.bottom;
        EXPECT_DOUBLE_EQ(axis.minimum, c.minimum) << c.top << " " << c.bottom;
        // The division size takes no normalized flag, because centering the range on zero keeps
        // its width: 120 dB gives 12 in both of the first rows.
        EXPECT_DOUBLE_EQ(LevelPerDivision(c.top, c.bottom), c.perDivision);
    }
}

} // namespace
