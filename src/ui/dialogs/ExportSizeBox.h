#pragma once

#include <QDialog>
#include <QSize>

class QLabel;
class QLineEdit;
class QPushButton;

namespace QV {

// "Export Chart": the picture's width and height, the chart's own size to start with. OK with a
// size that is not one keeps the box open and says why under the boxes.
class ExportSizeBox : public QDialog {
    Q_OBJECT

public:
    explicit ExportSizeBox(QSize chartSize, QWidget *parent = nullptr);

    // The size accepted; the chart's own until OK took a typed one.
    QSize exportSize() const { return size_; }

    void accept() override;

    QLineEdit *widthBox = nullptr;
    QLineEdit *heightBox = nullptr;
    QLabel *errorLabel = nullptr;
    QPushButton *okButton = nullptr;

private:
    QSize size_;
};

} // namespace QV
