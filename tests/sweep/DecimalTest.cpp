/*
 * Checks decimal numbers held as a whole number and a count of decimals, from doubles and typed
 * text through comparison to shown text, and then the input fields built on them.
 * Decimal::exact(n, s) stands for n divided by 10 to the power s, so exact(1001, 3) is 1.001, and
 * most expectations are stated that way. The fields come from MakeSpinBox with their range and
 * starting value already set, and each test makes its own, so steps within a test depend on order
 * but tests do not.
 */
#include "core/Decimal.h"
#include "core/DecimalField.h"
#include "core/SpinBoxTable.h"

#include <gtest/gtest.h>

namespace {

using QV::Decimal;

// Passed explicitly so the results do not depend on the machine's default locale. ParseCase keeps
// pointers to these two objects.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

struct FromDoubleCase {
    double value;
    const char *exact;
};

// Cutting to 15 digits removes binary noise: 0.1 + 0.2 is 0.30000000000000004 as a double and
// becomes 0.3. Large values lose whole digits too, so 123456789012345678 ends in 346000.
TEST(DecimalTest, FromDoubleKeepsFifteenSignificantDigits)
{
    const FromDoubleCase cases[] = {
        {(100'000'000.0 + 0.5) / 1e6, "100.0000005"},
        {433800000.1, "433800000.1"},
        {0.1 + 0.2, "0.3"},
        {(0.0 + 0.5) / 1e6, "0.0000005"},
        {-1000.0, "-1000"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345678.0, "123456789012346000"},
        {0.0, "0"},
    };
    for (const FromDoubleCase &c : cases) {
        const auto d = Decimal::fromDouble(c.value);
        ASSERT_TRUE(d.has_value()) << c.exact;
        EXPECT_EQ(d->toPlainString().toStdString(), c.exact);
    }
    // Values that cannot be held give an empty optional, not a clamped number.
    EXPECT_FALSE(Decimal::fromDouble(1e30).has_value());
    EXPECT_FALSE(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()).has_value());
}

TEST(DecimalTest, ToDoubleIsTheNearestDouble)
{
    EXPECT_EQ(Decimal::exact(1001, 3).toDouble(), 1.001);
    EXPECT_EQ(Decimal::exact(1000000005, 7).toDouble(), 100.0000005);
    EXPECT_EQ(Decimal::exact(4338000001, 1).toDouble(), 433800000.1);
    EXPECT_EQ(Decimal::exact(-3).toDouble(), -3.0);
    // 0.1 in 18 decimals still rounds to the double nearest 0.1
    EXPECT_EQ(Decimal::exact(100000000000000000, 18).toDouble(), 0.1);
}

TEST(DecimalTest, ComparesByValueAcrossScales)
{
    EXPECT_EQ(Decimal::exact(100), Decimal::exact(100000, 3));
    EXPECT_LT(Decimal::exact(1000000005, 7), Decimal::exact(1000000006, 7));
    EXPECT_GT(Decimal::exact(1000), Decimal::exact(9999999, 4));
    // On a common scale of 18 decimals the left side would be -4.4e27, beyond 64 bits, so the
    // comparison has to cope with that size.
    EXPECT_LT(Decimal::exact(-4'400'000'000), Decimal::exact(5, 18));
    // -123.4567 goes towards zero, giving -123 and not -124.
    EXPECT_EQ(Decimal::exact(-1234567, 4).truncated(), -123);
    EXPECT_EQ(Decimal::exact(4338000001, 1).truncated(), 433'800'000);
}

struct TextCase {
    Decimal value;
    int decimals;
    bool grouping;
    const char *english;
    const char *german;
};

// 1.0005 lies halfway and becomes 1.001, where rounding half to even would give 1.000; the
// negative value mirrors it. 9.999995 carries into a new digit and shows as 10.000.
TEST(DecimalTest, ShownTextRoundsHalfAwayFromZero)
{
    const TextCase cases[] = {
        {Decimal::exact(1000000005, 7), 3, true, "100.000", "100,000"},
        {Decimal::exact(4338000001, 1), 0, true, "433,800,000", "433.800.000"},
        {Decimal::exact(10005, 4), 3, false, "1.001", "1,001"},
        {Decimal::exact(-10005, 4), 3, false, "-1.001", "-1,001"},
        {Decimal::exact(-1000), 3, true, "-1,000.000", "-1.000,000"},
        {Decimal::exact(9999995, 6), 3, false, "10.000", "10,000"},
    };
    for (const TextCase &c : cases) {
        EXPECT_EQ(c.value.toString(c.decimals, english, c.grouping).toStdString(), c.english);
        EXPECT_EQ(c.value.toString(c.decimals, german, c.grouping).toStdString(), c.german);
    }
}

struct ParseCase {
    const char *text;
    const QLocale *locale;
    const char *exact; // nullptr: refused
};

// The locale decides what a comma means: "1,234.5" is 1234.5 in English, while "1,5" is 1.5 in
// German. A trailing minus counts as a sign, but exponents and a 20-digit number are refused.
TEST(DecimalTest, ParsesTypedText)
{
    const ParseCase cases[] = {
        {"150", &english, "150"},
        {" 1.001 ", &english, "1.001"},
        {"1,234.5", &english, "1234.5"},
        {"-433.8", &english, "-433.8"},
        {"12-", &english, "-12"},
        {"1,5", &german, "1.5"},
        {"1.000,25", &german, "1000.25"},
        {".5", &english, "0.5"},
        {"100.0000005", &english, "100.0000005"},
        {"", &english, nullptr},
        {"abc", &english, nullptr},
        {"1.2.3", &english, nullptr},
        {"1e5", &english, nullptr},
        {"99999999999999999999", &english, nullptr},
    };
    for (const ParseCase &c : cases) {
        const auto d = Decimal::parse(QString::fromUtf8(c.text), *c.locale);
        if (c.exact == nullptr) {
            EXPECT_FALSE(d.has_value()) << c.text;
        } else {
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(d->toPlainString().toStdString(), c.exact) << c.text;
        }
    }
}

TEST(DecimalFieldTest, RefusesValuesOutOfRangeAndKeepsFullPrecision)
{
    QV::DecimalField span = QV::MakeSpinBox(QV::SpinBox::spanFreqBox);
    EXPECT_EQ(span.value(), Decimal::exact(300));
    EXPECT_TRUE(span.set(Decimal::exact(1000000005, 7)));
    EXPECT_EQ(span.value(), Decimal::exact(1000000005, 7));
    // Only the shown text is rounded to three decimals; the value keeps its seventh.
    EXPECT_EQ(span.text(english, true).toStdString(), "100.000");
    EXPECT_FALSE(span.set(Decimal::exact(1200)));
    EXPECT_FALSE(span.set(Decimal::exact(-1, 3)));
    // Both refused calls, 1200 and -0.001, leave the earlier value in place. The upper limit of
    // 1000 itself is accepted.
    EXPECT_EQ(span.value(), Decimal::exact(1000000005, 7));
    EXPECT_TRUE(span.set(Decimal::exact(1000)));
}

TEST(DecimalFieldTest, TypedValuesAreClampedAndBadTextIsIgnored)
{
    QV::DecimalField center = QV::MakeSpinBox(QV::SpinBox::centerFreqBox);
    // Unlike set, typed input beyond the range still succeeds and is moved to the nearest limit,
    // here 1000. Only unreadable text returns false.
    EXPECT_TRUE(center.commitTyped(QStringLiteral("2000"), english));
    EXPECT_EQ(center.value(), Decimal::exact(1000));
    EXPECT_TRUE(center.commitTyped(QStringLiteral("-1,500"), english));
    EXPECT_EQ(center.value(), Decimal::exact(-1000));
    EXPECT_TRUE(center.commitTyped(QStringLiteral("433.1234"), english));
    EXPECT_EQ(center.value(), Decimal::exact(4331234, 4));
    EXPECT_FALSE(center.commitTyped(QStringLiteral("MHz"), english));
    EXPECT_EQ(center.value(), Decimal::exact(4331234, 4));
}

TEST(DecimalFieldTest, ArrowsStepAndStopAtTheEnds)
{
    QV::DecimalField center = QV::MakeSpinBox(QV::SpinBox::centerFreqBox);
    center.setIncrement(Decimal::exact(30));
    // The field starts at 150, so two steps of 30 give 210.
    center.stepBy(2);
    EXPECT_EQ(center.value(), Decimal::exact(210));
    // 210 + 100 * 30 would be 3210, so the value stops at 1000. The excess is not remembered: one
    // step down gives 970.
    center.stepBy(100);
    EXPECT_EQ(center.value(), Decimal::exact(1000));
    center.stepBy(-1);
    EXPECT_EQ(center.value(), Decimal::exact(970));
}

} // namespace
