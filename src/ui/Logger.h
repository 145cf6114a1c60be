#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QSizeGrip;

namespace QV {

// "Logger": the traffic with the analyzer while the window is open. Lines are gathered and appended
// once per event-loop pass, and only the newest kMaxLines are kept, so an hour of a fast run neither
// slows the sweep nor grows without bound. Deletes itself when closed; keep it in a QPointer.
class Logger : public QWidget {
    Q_OBJECT

public:
    // The oldest lines are dropped beyond this many.
    static constexpr int kMaxLines = 200'000;

    explicit Logger(QWidget *parent = nullptr);

    // Appends t followed by CR LF at the end of the text.
    void AddLog(const QString &t);
    // Appends every line, each followed by CR LF, as one edit.
    void AddLogs(const QStringList &lines);

    // The whole text with CR LF line ends, as it was appended (lines still waiting included).
    QString text() const;
    // Appends what is waiting now instead of at the next event-loop pass.
    void flush();

    QPlainTextEdit *logBox = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSizeGrip *grip_ = nullptr;
    QStringList pending_;
    bool flushPosted_ = false;
};

} // namespace QV
