/*
 * Checks a spin box that holds an exact decimal while its line edit shows a rounded,
 * locale-grouped text. The fixture builds the box, fixes the locale and sets the starting value
 * anew; the tests then drive it from code through setValue and stepBy, or as a user through typed
 * text and Return. A value out of range is refused from code but clamped when typed or stepped to.
 */
#include "ui/controls/DecimalSpinBox.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using QV::Decimal;
using QV::DecimalSpinBox;
using QV::SpinBox;

struct SpinBoxFixture : ::testing::Test {
    explicit SpinBoxFixture(SpinBox which = SpinBox::centerFreqBox) : box(which)
    {
        box.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // The text is made with the locale of construction; redo it with the test's locale.
        (void)box.setValue(Decimal::exact(0));
        (void)box.setValue(QV::Spec(which).initial);
    }
    QString shown() { return box.findChild<QLineEdit *>()->text(); }
    void type(const QString &text)
    {
        // Return goes to the box, not to the line edit, and commits the text just set.
        QLineEdit *line = box.findChild<QLineEdit *>();
        line->setText(text);
        QTest::keyClick(&box, Qt::Key_Return);
    }
    DecimalSpinBox box;
};

TEST_F(SpinBoxFixture, HoldsTheExactValueAndShowsItRounded)
{
    QSignalSpy changed(&box, &DecimalSpinBox::valueChanged);
    ASSERT_TRUE(box.setValue(Decimal::exact(1'000'000'005, 7))); // 100.0000005
    EXPECT_EQ(box.value(), Decimal::exact(1'000'000'005, 7));
    EXPECT_EQ(shown(), QStringLiteral("100.000"));
    EXPECT_EQ(changed.count(), 1);
    // The same value again, and committing the rounded text unchanged, change nothing.
    ASSERT_TRUE(box.setValue(Decimal::exact(1'000'000'005, 7)));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.value(), Decimal::exact(1'000'000'005, 7));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SpinBoxFixture, RefusesOutOfRangeValuesFromCode)
{
    QSignalSpy changed(&box, &DecimalSpinBox::valueChanged);
    // 1001, -1000.0001 and 1200 lie outside -1000 to 1000, so the box keeps its initial 150.
    for (const Decimal v : {Decimal::exact(1001), Decimal::exact(-10'000'001, 4), Decimal::exact(1200)}) {
        EXPECT_FALSE(box.setValue(v));
        EXPECT_EQ(box.value(), Decimal::exact(150));
    }
    EXPECT_TRUE(box.setValue(Decimal::exact(1000)));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SpinBoxFixture, TypedTextIsClampedOrDropped)
{
    // The rows run in order on one box: "abc" is dropped and leaves the value of the row before
    // it.
    const struct {
        const char *typed;
        Decimal value;
        const char *shown;
    } cases[] = {
        {"1,234.5", Decimal::exact(1000), "1,000.000"},
        {"-5000", Decimal::exact(-1000), "-1,000.000"},
        {"12.34567", Decimal::exact(1'234'567, 5), "12.346"},
        {"abc", Decimal::exact(1'234'567, 5), "12.346"},
        {"  7 ", Decimal::exact(7), "7.000"},
    };
    for (const auto &c : cases) {
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(box.value(), c.value) << c.typed;
        EXPECT_EQ(shown(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(SpinBoxFixture, ArrowsStepAndStopAtTheLimits)
{
    box.setSingleStep(Decimal::exact(30));
    ASSERT_TRUE(box.setValue(Decimal::exact(980)));
    // 980 + 30 would be 1010, so it stops at 1000; two steps down count from there, 1000 - 60 =
    // 940.
    box.stepBy(1);
    EXPECT_EQ(box.value(), Decimal::exact(1000));
    box.stepBy(-2);
    EXPECT_EQ(box.value(), Decimal::exact(940));
}

struct WholeHzBox : SpinBoxFixture {
    WholeHzBox() : SpinBoxFixture(SpinBox::firstIFBox) {}
};

TEST_F(WholeHzBox, ShowsNoDecimalsWithGroupingButKeepsTheFraction)
{
    // The value is 433,800,000.1 with one decimal place; just the text loses the .1.
    EXPECT_EQ(box.value(), Decimal::exact(4'338'000'001, 1));
    EXPECT_EQ(shown(), QStringLiteral("433,800,000"));
    EXPECT_EQ(box.value().truncated(), 433'800'000);
}

} // namespace
