/*
 * Appends a default suffix to a path whose last component has none, looking only at the part after
 * the final slash.
 */
#include "storage/FileNames.h"

namespace QV {

QString WithExtension(const QString &path, const QString &ext)
{
    const QString suffix = ext.startsWith(u'.') ? ext.mid(1) : ext;
    if (path.isEmpty() || suffix.isEmpty() || path.endsWith(u'/'))
        return path;
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const QStringView name = QStringView(path).sliced(nameStart);
    if (name == u"." || name == u"..")
        return path;
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot > nameStart && dot + 1 < path.size())
        return path;
    qsizetype end = path.size();
    // Trailing dots go first, so "trace." becomes "trace.csv", not "trace..csv".
    while (end > nameStart + 1 && path.at(end - 1) == u'.')
        --end;
    return path.left(end) + u'.' + suffix;
}

} // namespace QV
