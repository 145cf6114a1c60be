/*
 * Defines the tables of a recording for SQLite and PostgreSQL and moves sweeps in and out of them.
 * The CREATE, INSERT and SELECT texts are built from kSweepColumns, while bindSweep() and
 * readSweep() follow its order by hand, so a new column has to be added in all three places. A
 * writer calls prepareForWriting(), then prepares insertSweepStatement() and binds rows to it; a
 * reader calls prepareForReading() and selects sweepColumns() for readSweep(). Both paths look at
 * the stored version first, where 0 stands for a new database and -1 for something that is no
 * recording.
 */
#include "recording/RecordingSchema.h"

#include <QSqlError>
#include <QVariant>

#include <array>
#include <utility>

namespace QV {

namespace {

// How a column's values are stored by each driver.
enum class ColumnType { Key, Integer, Text, Bytes };

// The spelling of one ColumnType in the DDL of each database.
struct ColumnTypeNames {
    const char *sqlite;
    const char *postgres;
};

// Indexed by the value of ColumnType, so the entries must keep the order of the enum. PostgreSQL's
// INTEGER has 32 bits, too few for times in milliseconds, hence BIGINT. Both key types make the
// database number a row whose insert leaves the id out.
constexpr ColumnTypeNames kTypeNames[] = {
    {"INTEGER PRIMARY KEY", "BIGSERIAL PRIMARY KEY"},
    {"INTEGER", "BIGINT"},
    {"TEXT", "TEXT"},
    {"BLOB", "BYTEA"},
};

struct Column {
    const char *name;
    ColumnType type;
    // Needs a leading space of its own when not empty, since the DDL appends it directly to the
    // type name.
    const char *constraint; // after the type
    bool lineEnds;          // the DDL goes on on a new line after this column
};

// The sweeps table, in the column order of bindSweep and readSweep; the line breaks are those of
// the tables already created, whose text a file keeps.
constexpr Column kSweepColumns[] = {
    {"id", ColumnType::Key, "", true},
    {"station", ColumnType::Text, " NOT NULL", true},
    {"start_ms", ColumnType::Integer, " NOT NULL", true},
    {"end_ms", ColumnType::Integer, " NOT NULL", true},
    {"start_hz", ColumnType::Integer, " NOT NULL", false},
    {"stop_hz", ColumnType::Integer, " NOT NULL", false},
    {"points", ColumnType::Integer, " NOT NULL", true},
    {"rbw", ColumnType::Text, " NOT NULL", false},
    {"attenuation", ColumnType::Text, " NOT NULL", false},
    {"averaging", ColumnType::Text, " NOT NULL", true},
    {"spur", ColumnType::Integer, " NOT NULL", true},
    {"max_level", ColumnType::Integer, " NOT NULL", false},
    {"min_level", ColumnType::Integer, " NOT NULL", true},
    {"chain", ColumnType::Text, " NOT NULL DEFAULT ''", true},
    {"limit_failed", ColumnType::Integer, " NOT NULL DEFAULT 0", true},
    {"levels", ColumnType::Bytes, " NOT NULL", false},
};

QString CreateSweepsTable(RecordingBackend backend)
{
    QString ddl = QStringLiteral("CREATE TABLE IF NOT EXISTS sweeps (\n  ");
    // Written in front of a column, not behind it, so the first has none before it and the last
    // none after it.
    const char *separator = "";
    for (const Column &c : kSweepColumns) {
        const ColumnTypeNames &names = kTypeNames[static_cast<int>(c.type)];
        ddl += QLatin1String(separator) + QLatin1String(c.name) + QLatin1Char(' ') +
               QLatin1String(backend == RecordingBackend::Postgres ? names.postgres : names.sqlite) +
               QLatin1String(c.constraint);
        // Set by this column and used by the next: start_hz does not end its line, so stop_hz
        // follows it after a comma and a space.
        separator = c.lineEnds ? ",\n  " : ", ";
    }
    return ddl + QLatin1Char(')');
}

// The columns a row is written with: all but the id, which the database gives.
QStringList WrittenColumns()
{
    QStringList names;
    for (const Column &c : kSweepColumns) {
        if (c.type != ColumnType::Key)
            names << QLatin1String(c.name);
    }
    return names;
}

// Steps that bring a recording of version N - 1 to N, indexed by N. Version 1 is the first.
using MigrationStep = bool (*)(QSqlDatabase &, RecordingBackend, QString *);
// The size lets a version number serve as the index; entry 0 is not read, as Migrate() starts at
// version 1 or later. A null entry means that only the stored version number changes.
const std::array<MigrationStep, RecordingSchema::kVersion + 1> kMigrations{};

// A null QString binds as NULL; the text columns hold an empty text instead.
QString NotNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// error may be null when the caller wants no text; it is left alone on success.
bool Exec(QSqlDatabase &db, const QString &statement, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    if (error != nullptr)
        *error = query.lastError().text();
    return false;
}

// Raises the version one step at a time, each in its own transaction. If the step from 2 to 3
// fails, the database stays a complete version 2 and the next opening goes on from there.
bool Migrate(QSqlDatabase &db, RecordingBackend backend, int from, QString *error)
{
    for (int version = from + 1; version <= RecordingSchema::kVersion; ++version) {
        if (!db.transaction()) {
            if (error != nullptr)
                *error = db.lastError().text();
            return false;
        }
        const MigrationStep step = kMigrations[static_cast<std::size_t>(version)];
        // A failing step has to fill error itself, as its result is returned without adding a
        // text.
        if (step != nullptr && !step(db, backend, error)) {
            db.rollback();
            return false;
        }
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE recording SET value = ? WHERE key = 'schema_version'"));
        query.addBindValue(QString::number(version));
        // An SQLite file keeps the version both in the recording table and in user_version, and
        // both change in this transaction. PostgreSQL has only the table row.
        const bool ok =
            query.exec() && (backend == RecordingBackend::Postgres ||
                             Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version), error));
        if (!ok || !db.commit()) {
            // Fills in a text only where none is there yet, so a message from Exec() is kept. It
            // is read before the rollback, which could replace the last error.
            if (error != nullptr && error->isEmpty())
                *error = db.lastError().text();
            db.rollback();
            return false;
        }
    }
    return true;
}

// Refuses a negative or newer version, accepts the current one and migrates an older one. Since
// prepareForReading() ends here too, opening an old recording just to read it can write to it.
bool CheckVersion(QSqlDatabase &db, RecordingBackend backend, int version, QString *error)
{
    if (version < 0) {
        if (error != nullptr && error->isEmpty())
            *error = QStringLiteral("not a recording (%1)").arg(db.lastError().text());
        return false;
    }
    if (version > RecordingSchema::kVersion) {
        if (error != nullptr)
            *error =
                QStringLiteral("recorded by a newer program (schema version %1, this program reads up to %2)")
                    .arg(version)
                    .arg(RecordingSchema::kVersion);
        return false;
    }
    return version == RecordingSchema::kVersion || Migrate(db, backend, version, error);
}

} // namespace

// The statements use IF NOT EXISTS because prepareForWriting() runs them at each opening, also on
// a recording that has its tables.
QStringList RecordingSchema::createStatements(RecordingBackend backend)
{
    const bool pg = backend == RecordingBackend::Postgres;
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS recording (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
        CreateSweepsTable(backend),
        QStringLiteral("CREATE INDEX IF NOT EXISTS sweeps_start ON sweeps(start_ms)"),
    };
    // Rows sent again after a lost connection must land once: the station's start time names a row.
    if (pg)
        statements << QStringLiteral(
            "CREATE UNIQUE INDEX IF NOT EXISTS sweeps_station_start ON sweeps(station, start_ms)");
    return statements;
}

// Returns the version found, 0 for a database with no recording yet, or -1 when a query fails or
// the content does not fit. Callers must keep 0 and -1 apart: only 0 lets prepareForWriting()
// create tables.
int RecordingSchema::storedVersion(QSqlDatabase &db, RecordingBackend backend)
{
    QSqlQuery query(db);
    if (backend == RecordingBackend::Sqlite) {
        // SQLite reports 0 for a file whose user_version was never set, so 0 alone does not tell a
        // new file from one with other content.
        if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
            return -1;
        const int version = query.value(0).toInt();
        if (version != 0)
            return version;
        // A file without a version is new only when it holds no tables at all.
        if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
            return -1;
        // An empty schema gives 0; a file with three tables but no version gives -1, so no
        // recording is created among them.
        return query.value(0).toInt() == 0 ? 0 : -1;
    }
    // Looks only in the current schema, the one where an unqualified CREATE TABLE puts its tables;
    // a recording in another schema does not count.
    if (!query.exec(
            QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_name = 'recording' "
                           "AND table_schema = current_schema()")) ||
        !query.next())
        return -1;
    if (query.value(0).toInt() == 0)
        return 0;
    // A recording table without a version row is no new database, so this gives -1 and not 0.
    if (!query.exec(QStringLiteral("SELECT value FROM recording WHERE key = 'schema_version'")) ||
        !query.next())
        return -1;
    bool ok = false;
    // The value column is text: "1" gives 1, and text that is no number gives -1.
    const int version = query.value(0).toString().toInt(&ok);
    return ok ? version : -1;
}

bool RecordingSchema::applyWritePragmas(QSqlDatabase &db, QString *error)
{
    // With 64 kB pages the default of 1000 pages lets the journal reach 64 MB, many times what a
    // monitoring run holds, and the size shown and split at would be the journal's: fold it into
    // the file every 2 MB and keep it at that size.
    return Exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), error) &&
           Exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"), error) &&
           Exec(db, QStringLiteral("PRAGMA wal_autocheckpoint=32"), error) &&
           Exec(db, QStringLiteral("PRAGMA journal_size_limit=2097152"), error);
}

// Sets up the connection, checks or migrates what is stored, then creates what is missing. It can
// be called again on an existing recording, whose rows and description stay as they are.
bool RecordingSchema::prepareForWriting(QSqlDatabase &db, RecordingBackend backend,
                                        const RecordingDescription &description, QString *error)
{
    const bool sqlite = backend == RecordingBackend::Sqlite;
    // A 100,000-point row is 400 kB: large pages write it in a few pieces. Only a new file takes
    // the size, and only before its journal becomes a WAL.
    if (sqlite && !Exec(db, QStringLiteral("PRAGMA page_size = 65536"), error))
        return false;
    if (sqlite && !applyWritePragmas(db, error))
        return false;
    // The server's notices ("relation ... already exists, skipping") are no news to a station.
    if (!sqlite && !Exec(db, QStringLiteral("SET client_min_messages = warning"), error))
        return false;
    // The version check comes before the transaction below because Migrate() opens transactions of
    // its own on the same connection.
    const int version = storedVersion(db, backend);
    if (version != 0 && !CheckVersion(db, backend, version, error))
        return false;
    // Tables, description and version are committed together, so a failure halfway leaves no
    // partly made recording. The end of this transaction also frees the PostgreSQL advisory lock
    // taken in it.
    if (!db.transaction()) {
        if (error != nullptr)
            *error = db.lastError().text();
        return false;
    }
    // Stations that connect at the same moment would race in CREATE TABLE IF NOT EXISTS.
    bool ok = sqlite || Exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(7340)"), error);
    // Once ok is false the remaining statements are skipped, so error keeps the text of the first
    // failure.
    for (const QString &statement : createStatements(backend))
        ok = ok && Exec(db, statement, error);
    const std::array<std::pair<const char *, QString>, 5> keys{{
        {"schema_version", QString::number(kVersion)},
        {"program_version", description.programVersion},
        {"analyzer_info", description.analyzerInfo},
        {"port_name", description.portName},
        {"created_utc", description.createdUtc},
    }};
    for (const auto &[key, value] : keys) {
        if (!ok)
            break;
        QSqlQuery query(db);
        // DO NOTHING keeps the values of the first writer: a recording opened again a day later
        // still shows its first created_utc and program_version.
        query.prepare(
            QStringLiteral("INSERT INTO recording (key, value) VALUES (?, ?) ON CONFLICT (key) DO NOTHING"));
        query.addBindValue(QString::fromLatin1(key));
        query.addBindValue(NotNull(value));
        ok = query.exec();
        if (!ok && error != nullptr)
            *error = query.lastError().text();
    }
    if (ok && sqlite)
        ok = Exec(db, QStringLiteral("PRAGMA user_version = %1").arg(kVersion), error);
    if (ok && db.commit())
        return true;
    // A failed commit has left no text so far. It has to be fetched before rollback() can change
    // the last error.
    if (error != nullptr && error->isEmpty())
        *error = db.lastError().text();
    db.rollback();
    return false;
}

bool RecordingSchema::prepareForReading(QSqlDatabase &db, RecordingBackend backend, QString *error)
{
    const int version = storedVersion(db, backend);
    // An empty database is an error for a reader, and nothing is created in it.
    if (version == 0) {
        if (error != nullptr)
            *error = QStringLiteral("not a recording (no sweeps table)");
        return false;
    }
    return CheckVersion(db, backend, version, error);
}

// Gives one placeholder per written column, 15 in all, in the order in which bindSweep() adds its
// values.
QString RecordingSchema::insertSweepStatement(RecordingBackend backend)
{
    const QStringList columns = WrittenColumns();
    const QStringList values(columns.size(), QStringLiteral("?"));
    QString statement = QStringLiteral("INSERT INTO sweeps (%1) VALUES (%2)")
                            .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    // Relies on the unique index sweeps_station_start from createStatements(); PostgreSQL rejects
    // the clause without a matching one. A row whose station and start time are already there is
    // skipped, and the statement still succeeds.
    if (backend == RecordingBackend::Postgres)
        statement += QStringLiteral(" ON CONFLICT (station, start_ms) DO NOTHING");
    return statement;
}

// Adds the values by position in the order of kSweepColumns without the id; swapping two lines
// would put values into the wrong columns. Executing the query resets the position, so one
// prepared statement serves row after row.
void RecordingSchema::bindSweep(QSqlQuery &query, const SweepRecord &record)
{
    query.addBindValue(NotNull(record.station));
    query.addBindValue(static_cast<qlonglong>(record.startMs));
    query.addBindValue(static_cast<qlonglong>(record.endMs));
    query.addBindValue(static_cast<qlonglong>(record.startHz));
    query.addBindValue(static_cast<qlonglong>(record.stopHz));
    query.addBindValue(record.points);
    query.addBindValue(NotNull(record.rbw));
    query.addBindValue(NotNull(record.attenuation));
    query.addBindValue(NotNull(record.averaging));
    query.addBindValue(record.spur);
    query.addBindValue(record.maxLevel);
    query.addBindValue(record.minLevel);
    query.addBindValue(NotNull(record.chain));
    query.addBindValue(record.limitFailed ? 1 : 0);
    query.addBindValue(EncodeLevels(record.levels));
}

// Puts the id in front, which fixes the positions readSweep() uses: 0 is the id, 1 the station, 15
// the levels.
QString RecordingSchema::sweepColumns()
{
    return QStringLiteral("id, ") + WrittenColumns().join(QStringLiteral(", "));
}

// The query must have selected sweepColumns() and stand on a row. The level count is not compared
// with points here; RecordingReader::next() does that.
SweepRecord RecordingSchema::readSweep(const QSqlQuery &query)
{
    SweepRecord r;
    r.id = query.value(0).toLongLong();
    r.station = query.value(1).toString();
    r.startMs = query.value(2).toLongLong();
    r.endMs = query.value(3).toLongLong();
    r.startHz = query.value(4).toLongLong();
    r.stopHz = query.value(5).toLongLong();
    r.points = query.value(6).toInt();
    r.rbw = query.value(7).toString();
    r.attenuation = query.value(8).toString();
    r.averaging = query.value(9).toString();
    r.spur = query.value(10).toInt();
    r.maxLevel = query.value(11).toInt();
    r.minLevel = query.value(12).toInt();
    r.chain = query.value(13).toString();
    r.limitFailed = query.value(14).toInt() != 0;
    r.levels = DecodeLevels(query.value(15).toByteArray());
    return r;
}

// A failed query gives a description with empty fields, and a key missing from the table leaves
// its field empty.
RecordingDescription RecordingSchema::readDescription(QSqlDatabase &db)
{
    RecordingDescription d;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT key, value FROM recording")))
        return d;
    // Pairs each key with the member it fills, so the loop below needs no branch per key. Keys not
    // listed here, such as schema_version, are passed over.
    const std::array<std::pair<const char *, QString RecordingDescription::*>, 4> fields{{
        {"program_version", &RecordingDescription::programVersion},
        {"analyzer_info", &RecordingDescription::analyzerInfo},
        {"port_name", &RecordingDescription::portName},
        {"created_utc", &RecordingDescription::createdUtc},
    }};
    while (query.next()) {
        const QString key = query.value(0).toString();
        for (const auto &[name, field] : fields) {
            if (key == QLatin1String(name))
                d.*field = query.value(1).toString();
        }
    }
    return d;
}

} // namespace QV
