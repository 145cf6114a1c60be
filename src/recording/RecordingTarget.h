#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace QV {

enum class RecordingBackend { Sqlite, Postgres };

// Where a recording is written or read: an SQLite file, or a PostgreSQL database given as
// postgresql://USER[:PASSWORD]@HOST[:PORT]/DB?station=NAME.
struct RecordingTarget {
    RecordingBackend backend = RecordingBackend::Sqlite;
    QString path; // the SQLite file
    QString user;
    QString password; // empty: libpq finds it (PGPASSWORD, ~/.pgpass)
    QString host;
    int port = 5432;
    QString database;
    QString station; // empty: the host name

    // The target without its password, for messages and logs.
    QString displayName() const;
};

// Anything that does not start with postgresql:// or postgres:// is a file path.
std::optional<RecordingTarget> ParseRecordingTarget(const QString &text, QString *error);

// The station a recording names when the target gives none.
QString DefaultStation();

// Adds a connection named `connection` for the current thread and opens it. On failure the
// connection is removed again and error says why (never with the password).
std::optional<QSqlDatabase> OpenRecordingDatabase(const RecordingTarget &target, const QString &connection,
                                                  QString *error);

} // namespace QV
