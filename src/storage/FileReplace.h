#pragma once

#include "storage/StorageResult.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;

namespace QV {

// Writes every byte or fails. A short write is followed by another one for the rest, because the
// system reports a full disk or a size limit only on the write that gets no byte through; the device's
// errorString then names that reason.
bool WriteFully(QIODevice &device, QByteArrayView bytes);

// The reason the last write to device failed, as the system put it; never empty and never Qt's
// "Unknown error".
QString WriteFailureReason(const QIODevice &device);

// Replaces the file at path with what `write` puts into the device it is given. The bytes go to a
// temporary file in the same folder, which is renamed over the target only after a complete write;
// when anything fails the old file stays byte for byte, no temporary file is left, and the result
// names the reason. A new file gets the usual permissions (0666 less the umask), an existing one
// keeps its own. A path naming a device or a FIFO is written in place and never replaced.
StorageResult ReplaceFile(const QString &path, const std::function<StorageResult(QIODevice &)> &write);
StorageResult ReplaceFile(const QString &path, QByteArrayView bytes);

} // namespace QV
