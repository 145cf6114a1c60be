#pragma once

#include "storage/StorageResult.h"
#include "sweep/TraceStore.h"

#include <QString>

class QIODevice;

namespace QV {

inline constexpr char dataWriteErrorCaption[] = "Data File Write Error";
inline constexpr char dataReadErrorCaption[] = "Data File Read Error";

// Trace files: "sep=,", "Index, MHz, dB", then "i, x, y" per point of Measurement, CR LF, UTF-8.
// Numbers always use a point as decimal separator, whatever the user's locale: the comma already
// separates the fields, so only this form reads back to the values written.
//
// `stored` false writes Measurement's levels; true writes Storage's levels beside Measurement's x.
// The file is replaced as ReplaceFile does: a failed write leaves the old file as it was.
StorageResult WriteData(const QString &path, const TraceStore &store, bool stored);
StorageResult WriteData(QIODevice &device, const TraceStore &store, bool stored);

// Skips two lines, then reads one line per point of Measurement: its x always goes into Measurement,
// its level into Measurement (`stored` false) or Storage (true). Later lines are ignored. On a failure
// the points before the failing line keep the file's values. The store's revision is bumped whenever
// a point changed.
StorageResult ReadData(const QString &path, TraceStore &store, bool stored);
StorageResult ReadData(QIODevice &device, TraceStore &store, bool stored);

UserMessage DataWriteErrorMessage(const QString &description);
UserMessage DataReadErrorMessage(const QString &description);

} // namespace QV
