/*
 * Moves recorded sweeps from the local spool to a Postgres server, oldest id first, in batches
 * that are each one transaction. trySend() is the centre: it connects when needed, sends one
 * batch, then either arms more_ for the next or, through lost(), drops the connection and arms
 * retry_. The spool gives up rows only after the server's commit, so a failed batch is simply read
 * again. drain() runs the same path in a loop with a time limit.
 */
#include "recording/PostgresUplink.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace QV {

namespace {

constexpr int kBatchRows = 200;
constexpr int kRetryMs = 1000;

} // namespace

PostgresUplink::PostgresUplink(RecordingTarget target, RecordingDescription description, QSqlDatabase spool,
                               QObject *parent)
    : QObject(parent), target_(std::move(target)), description_(std::move(description)),
      spool_(std::move(spool)),
      connection_(QStringLiteral("rodedu-uplink-%1").arg(reinterpret_cast<quintptr>(this))), retry_(this),
      more_(this)
{
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    QObject::connect(&retry_, &QTimer::timeout, this, &PostgresUplink::trySend);
    // A long backlog goes out batch by batch, with the thread's queue served between them.
    more_.setSingleShot(true);
    more_.setInterval(0);
    QObject::connect(&more_, &QTimer::timeout, this, &PostgresUplink::trySend);
    countWaiting();
}

PostgresUplink::~PostgresUplink()
{
    disconnectServer();
}

void PostgresUplink::disconnectServer()
{
    if (!connected_)
        return;
    connected_ = false;
    // Qt wants no handle or query left on a connection being removed; this temporary is gone
    // before the next line, and sendBatch()'s locals are gone before lost() runs.
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

bool PostgresUplink::connect(QString *error)
{
    if (connected_)
        return true;
    auto db = OpenRecordingDatabase(target_, connection_, error);
    if (!db)
        return false;
    if (!RecordingSchema::prepareForWriting(*db, RecordingBackend::Postgres, description_, error)) {
        // The handle is closed and emptied before its connection is removed, for the same reason
        // as in disconnectServer().
        db->close();
        *db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
        return false;
    }
    connected_ = true;
    return true;
}

void PostgresUplink::trySend()
{
    // During the pause after a failure, other calls end here. The timer's own call passes, as a
    // single-shot timer is already inactive when its slot runs.
    if (retry_.isActive())
        return;
    QString error;
    if (!connect(&error))
        return lost(error);
    int sent = 0;
    if (!sendBatch(&sent, &error))
        return lost(error);
    countWaiting();
    if (!reachable_) {
        reachable_ = true;
        emit reachabilityChanged(true, waiting_, {});
    }
    if (sent > 0)
        emit progress();
    // A backlog of 450 goes out as 200, 200 and 50; the short last batch does not arm the timer.
    if (waiting_ > 0 && sent == kBatchRows)
        more_.start();
}

bool PostgresUplink::drain(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // With retry_ active, trySend() would return without sending.
    retry_.stop();
    countWaiting();
    // A server the last try could not reach is not tried again: against a host that does not
    // answer, a try holds this thread, and the stop that waits for it, for the whole connect timeout.
    if (!reachable_)
        return waiting_ == 0;
    // The time is checked between batches only, so a batch already started may run past ms.
    while (waiting_ > 0 && clock.elapsed() < ms) {
        trySend();
        if (!reachable_)
            break;
    }
    // trySend() may have armed this timer, although the loop itself sent the following batches.
    more_.stop();
    return waiting_ == 0;
}

bool PostgresUplink::sendBatch(int *sent, QString *error)
{
    QSqlQuery select(spool_);
    select.setForwardOnly(true);
    if (!select.exec(QStringLiteral("SELECT %1 FROM sweeps ORDER BY id LIMIT %2")
                         .arg(RecordingSchema::sweepColumns())
                         .arg(kBatchRows))) {
        *error = select.lastError().text();
        return false;
    }
    std::vector<SweepRecord> rows;
    while (select.next())
        rows.push_back(RecordingSchema::readSweep(select));
    select.finish();
    // With nothing to send, the server is not asked and the caller's count stays 0.
    if (rows.empty())
        return true;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery insert(db);
    if (!insert.prepare(RecordingSchema::insertSweepStatement(RecordingBackend::Postgres))) {
        *error = insert.lastError().text();
        db.rollback();
        return false;
    }
    std::int64_t bytes = 0;
    for (const SweepRecord &row : rows) {
        RecordingSchema::bindSweep(insert, row);
        if (!insert.exec()) {
            *error = insert.lastError().text();
            db.rollback();
            return false;
        }
        // Counts the level values alone: 1000 levels add 4000 bytes.
        bytes += static_cast<std::int64_t>(row.levels.size() * sizeof(float));
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    // Only rows the server has committed leave the spool.
    QSqlQuery remove(spool_);
    remove.prepare(QStringLiteral("DELETE FROM sweeps WHERE id <= ?"));
    // Rows were read in id order, so the last id is the batch's highest, and rows added since with
    // higher ids stay.
    remove.addBindValue(static_cast<qlonglong>(rows.back().id));
    if (!remove.exec()) {
        *error = remove.lastError().text();
        return false;
    }
    bytesSent_ += bytes;
    *sent = static_cast<int>(rows.size());
    return true;
}

void PostgresUplink::lost(const QString &why)
{
    disconnectServer();
    countWaiting();
    retry_.start();
    // Further failures rearm the timer but emit nothing until the server has been reached again.
    if (reachable_) {
        reachable_ = false;
        emit reachabilityChanged(false, waiting_, why);
    }
}

void PostgresUplink::countWaiting()
{
    QSqlQuery query(spool_);
    // If the query fails, the former count stands.
    if (query.exec(QStringLiteral("SELECT count(*) FROM sweeps")) && query.next())
        waiting_ = query.value(0).toInt();
}

} // namespace QV
