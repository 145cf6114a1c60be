#include "storage/FileReplace.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace QV {

QString WriteFailureReason(const QIODevice &device)
{
    const QString text = device.errorString();
    // Qt's placeholder when the system gave no reason; say what happened instead.
    if (text.isEmpty() || text == QLatin1StringView("Unknown error"))
        return QStringLiteral("The file could not be written completely");
    return text;
}

bool WriteFully(QIODevice &device, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qint64 written = device.write(bytes.data(), bytes.size());
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}

namespace {

// A device or a FIFO cannot be replaced by a renamed file without becoming a plain file; it gets the
// bytes itself, and its own write errors (a full device) are the answer.
StorageResult WriteInPlace(const QString &path, const std::function<StorageResult(QIODevice &)> &write)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, WriteFailureReason(file)};
    return write(file);
}

bool IsSpecialFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

} // namespace

StorageResult ReplaceFile(const QString &path, const std::function<StorageResult(QIODevice &)> &write)
{
    if (IsSpecialFile(path))
        return WriteInPlace(path, write);
    QSaveFile file(path);
    // Unbuffered, so a failing write is seen by WriteFully with its reason rather than later in a flush
    // that keeps only "Unknown error".
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, WriteFailureReason(file)};
    StorageResult result = write(file);
    if (!result.ok) {
        file.cancelWriting();
        return result;
    }
    if (!file.commit())
        return {false, WriteFailureReason(file)};
    return {};
}

StorageResult ReplaceFile(const QString &path, QByteArrayView bytes)
{
    return ReplaceFile(path, [bytes](QIODevice &device) -> StorageResult {
        if (!WriteFully(device, bytes))
            return {false, WriteFailureReason(device)};
        return {};
    });
}

} // namespace QV
