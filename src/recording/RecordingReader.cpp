/*
 * Opens a recording and answers queries on its sweeps over one named connection. open() first
 * closes what was open, then checks the location and the schema version before it sets open_.
 * begin() keeps the query of a pass in pass_, and next() takes rows from it until the end or a
 * failure drops it; the lookups by time build a query of their own for each call. Failed sweep
 * queries go through fail(), which keeps the text for errorString().
 */
#include "recording/RecordingReader.h"

#include "recording/RecordingSchema.h"
#include "recording/RecordingTarget.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

namespace QV {

namespace {

// Qt finds connections by name across the whole process, and reusing a name would replace the
// connection of another reader; the counter gives a new name per call.
QString NextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("rodedu-reader-%1").arg(counter.fetchAndAddRelaxed(1));
}

void ReadRow(const QSqlQuery &q, SweepRecord &r)
{
    r = RecordingSchema::readSweep(q);
}

// The WHERE clause of a filter; its values are bound, never spliced into the text.
QString WhereClause(const RecordingFilter &filter, QVariantList &values)
{
    // Each term with a placeholder adds its value in the same step, so the values stay in the
    // order of the question marks.
    QStringList terms;
    if (filter.fromMs) {
        terms << QStringLiteral("start_ms >= ?");
        values << QVariant::fromValue<qint64>(*filter.fromMs);
    }
    if (filter.toMs) {
        terms << QStringLiteral("start_ms < ?");
        values << QVariant::fromValue<qint64>(*filter.toMs);
    }
    if (!filter.station.isEmpty()) {
        terms << QStringLiteral("station = ?");
        values << filter.station;
    }
    if (filter.limitFailedOnly)
        terms << QStringLiteral("limit_failed = 1");
    // Without terms the text is empty, so callers append it unconditionally; with a start and a
    // station it reads " WHERE start_ms >= ? AND station = ?".
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// Binds by position, so values must hold one entry per placeholder in text order. On false the
// reason is in q.lastError().
bool Run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}

} // namespace

RecordingReader::RecordingReader() = default;

RecordingReader::~RecordingReader()
{
    close();
}

// Returns false so that a caller can end with it. failed_ then stays set until the next open() or
// begin().
bool RecordingReader::fail(const QString &why)
{
    error_ = why;
    failed_ = true;
    return false;
}

bool RecordingReader::open(const QString &location)
{
    // Has to come before the fields are filled, since close() clears connection_ and localFile_.
    close();
    failed_ = false;
    error_.clear();
    location_ = location;
    QString why;
    const auto target = ParseRecordingTarget(location, &why);
    if (!target)
        return fail(why);
    postgres_ = target->backend == RecordingBackend::Postgres;
    if (!postgres_) {
        // The SQLite driver would make an empty database of a missing file.
        const QFileInfo info(target->path);
        if (!info.exists())
            return fail(QStringLiteral("%1: no such file").arg(target->path));
        if (!info.isFile())
            return fail(QStringLiteral("%1: not a file").arg(target->path));
        localFile_ = target->path;
    }
    connection_ = NextConnectionName();
    auto db = OpenRecordingDatabase(*target, connection_, &why);
    if (!db) {
        // With the name cleared, close() does not try to remove a connection that db_ never got.
        connection_.clear();
        return fail(why);
    }
    db_ = *db;
    // On failure the connection stays up with open_ false; the next close(), also reached through
    // open() and the destructor, removes it.
    if (!RecordingSchema::prepareForReading(db_, target->backend, &why))
        return fail(QStringLiteral("%1: %2").arg(target->displayName(), why));
    open_ = true;
    return true;
}

void RecordingReader::close()
{
    // The pass query and the db_ handle must let go of the connection before removeDatabase() is
    // called.
    pass_.reset();
    if (!connection_.isEmpty()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
        connection_.clear();
    }
    open_ = false;
    localFile_.clear();
}

// A closed reader, a failed query and a missing key all give an empty string, and none of them
// sets errorString().
QString RecordingReader::property(const QString &key) const
{
    if (!open_)
        return {};
    QSqlQuery q(db_);
    if (!Run(q, QStringLiteral("SELECT value FROM recording WHERE key = ?"), {key}) || !q.next())
        return {};
    return q.value(0).toString();
}

// Returns 0 for a failed query as well as for no match; the failure shows in failed() and
// errorString().
std::int64_t RecordingReader::count(const RecordingFilter &filter)
{
    QVariantList values;
    const QString where = WhereClause(filter, values);
    QSqlQuery q(db_);
    if (!Run(q, QStringLiteral("SELECT COUNT(*) FROM sweeps") + where, values) || !q.next()) {
        fail(q.lastError().text());
        return 0;
    }
    return q.value(0).toLongLong();
}

// Runs separate queries with the same filter for the totals, the grids and the stations. The size
// is that of the whole recording, whatever the filter.
std::optional<RecordingSummary> RecordingReader::summary(const RecordingFilter &filter)
{
    RecordingSummary s;
    QVariantList values;
    const QString where = WhereClause(filter, values);
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    // SUM, MIN and MAX over no rows are NULL in SQL; COALESCE turns them into 0, so an empty
    // selection still gives a summary.
    if (!Run(q,
             QStringLiteral("SELECT COUNT(*), COALESCE(SUM(limit_failed), 0), COALESCE(MIN(start_ms), 0), "
                            "COALESCE(MAX(start_ms), 0) FROM sweeps") +
                 where,
             values) ||
        !q.next()) {
        fail(q.lastError().text());
        return std::nullopt;
    }
    s.sweeps = q.value(0).toLongLong();
    s.limitFailed = q.value(1).toLongLong();
    s.firstMs = q.value(2).toLongLong();
    s.lastMs = q.value(3).toLongLong();
    // One result row per distinct grid: three sweeps of 1001 points and two of 401 over the same
    // span give two entries, with counts 3 and 2.
    if (!Run(q,
             QStringLiteral("SELECT start_hz, stop_hz, points, COUNT(*) FROM sweeps") + where +
                 QStringLiteral(" GROUP BY start_hz, stop_hz, points ORDER BY start_hz, stop_hz, points"),
             values)) {
        fail(q.lastError().text());
        return std::nullopt;
    }
    while (q.next())
        s.grids.push_back(
            {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toInt(), q.value(3).toLongLong()});
    if (!Run(q,
             QStringLiteral("SELECT DISTINCT station FROM sweeps") + where +
                 QStringLiteral(" ORDER BY station"),
             values)) {
        fail(q.lastError().text());
        return std::nullopt;
    }
    while (q.next())
        s.stations << q.value(0).toString();
    if (!postgres_) {
        s.sizeBytes = QFileInfo(localFile_).size();
        // Committed pages can still sit in the write-ahead log, so its size is added to that of
        // the main file.
        const QFileInfo wal(localFile_ + QStringLiteral("-wal"));
        if (wal.exists())
            s.sizeBytes += wal.size();
    } else if (q.exec(QStringLiteral("SELECT pg_total_relation_size('sweeps')")) && q.next()) {
        // Counts the indexes and out-of-line values of the table too. When this query fails the
        // size stays 0 and the summary is still returned.
        s.sizeBytes = q.value(0).toLongLong();
    }
    return s;
}

// Replaces a pass that is under way. The order by start_ms and then id is the one after() and
// before() step through.
bool RecordingReader::begin(const RecordingFilter &filter)
{
    failed_ = false;
    QVariantList values;
    const QString where = WhereClause(filter, values);
    pass_ = std::make_unique<QSqlQuery>(db_);
    // Forward only: the driver then hands over one row at a time instead of caching them all.
    pass_->setForwardOnly(true);
    if (!Run(*pass_,
             QStringLiteral("SELECT ") + RecordingSchema::sweepColumns() + QStringLiteral(" FROM sweeps") +
                 where + QStringLiteral(" ORDER BY start_ms, id"),
             values)) {
        const QString why = pass_->lastError().text();
        pass_.reset();
        return fail(why);
    }
    return true;
}

bool RecordingReader::next(SweepRecord &record)
{
    if (!pass_)
        return false;
    if (!pass_->next()) {
        // The query's next() is false both at the end and on an error; only lastError() tells them
        // apart.
        if (pass_->lastError().isValid())
            fail(pass_->lastError().text());
        // With the query gone, further calls return false until begin() starts a new pass.
        pass_.reset();
        return false;
    }
    ReadRow(*pass_, record);
    // A row whose level count differs from its points ends the pass as a failure, for example 400
    // levels for 401 points. A negative points value counts as 0. The caller's record has already
    // been overwritten by then.
    if (record.levels.size() != static_cast<std::size_t>(std::max(record.points, 0))) {
        pass_.reset();
        return fail(QStringLiteral("sweep %1: %2 levels stored for %3 points")
                        .arg(record.id)
                        .arg(record.levels.size())
                        .arg(record.points));
    }
    return true;
}

// Gives the first row under a condition and an order. Both texts go into the statement as they
// are, so callers pass fixed text and put the data in values. The station term is joined with AND,
// which binds tighter than OR, so a condition with an OR at its outer level needs brackets, as in
// after(). An empty result means no such row or a failed query; the latter sets failed_.
std::optional<SweepRecord> RecordingReader::single(const QString &where, const QString &order,
                                                   const QVariantList &values, const QString &station)
{
    QVariantList bound = values;
    QString clause = where;
    if (!station.isEmpty()) {
        clause += QStringLiteral(" AND station = ?");
        bound << station;
    }
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!Run(q,
             QStringLiteral("SELECT ") + RecordingSchema::sweepColumns() +
                 QStringLiteral(" FROM sweeps WHERE ") + clause + QStringLiteral(" ORDER BY ") + order +
                 QStringLiteral(" LIMIT 1"),
             bound)) {
        fail(q.lastError().text());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    SweepRecord r;
    ReadRow(q, r);
    return r;
}

// With sweeps at 100, 200 and 300, a seek to 150 gives 200 and a seek to 300 gives 300; a seek to
// 400 finds nothing at or after it and falls back to 300.
std::optional<SweepRecord> RecordingReader::seek(std::int64_t ms, const QString &station)
{
    const QVariantList at{QVariant::fromValue<qint64>(ms)};
    if (auto r = single(QStringLiteral("start_ms >= ?"), QStringLiteral("start_ms, id"), at, station))
        return r;
    return single(QStringLiteral("start_ms < ?"), QStringLiteral("start_ms DESC, id DESC"), at, station);
}

// The neighbours' conditions start with a bound on start_ms alone, so the index gives the range to
// look in; an OR over both columns alone makes SQLite walk the index from one end.
std::optional<SweepRecord> RecordingReader::after(const SweepRecord &record, const QString &station)
{
    // Among rows 1, 2 and 3 with the same start time, the one after row 2 is row 3, and only then
    // comes a later start. The start time is bound twice because the placeholders go by position.
    return single(QStringLiteral("(start_ms > ? OR (start_ms = ? AND id > ?))"),
                  QStringLiteral("start_ms, id"),
                  {QVariant::fromValue<qint64>(record.startMs), QVariant::fromValue<qint64>(record.startMs),
                   QVariant::fromValue<qint64>(record.id)},
                  station);
}

std::optional<SweepRecord> RecordingReader::before(const SweepRecord &record, const QString &station)
{
    // The descending order makes the nearest earlier row the first: before row 2 of a tie comes
    // row 1, and before row 1 the last row of the previous start time.
    return single(QStringLiteral("start_ms <= ? AND (start_ms < ? OR id < ?)"),
                  QStringLiteral("start_ms DESC, id DESC"),
                  {QVariant::fromValue<qint64>(record.startMs), QVariant::fromValue<qint64>(record.startMs),
                   QVariant::fromValue<qint64>(record.id)},
                  station);
}

std::vector<SweepRecord> RecordingReader::upTo(const SweepRecord &record, int count, const QString &station)
{
    std::vector<SweepRecord> rows;
    QVariantList values{QVariant::fromValue<qint64>(record.startMs),
                        QVariant::fromValue<qint64>(record.startMs), QVariant::fromValue<qint64>(record.id)};
    // The id comparison includes the record itself, unlike the one in before().
    QString where = QStringLiteral("start_ms <= ? AND (start_ms < ? OR id <= ?)");
    if (!station.isEmpty()) {
        where += QStringLiteral(" AND station = ?");
        values << station;
    }
    // LIMIT has the last placeholder in the text, so its value is added after the optional
    // station.
    values << count;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!Run(q,
             QStringLiteral("SELECT ") + RecordingSchema::sweepColumns() +
                 QStringLiteral(" FROM sweeps WHERE ") + where +
                 QStringLiteral(" ORDER BY start_ms DESC, id DESC LIMIT ?"),
             values)) {
        fail(q.lastError().text());
        return rows;
    }
    while (q.next()) {
        SweepRecord r;
        ReadRow(q, r);
        rows.push_back(std::move(r));
    }
    // The query runs backwards so that LIMIT keeps the rows nearest to the record: up to row 8
    // with a count of 3 it reads 8, 7, 6, which are turned round to 6, 7, 8.
    std::reverse(rows.begin(), rows.end());
    return rows;
}

} // namespace QV
