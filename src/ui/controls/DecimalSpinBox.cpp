/*
 * Couples an editable text line to an exact decimal, the text being only a rounded view of the
 * held number. Typed text becomes a value when focus leaves the box or Enter is pressed, while
 * steps and code change the value directly. Accepted changes end in one shared step that rewrites
 * the text and signals a real difference.
 */
#include "ui/controls/DecimalSpinBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace QV {

DecimalSpinBox::DecimalSpinBox(SpinBox box, QWidget *parent)
    : QAbstractSpinBox(parent), field_(MakeSpinBox(box)), grouping_(Spec(box).grouping)
{
    setAlignment(Qt::AlignRight);
    setKeyboardTracking(false);
    // The line edit eats double-clicks for word selection; the box reports them itself.
    lineEdit()->installEventFilter(this);
    lineEdit()->setText(shownText());
}

QString DecimalSpinBox::shownText() const
{
    return field_.text(locale(), grouping_);
}

void DecimalSpinBox::settle(Decimal before)
{
    // Rewritten even when the value is unchanged, which puts the old number back after unusable
    // text, and before the signal, so a slot finds text and value in step.
    lineEdit()->setText(shownText());
    if (field_.value() != before)
        emit valueChanged();
}

bool DecimalSpinBox::setValue(Decimal v)
{
    const Decimal before = field_.value();
    // A refused value returns before settle, leaving the text as it was and sending no signal.
    if (!field_.set(v))
        return false;
    settle(before);
    return true;
}

void DecimalSpinBox::stepBy(int steps)
{
    const Decimal before = field_.value();
    field_.stepBy(steps);
    settle(before);
    // With the whole text selected, the next typed key replaces the number.
    selectAll();
}

QAbstractSpinBox::StepEnabled DecimalSpinBox::stepEnabled() const
{
    StepEnabled flags = StepNone;
    if (field_.value() < field_.maximum())
        flags |= StepUpEnabled;
    if (field_.value() > field_.minimum())
        flags |= StepDownEnabled;
    return flags;
}

// Invalid is never returned, so no keystroke is blocked, and the range is not checked here.
QValidator::State DecimalSpinBox::validate(QString &input, int &pos) const
{
    (void)pos;
    const QString t = input.trimmed();
    if (t.isEmpty() || t == QStringLiteral("-") || t == QStringLiteral("+"))
        return QValidator::Intermediate;
    return Decimal::parse(t, locale()) ? QValidator::Acceptable : QValidator::Intermediate;
}

void DecimalSpinBox::fixup(QString &input) const
{
    input = shownText();
}

// With 1.2345 held and 1.23 shown, tabbing through the box keeps 1.2345.
void DecimalSpinBox::commitText()
{
    // The shown text is a rounded copy; committing it unchanged must not replace the exact value.
    if (lineEdit()->text() == shownText())
        return;
    const Decimal before = field_.value();
    // Text that is no number leaves the previous value.
    (void)field_.commitTyped(lineEdit()->text(), locale());
    settle(before);
}

void DecimalSpinBox::focusOutEvent(QFocusEvent *event)
{
    // Committed before the base class emits editingFinished, so its slots read the new value.
    commitText();
    QAbstractSpinBox::focusOutEvent(event);
}

void DecimalSpinBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commitText();
        // Accepting the key keeps Enter from also pressing a dialog's default button.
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
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonDblClick)
        emit doubleClicked();
    // The event still goes on to the line edit, so word selection works as usual.
    return QAbstractSpinBox::eventFilter(watched, event);
}

} // namespace QV
