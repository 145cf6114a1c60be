/*
 * Gathers a command's text and hands it in large chunks to a QSaveFile, whose target changes only
 * at commit, or to standard output. A caller opens it, appends to `buffer` with flushIfFull() in
 * between, and ends with commit(), which writes the remainder. A set `file_` marks the file case.
 */
#include "tools/ToolOutput.h"

#include "storage/FileReplace.h"

#include <QFile>

#include <cstdio>

namespace QV {

namespace {
constexpr std::size_t piece = 1 << 20;
} // namespace

ToolOutput::ToolOutput() = default;
ToolOutput::~ToolOutput() = default;

bool ToolOutput::open(const QString &path, QString &why)
{
    path_ = path;
    // The extra quarter lets text run up to 256 KiB past a piece before flushIfFull() is called,
    // without a reallocation.
    buffer.reserve(piece + piece / 4);
    if (path.isEmpty() || path == u"-") {
        stdout_ = std::make_unique<QFile>();
        if (!stdout_->open(stdout, QIODevice::WriteOnly)) {
            why = QStringLiteral("standard output: %1").arg(stdout_->errorString());
            return false;
        }
        return true;
    }
    file_ = std::make_unique<QSaveFile>(path);
    if (!file_->open(QIODevice::WriteOnly)) {
        why = QStringLiteral("%1: %2").arg(path, file_->errorString());
        return false;
    }
    return true;
}

bool ToolOutput::write(QString &why)
{
    QIODevice &device = file_ ? static_cast<QIODevice &>(*file_) : static_cast<QIODevice &>(*stdout_);
    const bool ok = WriteFully(device, QByteArrayView(buffer.data(), static_cast<qsizetype>(buffer.size())));
    // Emptied after a failed write too, so a later call does not repeat that text.
    buffer.clear();
    if (!ok)
        why = QStringLiteral("%1: %2").arg(file_ ? path_ : QStringLiteral("standard output"),
                                           WriteFailureReason(device));
    return ok;
}

bool ToolOutput::flushIfFull(QString &why)
{
    return buffer.size() < piece || write(why);
}

bool ToolOutput::commit(QString &why)
{
    if (!write(why))
        return false;
    if (stdout_) {
        stdout_->flush();
        return true;
    }
    if (!file_->commit()) {
        why = QStringLiteral("%1: %2").arg(path_, file_->errorString());
        return false;
    }
    return true;
}

} // namespace QV
