#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QSizeGrip;

namespace QV {

// "Logger": the traffic with the analyzer while the window is open. Appending costs time in
// proportion to the new text, so a long run with one line per reading stays cheap. Deletes itself
// when closed; keep it in a QPointer.
class Logger : public QWidget {
    Q_OBJECT

public:
    explicit Logger(QWidget *parent = nullptr);

    // Appends t followed by CR LF at the end of the text.
    void AddLog(const QString &t);
    // Appends every line, each followed by CR LF, as one edit.
    void AddLogs(const QStringList &lines);

    // The whole text with CR LF line ends, as it was appended.
    QString text() const;

    QPlainTextEdit *logBox = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void append(const QString &text);

    QSizeGrip *grip_ = nullptr;
};

} // namespace QV
