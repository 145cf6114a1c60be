#pragma once

#include "recording/RecordingOptions.h"
#include "recording/SweepRecord.h"
#include "recording/SweepReducer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace QV {

class PostgresUplink;

// The recording's thread side: owns the database connections, gathers rows and commits them in one
// transaction at most commitMs after the first of them arrived. A write that fails stops the
// recording with one message; what was committed stays readable.
class RecordingWorker : public QObject {
    Q_OBJECT

public:
    explicit RecordingWorker(RecordingOptions options, QObject *parent = nullptr);
    ~RecordingWorker() override;

    void open();
    void take(SweepRecord sweep);
    // Fills in the analyzer's description where the recording has none yet.
    void describeAnalyzer(const QString &info);
    // Commits what waits (and the open interval's row) and closes the files.
    void finish();

signals:
    void statusChanged(const QV::RecordingStatus &status);
    // The recording stopped; reason names the file and why.
    void failed(const QString &reason);
    // A server went away (why says how) or came back.
    void serverChanged(bool reachable, int waiting, const QString &why);

private:
    bool openFile(const QString &path, QString *error);
    void closeFile();
    void commit();
    void fail(const QString &path, const QString &error);
    // now: at once, else at most every half second.
    void reportStatus(bool now = false);
    void closeDueInterval();
    std::int64_t fileBytes() const;

    RecordingOptions options_;
    QString connection_;
    QSqlDatabase db_;
    QString path_;
    int fileNumber_ = 1;
    bool stopped_ = false;
    std::vector<SweepRecord> pending_;
    std::optional<SweepReducer> reducer_;
    QTimer commitTimer_;
    QTimer intervalTimer_;
    QTimer statusTimer_;
    QElapsedTimer sinceCommit_;
    QElapsedTimer sinceStatus_;
    std::unique_ptr<PostgresUplink> uplink_;
    RecordingStatus status_;
    std::int64_t lastStartMs_ = 0;
    std::int64_t earlierFilesBytes_ = 0;
};

} // namespace QV
