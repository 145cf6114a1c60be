#pragma once

#include "recording/RecordingSchema.h"
#include "recording/RecordingTarget.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

#include <cstdint>

namespace QV {

// Sends the rows of a local spool to a PostgreSQL server in spool order, and deletes them from the
// spool once the server has committed them. A batch that reached the server but whose commit was
// never confirmed is sent again; the server keeps one row per station and start, so it lands once.
// Lives on the recording thread.
class PostgresUplink : public QObject {
    Q_OBJECT

public:
    PostgresUplink(RecordingTarget target, RecordingDescription description, QSqlDatabase spool,
                   QObject *parent = nullptr);
    ~PostgresUplink() override;

    // Sends what waits, unless the server was unreachable less than a second ago.
    void trySend();
    // Sends until the spool is empty, the server fails, or ms have passed, and not at all when the
    // last try failed; true when the spool is empty.
    bool drain(int ms);
    bool reachable() const { return reachable_; }
    int waiting() const { return waiting_; }
    std::int64_t bytesSent() const { return bytesSent_; }

signals:
    // The server went away or came back; waiting rows stay in the spool until it is back.
    void reachabilityChanged(bool reachable, int waiting, const QString &why);
    void progress();

private:
    bool connect(QString *error);
    // One batch; false when the server failed.
    bool sendBatch(int *sent, QString *error);
    void lost(const QString &why);
    void countWaiting();
    void disconnectServer();

    RecordingTarget target_;
    RecordingDescription description_;
    QSqlDatabase spool_;
    QString connection_;
    bool connected_ = false;
    bool reachable_ = true;
    int waiting_ = 0;
    std::int64_t bytesSent_ = 0;
    QTimer retry_;
    QTimer more_;
};

} // namespace QV
