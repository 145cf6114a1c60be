#pragma once

#include <QAbstractSpinBox>

namespace QV {

// A spin box over an exact decimal value: it returns what it was given, shows it rounded to its
// decimals (optionally with digit grouping), clamps typed values to its range and refuses
// out-of-range values set by code.
class DecimalSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    // Values are carried as long double, whose 64-bit mantissa holds every 15-digit decimal the
    // boxes see (up to 4.4e9 with fractions) and gives it back unchanged.
    using Value = long double;

    explicit DecimalSpinBox(QWidget *parent = nullptr);

    void setRange(Value minimum, Value maximum);
    void setSingleStep(Value step) { step_ = step; }
    Value singleStep() const { return step_; }
    void setDecimals(int decimals);
    void setGrouping(bool on);

    Value value() const { return value_; }
    Value minimum() const { return minimum_; }
    Value maximum() const { return maximum_; }
    // false (and the value kept) when v lies outside the range.
    [[nodiscard]] bool setValue(Value v);
    // The value as double, the way the range arithmetic reads the box.
    double toDouble() const { return static_cast<double>(value_); }

    static Value parseDecimal(const QString &text, bool *ok = nullptr);

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

signals:
    void valueChanged();
    void doubleClicked();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString textFor(Value v) const;
    void commitText();
    void assign(Value v);

    Value value_ = 0;
    Value minimum_ = 0;
    Value maximum_ = 100;
    Value step_ = 1;
    int decimals_ = 0;
    bool grouping_ = false;
};

} // namespace QV
