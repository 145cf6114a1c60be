/*
 * Asks for the width and height of an exported chart. Both boxes start with the chart's size, and
 * OK runs accept(), which lets ParseExportSize judge the typed text: a good size goes into size_
 * and closes the box, a bad one shows its error and leaves size_ as it was.
 */
#include "ui/dialogs/ExportSizeBox.h"

#include "ui/chart/ChartExport.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace QV {

ExportSizeBox::ExportSizeBox(QSize chartSize, QWidget *parent) : QDialog(parent), size_(chartSize)
{
    setObjectName(QStringLiteral("ExportSizeBox"));
    setWindowTitle(QStringLiteral("Export Chart"));
    widthBox = new QLineEdit(QString::number(chartSize.width()), this);
    widthBox->setObjectName(QStringLiteral("widthBox"));
    heightBox = new QLineEdit(QString::number(chartSize.height()), this);
    heightBox->setObjectName(QStringLiteral("heightBox"));
    errorLabel = new QLabel(this);
    errorLabel->setObjectName(QStringLiteral("errorLabel"));
    errorLabel->setStyleSheet(QStringLiteral("color: #c00000"));
    errorLabel->setWordWrap(true);
    errorLabel->hide();

    auto *form = new QFormLayout(this);
    form->addRow(new QLabel(
        QStringLiteral("The chart as it is shown, at the window's size or the one you type: pixels of a PNG, "
                       "points of a PDF or SVG page."),
        this));
    // Item 0 is the label just added, so this relies on it being the form's first row. The layout
    // hands it back as a plain QWidget, hence the property set by name.
    form->itemAt(0)->widget()->setProperty("wordWrap", true);
    form->addRow(QStringLiteral("&Width:"), widthBox);
    form->addRow(QStringLiteral("&Height:"), heightBox);
    form->addRow(errorLabel);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportSizeBox::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    widthBox->selectAll();
    widthBox->setFocus();
}

void ExportSizeBox::accept()
{
    const TypedExportSize typed = ParseExportSize(widthBox->text(), heightBox->text());
    if (!typed.size) {
        errorLabel->setText(typed.error);
        errorLabel->show();
        // Grow to hold the message rather than squeeze the rows above it.
        adjustSize();
        return;
    }
    // Stored before the base call, which closes the box and emits accepted(), so whoever reacts to
    // that already reads the new size.
    size_ = *typed.size;
    QDialog::accept();
}

} // namespace QV
