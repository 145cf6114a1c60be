#pragma once

#include "recording/RecordingOptions.h"
#include "recording/SweepRecord.h"

#include <QObject>
#include <QString>

#include <memory>

namespace QV {

class RecordingWriter;
class Session;

// Records the session's sweeps: at each sweep's "}" one row (its levels, times and settings) goes
// to the recording's thread as one queued copy. Goes on across Single, Run and reconnects.
class SessionRecorder : public QObject {
    Q_OBJECT

public:
    explicit SessionRecorder(Session &session);
    ~SessionRecorder() override;

    // Where rows for a server wait while it cannot be reached (a folder of ours), and where remote
    // clients' recordings go.
    void setSpoolFolder(const QString &folder) { spoolFolder_ = folder; }
    void setRecordingsFolder(const QString &folder) { recordingsFolder_ = folder; }
    const QString &recordingsFolder() const { return recordingsFolder_; }

    // Starts recording; false with error when one is going on or the target is not one.
    bool start(RecordingOptions options, QString *error);
    // The rows handed over are committed and the files closed when this returns.
    void stop();
    bool active() const { return writer_ != nullptr; }

    int sweeps() const;
    std::int64_t bytes() const;
    // Where the recording goes, without a password; empty when none is going on.
    QString targetName() const { return targetName_; }
    // "Recording: N sweeps, X MB" (and the server's state), empty while not recording.
    QString statusText() const;

signals:
    void changed();
    // The recording stopped by itself; reason says why, naming the file.
    void failed(const QString &reason);
    // A server went away or came back (for stderr and the status strip).
    void serverChanged(bool reachable, int waiting, const QString &why);

private:
    void onReadingsComplete();

    Session &session_;
    std::unique_ptr<RecordingWriter> writer_;
    QString station_;
    QString spoolFolder_;
    QString recordingsFolder_;
    QString targetName_;
    bool analyzerDescribed_ = false;
    int finalSweeps_ = 0;
    std::int64_t finalBytes_ = 0;
};

} // namespace QV
