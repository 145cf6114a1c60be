#pragma once

#include "core/LogLines.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QTableView;
class QSizeGrip;

namespace QV {

class LogLineModel;

// "Logger": the traffic with the analyzer while the window is open. Lines are gathered and appended
// at most every kFlushIntervalMs (the first after a quiet spell at the next event-loop pass), and
// only the newest kMaxLines are kept, so an hour of a fast run neither slows the sweep nor grows
// without bound. Deletes itself when closed; keep it in a QPointer.
class Logger : public QWidget {
    Q_OBJECT

public:
    // The oldest lines are dropped beyond this many.
    static constexpr int kMaxLines = 200'000;
    // Nobody reads a log scrolling faster than this; each append repaints the view and its bars.
    static constexpr int kFlushIntervalMs = 100;

    explicit Logger(QWidget *parent = nullptr);

    // Appends t as the last line.
    void AddLog(const QString &t);
    // Appends every line, in order, as one edit.
    void AddLogs(const QStringList &lines);
    void AddLogs(const LogLines &lines);

    // Every kept line followed by CR LF, in the order appended (lines still waiting included).
    QString text() const;
    // Appends what is waiting now instead of at the next event-loop pass.
    void flush();
    // The selected lines, top to bottom, joined with CR LF; what Ctrl+C copies.
    QString selectedText() const;

    // One row per line; the user selects rows and copies them.
    QTableView *logView = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void copySelection() const;

    LogLineModel *model_ = nullptr;
    QSizeGrip *grip_ = nullptr;
    LogLines pending_;
    QTimer flushTimer_;
    QElapsedTimer sinceFlush_;
};

} // namespace QV
