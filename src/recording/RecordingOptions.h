#pragma once

#include "core/PlainFileName.h"

#include "recording/RecordingSchema.h"
#include "recording/RecordingTarget.h"
#include "recording/SweepReducer.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

namespace QV {

// How a recording is made.
struct RecordingOptions {
    RecordingTarget target;
    RecordingDescription description;
    std::int64_t maxFileBytes =
        0; // an SQLite file past this size is followed by the next, "-2" ...; 0: no limit
    std::int64_t intervalMs = 0; // one row per interval; 0: every sweep
    SweepReduce reduce = SweepReduce::Last;
    QString spoolPath;  // where rows for a PostgreSQL server wait while it cannot be reached
    int commitMs = 500; // how long a row may wait for the rows after it before it is committed
};

// What a recording has done so far, as its thread reports it.
struct RecordingStatus {
    int sweeps = 0;         // rows committed (to the spool, for a server)
    std::int64_t bytes = 0; // size of the files written, or of the levels sent to a server
    QString file;           // the file written now (the spool for a server)
    bool serverReachable = true;
    int waiting = 0; // rows in the spool, not yet on the server
};

// "2G", "500M", "64k" (powers of 1024) or a plain count of bytes; nullopt for anything else.
std::optional<std::int64_t> ParseByteSize(const QString &text);

// The recording `name` in folder, with ".sqlite" added when the name has no suffix; nullopt for a
// name that is no plain file name.
std::optional<QString> RecordingPathInFolder(const QString &folder, const QString &name);

// The n-th file of a recording split by size: "a/rec.sqlite", 2 -> "a/rec-2.sqlite".
QString NumberedRecordingPath(const QString &path, int n);

} // namespace QV

Q_DECLARE_METATYPE(QV::RecordingStatus)
