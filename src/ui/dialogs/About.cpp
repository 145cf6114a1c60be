/*
 * Shows the program's name, its version and a short notice in a box of fixed size. The constructor
 * does all the work: it places the widgets by hand, without a layout, and takes the version line
 * from VersionText(), which is static and can be called without a box.
 */
#include "ui/dialogs/About.h"

#include "RodeduVersion.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace QV {

namespace {

const char *const kNotice = "Rodedu desktop program by the Rodedu team.\r\n"
                            "\r\n"
                            "It drives the Rodedu handheld spectrum analyzer over its USB serial port.\r\n"
                            "\r\n"
                            "This program is provided as is, without any warranty. "
                            "Use it at your own risk.";

} // namespace

About::About(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(284, 320);

    button1 = new QPushButton(QStringLiteral("OK"), this);
    button1->setObjectName(QStringLiteral("button1"));
    // Centred and 12 pixels above the bottom edge: x is (284 - 83) / 2 = 100 and y is 320 - 38 -
    // 12 = 270, below the notice, which ends at 82 + 169 = 251.
    button1->setGeometry((284 - 83) / 2, 320 - 38 - 12, 83, 38);
    connect(button1, &QPushButton::clicked, this, &QDialog::accept);

    label1 = new QLabel(QStringLiteral("Version:"), this);
    label1->setObjectName(QStringLiteral("label1"));
    label1->move(23, 9);
    label1->adjustSize();

    versionBox = new QPlainTextEdit(VersionText(), this);
    versionBox->setObjectName(QStringLiteral("versionBox"));
    versionBox->setGeometry(23, 28, 239, 42);
    // Otherwise Tab would go into the text and could not move the focus on.
    versionBox->setTabChangesFocus(true);

    textBox1 = new QPlainTextEdit(QString::fromUtf8(kNotice), this);
    textBox1->setObjectName(QStringLiteral("textBox1"));
    textBox1->setGeometry(23, 82, 239, 169);
    textBox1->setTabChangesFocus(true);

    // OK first in the tab order and focused, so Enter or Space closes the box at once.
    setTabOrder(button1, versionBox);
    setTabOrder(versionBox, textBox1);
    button1->setDefault(true);
    button1->setFocus();
}

QString About::VersionText()
{
    return QStringLiteral("Application %1")
        .arg(QString::fromUtf8(kApplicationName) + QLatin1Char(' ') + QString::fromUtf8(kApplicationVersion));
}

} // namespace QV
