/*
 * Writes sweeps into a recording row by row, in transactions of up to 500 rows. open() resolves
 * the location, makes a connection of its own and prepares the one insert that add() runs for each
 * row. pending_ counts the rows of the open transaction, so finish() has to follow the last add():
 * the destructor rolls back a batch that is still pending.
 */
#include "recording/RecordingImport.h"

#include "recording/RecordingSchema.h"
#include "recording/RecordingTarget.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace QV {

namespace {
constexpr int batchRows = 500;
} // namespace

RecordingImport::RecordingImport() = default;

RecordingImport::~RecordingImport()
{
    // Qt wants no query and no QSqlDatabase copy left on a connection when removeDatabase() is
    // called, hence this order.
    insert_.reset();
    if (!connection_.isEmpty()) {
        if (pending_ > 0)
            db_.rollback();
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
}

bool RecordingImport::open(const QString &location, const QString &source, QString &why)
{
    static QAtomicInt counter;
    const auto target = ParseRecordingTarget(location, &why);
    if (!target)
        return false;
    station_ = target->station.isEmpty() ? DefaultStation() : target->station;
    const QString name = QStringLiteral("rodedu-import-%1").arg(counter.fetchAndAddRelaxed(1));
    auto db = OpenRecordingDatabase(*target, name, &why);
    if (!db)
        return false;
    // Set before the schema is prepared, so the destructor also takes the connection down when a
    // later step fails.
    connection_ = name;
    db_ = *db;
    RecordingDescription description;
    description.programVersion = QCoreApplication::applicationVersion();
    description.analyzerInfo = QStringLiteral("imported from %1").arg(source);
    description.createdUtc = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    if (!RecordingSchema::prepareForWriting(db_, target->backend, description, &why))
        return false;
    insert_ = std::make_unique<QSqlQuery>(db_);
    if (!insert_->prepare(RecordingSchema::insertSweepStatement(target->backend))) {
        why = insert_->lastError().text();
        return false;
    }
    return true;
}

bool RecordingImport::add(SweepRecord record, QString &why)
{
    if (pending_ == 0 && !db_.transaction()) {
        why = db_.lastError().text();
        return false;
    }
    record.station = station_;
    RecordingSchema::bindSweep(*insert_, record);
    if (!insert_->exec()) {
        why = insert_->lastError().text();
        return false;
    }
    // The 500th row commits its batch; before that a true result only means the row is in the open
    // transaction.
    return ++pending_ < batchRows || commitBatch(why);
}

bool RecordingImport::commitBatch(QString &why)
{
    if (pending_ == 0)
        return true;
    pending_ = 0;
    if (!db_.commit()) {
        why = db_.lastError().text();
        return false;
    }
    return true;
}

bool RecordingImport::finish(QString &why)
{
    return commitBatch(why);
}

} // namespace QV
