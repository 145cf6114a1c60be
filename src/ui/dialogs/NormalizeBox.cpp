/*
 * Lays out a fixed-size form with one text field and two buttons, and ends through QDialog's
 * accept or reject when a button is clicked. The text is handed out as typed, so an empty or
 * non-numeric entry reaches the caller unchanged.
 */
#include "ui/dialogs/NormalizeBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace QV {

namespace {

QPushButton *MakeButton(const QString &text, const QRect &geometry, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setGeometry(geometry);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter would then click
    // it.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

NormalizeBox::NormalizeBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NormalizeBox"));
    setWindowTitle(QStringLiteral("Normalize"));
    setFixedSize(284, 261);

    auto *label = new QLabel(QStringLiteral("Level (dB):"), this);
    label->move(55, 56);
    label->adjustSize();

    levelBox = new QLineEdit(QStringLiteral("0"), this);
    levelBox->setObjectName(QStringLiteral("levelBox"));
    levelBox->setGeometry(131, 53, 96, 20);

    okButton = MakeButton(QStringLiteral("OK"), QRect(49, 199, 81, 30), this);
    okButton->setObjectName(QStringLiteral("button1"));
    cancelButton = MakeButton(QStringLiteral("Cancel"), QRect(146, 199, 81, 30), this);
    cancelButton->setObjectName(QStringLiteral("button2"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    levelBox->setFocus();
}

QString NormalizeBox::levelText() const
{
    return levelBox->text();
}

void NormalizeBox::keyPressEvent(QKeyEvent *event)
{
    // QDialog would close on Escape and press a default button on Enter.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting the event ends it here, so it neither reaches QDialog nor travels on to a
        // parent widget.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace QV
