/*
 * Edits a BandSetup in a form. The constructor copies the values into the widgets, hertz as
 * kilohertz, and setup() builds a new BandSetup from what they show at that moment, even after
 * Cancel. So the caller has to look at the dialog's result first.
 */
#include "ui/dialogs/BandSetupBox.h"

#include "core/InstrumentLimits.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

#include <cmath>

namespace QV {

namespace {

QDoubleSpinBox *KilohertzBox(std::int64_t hz, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setRange(static_cast<double>(kMinAcprHz) / 1000.0, static_cast<double>(kMaxAcprHz) / 1000.0);
    box->setDecimals(3);
    box->setSuffix(QStringLiteral(" kHz"));
    // Qt shows this text instead of the number at the lowest value of the range, so it marks 0
    // only while kMinAcprHz is 0.
    box->setSpecialValueText(QStringLiteral("a tenth of the span"));
    // Range and decimals come first: a fresh spin box stops at 99.99 and keeps two decimals, so
    // 12.345 kHz would be rounded.
    box->setValue(static_cast<double>(hz) / 1000.0);
    return box;
}

std::int64_t Hertz(const QDoubleSpinBox *box)
{
    // Rounded, since a product such as 12.345 * 1000.0 may land just under 12345 and a plain cast
    // would lose a hertz.
    return static_cast<std::int64_t>(std::llround(box->value() * 1000.0));
}

} // namespace

BandSetupBox::BandSetupBox(const BandSetup &setup, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Band Settings"));
    bandBox = new QComboBox(this);
    // In the order of BandChoice.
    bandBox->addItems(
        {QStringLiteral("Between M1 and M2, else the whole sweep"), QStringLiteral("The whole sweep")});
    bandBox->setCurrentIndex(static_cast<int>(setup.band));
    percentBox = new QDoubleSpinBox(this);
    percentBox->setRange(kMinObwPercent, kMaxObwPercent);
    percentBox->setDecimals(2);
    percentBox->setSuffix(QStringLiteral(" %"));
    percentBox->setValue(setup.obwPercent);
    mainWidthBox = KilohertzBox(setup.acprMainHz, this);
    spacingBox = KilohertzBox(setup.acprSpacingHz, this);
    adjacentWidthBox = KilohertzBox(setup.acprAdjacentHz, this);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Channel power and occupied bandwidth over"), bandBox);
    form->addRow(QStringLiteral("Occupied bandwidth holds"), percentBox);
    form->addRow(QStringLiteral("ACPR main channel width"), mainWidthBox);
    form->addRow(QStringLiteral("ACPR channel spacing"), spacingBox);
    form->addRow(QStringLiteral("ACPR adjacent channel width"), adjacentWidthBox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

BandSetup BandSetupBox::setup() const
{
    // Given by position: the three widths in hertz could be swapped and would still compile.
    return {percentBox->value(), Hertz(mainWidthBox), Hertz(spacingBox), Hertz(adjacentWidthBox),
            static_cast<BandChoice>(bandBox->currentIndex())};
}

} // namespace QV
