#pragma once

#include "recording/RecordingOptions.h"
#include "recording/SweepRecord.h"

#include <QObject>
#include <QThread>

#include <memory>

namespace QV {

class RecordingWorker;
class ThreadOutbox;

// A recording on its own thread, which owns the database connections: the caller hands over one
// row per sweep and never waits for the disk or the server, except in finish(). Rows go over and
// reports come back through mutex-guarded outboxes, so every hand-over is one ThreadSanitizer sees.
class RecordingWriter : public QObject {
    Q_OBJECT

public:
    explicit RecordingWriter(RecordingOptions options, QObject *parent = nullptr);
    // Finishes the recording.
    ~RecordingWriter() override;

    // Queues the row for the recording's thread.
    void append(SweepRecord sweep);
    // The analyzer's answer to "info", once known: kept in the recording's description.
    void describeAnalyzer(const QString &info);
    // Commits every row handed over and closes the files; when it returns the recording is complete.
    void finish();

    const RecordingStatus &status() const { return status_; }
    bool failed() const { return failed_; }

signals:
    void statusChanged(const QV::RecordingStatus &status);
    void failedWith(const QString &reason);
    void serverChanged(bool reachable, int waiting, const QString &why);

private:
    QThread thread_;
    RecordingWorker *worker_ = nullptr;
    std::unique_ptr<ThreadOutbox> toWorker_;   // lives in the recording's thread
    std::unique_ptr<ThreadOutbox> fromWorker_; // lives in this object's thread
    RecordingStatus status_;
    bool failed_ = false;
};

} // namespace QV
