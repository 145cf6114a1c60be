#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace QV {

// "Normalize": asks for the reference level in dB. Neither button answers Enter or Escape, so a
// stray key never normalizes nor cancels.
class NormalizeBox : public QDialog {
    Q_OBJECT

public:
    explicit NormalizeBox(QWidget *parent = nullptr);

    // The level as typed; the session reads it (ReadNormalizeLevel) in the user's locale.
    QString levelText() const;

    QLineEdit *levelBox = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace QV
