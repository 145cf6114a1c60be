/*
 * Checks the start value of one spin box, then the whole table for lookup and for start values
 * within their limits.
 */
#include "core/SpinBoxTable.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

TEST(SpinBoxTableTest, FirstIFStartsJustAboveItsWholeValue)
{
    const QV::DecimalField firstIF = QV::MakeSpinBox(QV::SpinBox::firstIFBox);
    EXPECT_EQ(firstIF.value().truncated(), 433'800'000);
    EXPECT_EQ(firstIF.text(english, true).toStdString(), "433,800,000");
    for (const QV::SpinBoxSpec &spec : QV::SpinBoxSpecs()) {
        // Compares addresses: two entries for the same box would fail here, as would a returned
        // copy.
        EXPECT_EQ(&QV::Spec(spec.box), &spec) << spec.name;
        EXPECT_LE(spec.minimum, spec.initial) << spec.name;
        EXPECT_LE(spec.initial, spec.maximum) << spec.name;
    }
}

} // namespace
