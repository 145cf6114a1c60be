#pragma once

#include "analysis/BandSetup.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

namespace QV {

// "Band Settings": the band channel power and occupied bandwidth take, the occupied bandwidth's
// percentage and the ACPR channels in kHz, where 0 takes a tenth of the span.
class BandSetupBox : public QDialog {
    Q_OBJECT

public:
    explicit BandSetupBox(const BandSetup &setup, QWidget *parent = nullptr);

    BandSetup setup() const;

    QComboBox *bandBox = nullptr;
    QDoubleSpinBox *percentBox = nullptr;
    QDoubleSpinBox *mainWidthBox = nullptr;
    QDoubleSpinBox *spacingBox = nullptr;
    QDoubleSpinBox *adjacentWidthBox = nullptr;
};

} // namespace QV
