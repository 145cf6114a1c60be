#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace QV {

// "About": the program's name and version and a short notice.
class About : public QDialog {
    Q_OBJECT

public:
    explicit About(QWidget *parent = nullptr);

    // "Application Rodedu 1.0.build.revision".
    static QString VersionText();

    QLabel *label1 = nullptr;
    QPlainTextEdit *versionBox = nullptr;
    QPlainTextEdit *textBox1 = nullptr;
    QPushButton *button1 = nullptr;
};

} // namespace QV
