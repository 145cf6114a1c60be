#pragma once

#include "core/Decimal.h"
#include "core/DecimalField.h"
#include "core/SpinBoxTable.h"

#include <QAbstractSpinBox>

namespace QV {

// A spin box over an exact decimal value: it returns what it was given, shows it rounded to its
// decimals (optionally with digit grouping), clamps typed values to its range and refuses
// out-of-range values set by code. Range, decimals, step and start value come from the box table.
class DecimalSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit DecimalSpinBox(SpinBox box, QWidget *parent = nullptr);

    Decimal value() const { return field_.value(); }
    const DecimalField &field() const { return field_; }
    // false (and the value kept) when v lies outside the range.
    [[nodiscard]] bool setValue(Decimal v);
    void setSingleStep(Decimal step) { field_.setIncrement(step); }
    Decimal singleStep() const { return field_.increment(); }
    bool grouping() const { return grouping_; }

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

signals:
    // Only when the held value actually changed.
    void valueChanged();
    void doubleClicked();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString shownText() const;
    void commitText();
    // Shows the field's value and reports it when it differs from `before`.
    void settle(Decimal before);

    DecimalField field_;
    bool grouping_;
};

} // namespace QV
