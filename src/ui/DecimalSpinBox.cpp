/*
 * Keeps a long double as the real value and treats the line edit as a rounded view of it. Typed
 * text becomes a value when Enter is pressed or focus leaves, through commitText(). Steps, typed
 * values and setValue() all end in assign(), which redraws the text and signals a change.
 */
#include "ui/DecimalSpinBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace QV {

DecimalSpinBox::DecimalSpinBox(QWidget *parent) : QAbstractSpinBox(parent)
{
    setAlignment(Qt::AlignRight);
    setKeyboardTracking(false);
    // The line edit eats double-clicks for word selection; the box reports them itself.
    lineEdit()->installEventFilter(this);
    lineEdit()->setText(textFor(value_));
}

// The minimum must not exceed the maximum, as std::clamp requires. A value moved by the new range
// raises no valueChanged.
void DecimalSpinBox::setRange(Value minimum, Value maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    value_ = std::clamp(value_, minimum_, maximum_);
    lineEdit()->setText(textFor(value_));
}

void DecimalSpinBox::setDecimals(int decimals)
{
    decimals_ = decimals;
    lineEdit()->setText(textFor(value_));
}

void DecimalSpinBox::setGrouping(bool on)
{
    grouping_ = on;
    lineEdit()->setText(textFor(value_));
}

QString DecimalSpinBox::textFor(Value v) const
{
    QLocale loc = locale();
    loc.setNumberOptions(grouping_ ? QLocale::NumberOptions() : QLocale::OmitGroupSeparator);
    return loc.toString(static_cast<double>(v), 'f', decimals_);
}

DecimalSpinBox::Value DecimalSpinBox::parseDecimal(const QString &text, bool *ok)
{
    // Accepts the locale's grouping and decimal separator; the digits themselves are parsed with
    // long double so a typed value keeps every digit.
    const QLocale loc;
    QString plain = text.trimmed();
    // Group separators go first: "1.234,5" in a German locale becomes "1234,5" and then "1234.5".
    // In the reverse order the new decimal point would be removed as well.
    plain.remove(loc.groupSeparator());
    plain.replace(loc.decimalPoint(), QStringLiteral("."));
    bool good = false;
    (void)plain.toDouble(&good);
    Value result = 0;
    if (good) {
        const std::string digits = plain.toStdString();
        result = std::strtold(digits.c_str(), nullptr);
    }
    if (ok)
        *ok = good;
    return result;
}

// Does not check the range; callers clamp or test first. The text is rewritten even for an equal
// value, which tidies what was typed.
void DecimalSpinBox::assign(Value v)
{
    const bool changed = v != value_;
    value_ = v;
    lineEdit()->setText(textFor(value_));
    if (changed)
        emit valueChanged();
}

bool DecimalSpinBox::setValue(Value v)
{
    if (v < minimum_ || v > maximum_)
        return false;
    assign(v);
    return true;
}

void DecimalSpinBox::stepBy(int steps)
{
    assign(std::clamp(value_ + step_ * steps, minimum_, maximum_));
    selectAll();
}

QAbstractSpinBox::StepEnabled DecimalSpinBox::stepEnabled() const
{
    StepEnabled flags = StepNone;
    if (value_ < maximum_)
        flags |= StepUpEnabled;
    if (value_ > minimum_)
        flags |= StepDownEnabled;
    return flags;
}

// Ignores the range and never answers Invalid, so half-typed numbers can stand until commitText()
// clamps them.
QValidator::State DecimalSpinBox::validate(QString &input, int &pos) const
{
    (void)pos;
    const QString t = input.trimmed();
    if (t.isEmpty() || t == QStringLiteral("-") || t == QStringLiteral("+"))
        return QValidator::Intermediate;
    bool ok = false;
    parseDecimal(t, &ok);
    return ok ? QValidator::Acceptable : QValidator::Intermediate;
}

void DecimalSpinBox::fixup(QString &input) const
{
    input = textFor(value_);
}

void DecimalSpinBox::commitText()
{
    // Unchanged text must not be parsed: 1.23456 shown as "1.23" would otherwise become 1.23 just
    // by leaving the box.
    const QString shown = textFor(value_);
    if (lineEdit()->text() == shown)
        return;
    bool ok = false;
    const Value typed = parseDecimal(lineEdit()->text(), &ok);
    if (!ok) {
        // Not a number: the previous value stays.
        lineEdit()->setText(shown);
        return;
    }
    assign(std::clamp(typed, minimum_, maximum_));
}

void DecimalSpinBox::focusOutEvent(QFocusEvent *event)
{
    commitText();
    QAbstractSpinBox::focusOutEvent(event);
}

void DecimalSpinBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commitText();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void DecimalSpinBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleClicked();
    QAbstractSpinBox::mouseDoubleClickEvent(event);
}

bool DecimalSpinBox::eventFilter(QObject *watched, QEvent *event)
{
    // Covers double-clicks on the text, while mouseDoubleClickEvent() covers the rest of the box.
    // The event is not consumed here, so word selection still works.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick)
        emit doubleClicked();
    return QAbstractSpinBox::eventFilter(watched, event);
}

} // namespace QV
