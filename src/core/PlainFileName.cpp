/*
 * Judges a file name by its text alone, without looking at the file system.
 */
#include "core/PlainFileName.h"

namespace QV {

bool IsPlainFileName(const QString &name)
{
    // The limit counts UTF-8 bytes, so 128 two-byte letters already fail.
    if (name.isEmpty() || name.toUtf8().size() > 255 || name.contains(QLatin1String("..")))
        return false;
    if (name == QLatin1String("."))
        return false;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') ||
            ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return false;
    }
    return true;
}

} // namespace QV
