#pragma once

#include "device/DeviceMessage.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace QV {

// "Normalize": asks for the reference level in dB. Neither button answers Enter or Escape, so a
// stray key never normalizes nor cancels.
class NormalizeBox : public QDialog {
    Q_OBJECT

public:
    // Shows a message box; the default is a modal QMessageBox over the dialog.
    using Presenter = std::function<void(const DeviceMessage &)>;

    explicit NormalizeBox(QWidget *parent = nullptr, Presenter presenter = {});

    QString levelText() const;
    // The level typed, read in the user's locale. A text that is no number shows "Error" with the
    // reason and gives NaN, which every range test refuses.
    double getLevel();

    QLineEdit *levelBox = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Presenter presenter_;
};

} // namespace QV
