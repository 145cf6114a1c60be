/*
 * Runs three tables of values through the number helpers, one test per row. The two formatters are
 * called twice for each row, once with a US English and once with a German locale, so a row shows
 * which characters follow the locale (decimal point, group separator) and which stay the same
 * (exponent, NaN, Infinity). The parser takes no locale and is checked for the int it returns or
 * for its refusal. The rows share nothing but the two constant locales, so they can run in any
 * order.
 */
#include "core/NumberFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Both locales are named outright, so the expected texts do not depend on the language settings of
// the computer that runs the tests.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

struct GeneralCase {
    double value;
    const char *english;
    const char *german;
};

class FormatGeneralTest : public testing::TestWithParam<GeneralCase> {};

TEST_P(FormatGeneralTest, MatchesTheGeneralFormat)
{
    const GeneralCase &c = GetParam();
    // toStdString() makes this a comparison of contents with the C string; two char pointers would
    // be compared by address.
    EXPECT_EQ(QV::FormatGeneral(c.value, english).toStdString(), c.english);
    EXPECT_EQ(QV::FormatGeneral(c.value, german).toStdString(), c.german);
}

// Values from 0.0001 up to just below 1E+15 are written out, without group separators; outside
// that range the exponent form takes over, with a sign and at least two exponent digits. At most
// 15 significant digits remain and trailing zeros go: 20 * 299 / 300 keeps two digits before the
// point and thirteen after it. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatGeneralTest,
    testing::Values(GeneralCase{100.1, "100.1", "100,1"}, GeneralCase{100.0, "100", "100"},
                    GeneralCase{0.0, "0", "0"}, GeneralCase{-0.0, "0", "0"},
                    GeneralCase{-1.5, "-1.5", "-1,5"}, GeneralCase{1234567.25, "1234567.25", "1234567,25"},
                    // 0.1 + 0.2 is 0.30000000000000004: 15 digits hide the binary error
                    GeneralCase{0.1 + 0.2, "0.3", "0,3"},
                    GeneralCase{1.23456789012345678, "1.23456789012346", "1,23456789012346"},
                    GeneralCase{20.0 * 299 / 300, "19.9333333333333", "19,9333333333333"},
                    GeneralCase{0.0001, "0.0001", "0,0001"},
                    GeneralCase{0.00012345, "0.00012345", "0,00012345"}, GeneralCase{1e-5, "1E-05", "1E-05"},
                    GeneralCase{-1.5e-7, "-1.5E-07", "-1,5E-07"},
                    GeneralCase{123456789012345.0, "123456789012345", "123456789012345"},
                    GeneralCase{1e15, "1E+15", "1E+15"},
                    // rounding to 15 digits carries into the next power of ten
                    GeneralCase{999999999999999.9, "1E+15", "1E+15"},
                    GeneralCase{2.5e100, "2.5E+100", "2,5E+100"},
                    GeneralCase{std::numeric_limits<double>::quiet_NaN(), "NaN", "NaN"},
                    GeneralCase{-std::numeric_limits<double>::infinity(), "-Infinity", "-Infinity"}));

// Unlike in the general format, decimals is the exact number of digits after the point, so zeros
// are filled in: 433.8 with 3 gives 433.800.
struct FixedCase {
    double value;
    int decimals;
    bool grouping;
    const char *english;
    const char *german;
};

class FormatFixedTest : public testing::TestWithParam<FixedCase> {};

// 0.125 is exact in binary and so a true tie: rounding half to even would give 0.12, while the
// table wants 0.13, and -0.13 for the negative value.
TEST_P(FormatFixedTest, RoundsHalfAwayFromZero)
{
    const FixedCase &c = GetParam();
    EXPECT_EQ(QV::FormatFixed(c.value, c.decimals, english, c.grouping).toStdString(), c.english);
    EXPECT_EQ(QV::FormatFixed(c.value, c.decimals, german, c.grouping).toStdString(), c.german);
}

// The sign is settled after rounding, so -0.001 with two decimals is a plain 0.00. Grouping also
// has to follow rounding: 999.9996 carries to 1000.000 and only then needs a separator. 1e20 is
// larger than a 64-bit integer can hold, and must still come out with all its digits.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatFixedTest,
    testing::Values(FixedCase{150.0, 2, false, "150.00", "150,00"}, FixedCase{0.0, 2, false, "0.00", "0,00"},
                    // binary 2.675 lies just below the half; the 15-digit decimal is exactly the half
                    FixedCase{2.675, 2, false, "2.68", "2,68"}, FixedCase{0.125, 2, false, "0.13", "0,13"},
                    FixedCase{-0.125, 2, false, "-0.13", "-0,13"},
                    FixedCase{-0.001, 2, false, "0.00", "0,00"}, FixedCase{9.995, 2, false, "10.00", "10,00"},
                    FixedCase{0.0005, 3, false, "0.001", "0,001"}, FixedCase{-75.5, 0, false, "-76", "-76"},
                    FixedCase{433.8, 3, false, "433.800", "433,800"},
                    FixedCase{1234567.891, 2, true, "1,234,567.89", "1.234.567,89"},
                    FixedCase{-1234.5, 2, true, "-1,234.50", "-1.234,50"},
                    FixedCase{999.9996, 3, true, "1,000.000", "1.000,000"},
                    FixedCase{123.0, 2, true, "123.00", "123,00"},
                    FixedCase{1e20, 2, false, "100000000000000000000.00", "100000000000000000000,00"}));

// An empty expected value means that the text is refused, which keeps a refusal distinct from a
// parsed 0.
struct WholeCase {
    const char *text;
    std::optional<int> expected;
};

class ParseWholeNumberTest : public testing::TestWithParam<WholeCase> {};

TEST_P(ParseWholeNumberTest, AcceptsOnlySignedThirtyTwoBitDecimals)
{
    EXPECT_EQ(QV::ParseWholeNumber(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << "text '" << GetParam().text << "'";
}

// White space around the number is dropped, but inside it, even between sign and digits, it makes
// the text invalid. One step past either end of the int range is refused rather than clamped:
// 2147483647 parses, 2147483648 does not.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseWholeNumberTest,
    testing::Values(WholeCase{"300", 300}, WholeCase{"    300", 300}, WholeCase{"  1000 ", 1000},
                    WholeCase{"\t42\r\n", 42}, WholeCase{"-120", -120}, WholeCase{"+5", 5},
                    WholeCase{"007", 7}, WholeCase{"2147483647", 2147483647},
                    WholeCase{"-2147483648", std::numeric_limits<int>::min()},
                    WholeCase{"2147483648", std::nullopt}, WholeCase{"-2147483649", std::nullopt},
                    WholeCase{"99999999999999999999", std::nullopt}, WholeCase{"12.5", std::nullopt},
                    WholeCase{"", std::nullopt}, WholeCase{"   ", std::nullopt}, WholeCase{"-", std::nullopt},
                    WholeCase{"- 5", std::nullopt}, WholeCase{"1 000", std::nullopt},
                    WholeCase{"1,000", std::nullopt}, WholeCase{"0x10", std::nullopt},
                    WholeCase{"auto", std::nullopt}));

} // namespace
