#pragma once

#include "recording/RecordingTarget.h"
#include "recording/SweepRecord.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace QV {

// What the recording table says about a recording besides its schema version.
struct RecordingDescription {
    QString programVersion;
    QString analyzerInfo; // the analyzer's answer to "info"
    QString portName;     // the port's stable name
    QString createdUtc;   // ISO 8601

    friend bool operator==(const RecordingDescription &, const RecordingDescription &) = default;
};

// The tables of a recording, the same for an SQLite file and a PostgreSQL database, and the one
// place that knows their version.
class RecordingSchema {
public:
    static constexpr int kVersion = 1;

    // The DDL of a new recording, one statement each.
    static QStringList createStatements(RecordingBackend backend);

    // The schema version stored in db: 0 for a database without the tables, -1 when it cannot be read.
    static int storedVersion(QSqlDatabase &db, RecordingBackend backend);

    // Makes a new or empty database a recording (pragmas, tables, version, description keys not
    // yet present), or migrates an older one. False with error for a newer version or a failure.
    static bool prepareForWriting(QSqlDatabase &db, RecordingBackend backend,
                                  const RecordingDescription &description, QString *error);
    // Checks that db is a recording this program reads and migrates an older one.
    static bool prepareForReading(QSqlDatabase &db, RecordingBackend backend, QString *error);

    // The SQLite pragmas of a connection that writes (WAL, synchronous=NORMAL).
    static bool applyWritePragmas(QSqlDatabase &db, QString *error);

    // INSERT of one sweeps row with bound values, in the column order of bindSweep. On PostgreSQL
    // a row already there for its station and start is left alone, so a batch sent twice lands once.
    static QString insertSweepStatement(RecordingBackend backend);
    static void bindSweep(QSqlQuery &query, const SweepRecord &record);

    // The column list of a SELECT that readSweep reads back.
    static QString sweepColumns();
    static SweepRecord readSweep(const QSqlQuery &query);

    // The description keys a recording holds.
    static RecordingDescription readDescription(QSqlDatabase &db);
};

} // namespace QV
