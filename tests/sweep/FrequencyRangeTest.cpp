#include "sweep/FrequencyRange.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct GuardCase {
    double x;
    bool logScale;
    double expected;
};

TEST(GuardTest, KeepsLogarithmicValuesPositive)
{
    const GuardCase cases[] = {{-5, true, 1e-7}, {0, true, 1e-7},
                               {0.5, true, 0.5}, {-5, false, -5},
                               {0, false, 0},    {std::numeric_limits<double>::quiet_NaN(), true, 1e-7}};
    for (const GuardCase &c : cases)
        EXPECT_EQ(QV::Guard(c.x, c.logScale), c.expected) << c.x << " log " << c.logScale;
}

struct RoundCase {
    double f;
    std::int64_t span;
    int points;
    double expected;
};

TEST(RoundFreqTest, CutsTowardZeroToThePowerOfTenBelowTheStep)
{
    const RoundCase cases[] = {
        {123.456789, 300'000'000, 300, 123.4},   // step 1 MHz -> 100 kHz
        {123.456789, 1'000'000, 1000, 123.4567}, // step 1 kHz -> 100 Hz
        {123.456789, 1'000, 1000, 123.456789},   // step 1 Hz -> 1 Hz
        {123.456789, 50'000, 1000, 123.45678},   // step 50 Hz -> 10 Hz
        {123.456789, 100'000, 1000, 123.45678},  // step 100 Hz -> 10 Hz, strictly below
        {123.456789, 101'000, 1000, 123.4567},   // step 101 Hz -> 100 Hz
        {-123.456789, 300'000'000, 300, -123.4}, // toward zero
        {123.456789, 0, 300, 123.456789},
    };
    for (const RoundCase &c : cases)
        EXPECT_NEAR(QV::roundFreq(c.f, c.span, c.points), c.expected, 1e-9) << c.span << "/" << c.points;
}

} // namespace
