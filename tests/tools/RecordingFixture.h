/*
 * Builds sweeps from a level function and writes them to an SQLite recording for tests to read
 * back. MakeSweep fills in fixed settings around the given range and levels. WriteRecording
 * prepares the schema and inserts the rows in one transaction, with `ok` carrying the first
 * failure past all later steps.
 */
#pragma once

#include "recording/RecordingSchema.h"
#include "recording/RecordingTarget.h"
#include "recording/SweepRecord.h"

#include <QSqlQuery>
#include <QString>

#include <cmath>
#include <vector>

namespace QV {

// A sweep of `points` levels, level(i) for point i.
template <typename Level>
SweepRecord MakeSweep(std::int64_t startMs, std::int64_t startHz, std::int64_t stopHz, int points,
                      Level level, const QString &station = QStringLiteral("north"))
{
    SweepRecord r;
    r.station = station;
    r.startMs = startMs;
    r.endMs = startMs + 90;
    r.startHz = startHz;
    r.stopHz = stopHz;
    r.points = points;
    r.rbw = QStringLiteral("auto");
    r.attenuation = QStringLiteral("auto");
    r.averaging = QStringLiteral("none");
    r.maxLevel = 0;
    r.minLevel = -120;
    // Levels are stored as floats, so a test for equality needs values a float can hold exactly.
    for (int i = 0; i < points; ++i)
        r.levels.push_back(static_cast<float>(level(i)));
    return r;
}

// Writes the rows in the order given (the id is their order of arrival). False when anything failed.
inline bool WriteRecording(const QString &path, const std::vector<SweepRecord> &rows)
{
    const QString name = QStringLiteral("fixture-writer");
    bool ok = false;
    {
        // The inner scope ends the query and the database handle before removeDatabase, which must
        // not find them in use.
        RecordingTarget target;
        target.path = path;
        QString error;
        auto db = OpenRecordingDatabase(target, name, &error);
        if (!db)
            return false;
        RecordingDescription description;
        description.programVersion = QStringLiteral("1.0.test");
        description.analyzerInfo = QStringLiteral("Rodedu test");
        ok = RecordingSchema::prepareForWriting(*db, RecordingBackend::Sqlite, description, &error) &&
             db->transaction();
        QSqlQuery insert(*db);
        ok = ok && insert.prepare(RecordingSchema::insertSweepStatement(RecordingBackend::Sqlite));
        for (const SweepRecord &r : rows) {
            if (!ok)
                break;
            RecordingSchema::bindSweep(insert, r);
            ok = insert.exec();
        }
        // Commits only when each insert worked; otherwise closing the database drops the open
        // transaction and its rows.
        ok = ok && db->commit();
        db->close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace QV
