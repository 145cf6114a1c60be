/*
 * Parses byte sizes and builds the paths of recording files; the functions work on text alone and
 * share no state.
 */
#include "recording/RecordingOptions.h"

#include <QFileInfo>

#include <array>
#include <limits>
#include <utility>

namespace QV {

std::optional<std::int64_t> ParseByteSize(const QString &text)
{
    static const std::array<std::pair<QChar, std::int64_t>, 4> kUnits{{
        {QLatin1Char('K'), 1LL << 10},
        {QLatin1Char('M'), 1LL << 20},
        {QLatin1Char('G'), 1LL << 30},
        {QLatin1Char('T'), 1LL << 40},
    }};
    QString digits = text.trimmed();
    std::int64_t unit = 1;
    if (!digits.isEmpty()) {
        const QChar last = digits.back().toUpper();
        for (const auto &[letter, factor] : kUnits) {
            if (last == letter) {
                unit = factor;
                digits.chop(1);
            }
        }
    }
    bool ok = false;
    const qlonglong count = digits.toLongLong(&ok);
    // Dividing the limit keeps the check itself from overflowing: with T it is 8388607, so
    // "8388608T" gives nullopt.
    if (!ok || count <= 0 || count > std::numeric_limits<std::int64_t>::max() / unit)
        return std::nullopt;
    return count * unit;
}

std::optional<QString> RecordingPathInFolder(const QString &folder, const QString &name)
{
    if (!IsPlainFileName(name))
        return std::nullopt;
    QString file = name;
    // The search skips the first character, so a leading dot is no suffix: ".rec" becomes
    // ".rec.sqlite", while "a.db" stays.
    if (!name.mid(1).contains(QLatin1Char('.')))
        file += QStringLiteral(".sqlite");
    return folder + QLatin1Char('/') + file;
}

QString NumberedRecordingPath(const QString &path, int n)
{
    if (n <= 1)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // Only the last suffix is split off: "rec.old.sqlite" with 3 gives "rec.old-3.sqlite".
    QString name = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    name += QLatin1Char('-') + QString::number(n);
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    // The folder part is copied as written, so a relative path stays relative.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

} // namespace QV
