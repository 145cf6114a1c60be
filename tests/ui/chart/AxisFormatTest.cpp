/*
 * Checks axis labels against a table of values and then the decimal separator of another locale. A
 * label has at most three decimals, no trailing zeros and no zero before the separator.
 */
#include "ui/chart/AxisFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct LabelCase {
    double value;
    const char *expected;
};

class AxisLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(AxisLabel, FollowsHashDotHashHashHash)
{
    const LabelCase c = GetParam();
    EXPECT_EQ(QV::FormatAxisLabel(c.value, QLocale::c()), QString::fromLatin1(c.expected)) << c.value;
}

// Rounding comes before the zero test: 0.0004 rounds to nothing and gives an empty label, while
// 0.0005 becomes .001 and 1.9996 becomes 2. NaN and infinity also give an empty label instead of a
// word on the axis.
INSTANTIATE_TEST_SUITE_P(Table, AxisLabel,
                         ::testing::Values(LabelCase{0.0, ""}, LabelCase{-0.0, ""}, LabelCase{0.0004, ""},
                                           LabelCase{-0.0004, ""}, LabelCase{1.0, "1"}, LabelCase{0.5, ".5"},
                                           LabelCase{0.0005, ".001"}, LabelCase{1.25, "1.25"},
                                           LabelCase{2.0004, "2"}, LabelCase{1.9996, "2"},
                                           LabelCase{1234.5, "1234.5"}, LabelCase{433.92, "433.92"},
                                           LabelCase{1000000.0, "1000000"}, LabelCase{-1.0, "-1"},
                                           LabelCase{-0.25, "-.25"}, LabelCase{-150.125, "-150.125"},
                                           LabelCase{1e-7, ""}, LabelCase{NAN, ""}, LabelCase{INFINITY, ""}));

TEST(AxisLabelLocale, UsesTheDecimalSeparatorWithoutGrouping)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    // German would normally group this as 1.234,5; a label takes only the comma from the locale.
    EXPECT_EQ(QV::FormatAxisLabel(1234.5, german), QStringLiteral("1234,5"));
    EXPECT_EQ(QV::FormatAxisLabel(-0.75, german), QStringLiteral("-,75"));
}

} // namespace
