/*
 * Writes a trace as comma-separated text and reads such text back into a TraceStore. The path
 * overloads open the file and pass it to the QIODevice overloads, which do the formatting and
 * parsing. Both directions take their point count from Measurement, so reading never adds or
 * removes points; it overwrites existing ones by position. With `stored` true the levels come from
 * or go to Storage, paired by index with Measurement's x. A StorageResult's description is the
 * text that the two message functions wrap in a caption.
 */
#include "storage/TraceCsv.h"

#include "core/NumberFormat.h"
#include "storage/FileReplace.h"
#include "storage/TextLineReader.h"

#include <QFile>
#include <QIODevice>
#include <QLocale>

#include <cmath>
#include <limits>

namespace QV {

namespace {

// Also shifts the line numbers in error messages, so it must match the number of lines WriteData
// puts before the first point.
constexpr int headerLines = 2;
// A level reads back rounded to this many decimals: -50.1234 is written as -50.123.
constexpr int levelDecimals = 3;
// Lines are collected into pieces of about this size so a large trace is not one huge string.
constexpr qsizetype writeChunk = 64 * 1024;

std::optional<double> ParseNumber(const QString &field)
{
    const QString text = field.trimmed();
    // The writer spells the specials as "Infinity", "-Infinity" and "NaN", which QLocale does not read.
    struct Special {
        QLatin1StringView text;
        double value;
    };
    static const Special specials[] = {
        {QLatin1StringView("Infinity"), std::numeric_limits<double>::infinity()},
        {QLatin1StringView("+Infinity"), std::numeric_limits<double>::infinity()},
        {QLatin1StringView("-Infinity"), -std::numeric_limits<double>::infinity()},
        {QLatin1StringView("NaN"), std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Special &special : specials) {
        if (text.compare(special.text, Qt::CaseInsensitive) == 0)
            return special.value;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // A number beyond the largest double comes back as infinity with ok false; the writer's rounding to
    // 15 digits can produce one from a level near that limit, so it reads as the infinity it is.
    if (!ok && !std::isinf(value))
        return std::nullopt;
    return value;
}

} // namespace

StorageResult WriteData(QIODevice &device, const TraceStore &store, bool stored)
{
    const QLocale c = QLocale::c();
    const auto &live = store.Measurement.points;
    // With `stored` false both names refer to the same vector, so the size check can fail only for
    // Storage.
    const auto &levels = stored ? store.Storage.points : live;
    if (levels.size() < live.size())
        return {false, QStringLiteral("The stored trace has fewer points than the live trace")};

    QString text = QStringLiteral("sep=,\r\nIndex, MHz, dB\r\n");
    for (std::size_t i = 0; i < live.size(); ++i) {
        text += QString::number(i);
        text += u", ";
        text += FormatGeneral(live[i].x, c);
        text += u", ";
        text += FormatFixed(levels[i].y, levelDecimals, c);
        text += u"\r\n";
        // Tested after a whole line, so a piece exceeds writeChunk by less than one line and never
        // splits one.
        if (text.size() >= writeChunk) {
            if (!WriteFully(device, text.toUtf8()))
                return {false, WriteFailureReason(device)};
            text.clear();
        }
    }
    // Sends what the loop left over; for a trace without points that is just the two header lines.
    if (!WriteFully(device, text.toUtf8()))
        return {false, WriteFailureReason(device)};
    return {};
}

StorageResult WriteData(const QString &path, const TraceStore &store, bool stored)
{
    return ReplaceFile(path, [&](QIODevice &device) { return WriteData(device, store, stored); });
}

// Values go straight into the store with no copy to roll back to, which is why a failure halfway
// still has to report the change.
StorageResult ReadData(QIODevice &device, TraceStore &store, bool stored)
{
    auto &live = store.Measurement.points;
    auto &levels = stored ? store.Storage.points : live;
    const std::size_t points = live.size();
    TextLineReader reader(device);
    // Lets the store be touched once per read instead of once per point, and not at all when
    // nothing was assigned.
    bool changed = false;
    const auto fail = [&](QString description) -> StorageResult {
        if (changed)
            stored ? store.touchStorage() : store.touch();
        return {false, std::move(description)};
    };

    const auto tooLong = [&] {
        static_assert(TextLineReader::maxLineLength == 65'536);
        return fail(QStringLiteral("Line %1 is longer than 65,536 characters").arg(reader.linesRead() + 1));
    };
    // The header lines are skipped whatever they hold; a file too short for them fails on its first point.
    for (int i = 0; i < headerLines; ++i) {
        // A missing line is ignored here because the reader keeps returning nullopt at its end, so
        // the first point's read reports it.
        if (!reader.readLine() && reader.lineTooLong())
            return tooLong();
    }
    for (std::size_t i = 0; i < points; ++i) {
        const int lineNumber = static_cast<int>(i) + headerLines + 1;
        const auto line = reader.readLine();
        if (!line) {
            if (reader.lineTooLong())
                return tooLong();
            return fail(reader.readFailed()
                            ? device.errorString()
                            : QStringLiteral("The file ends at line %1, before point %2 of %3")
                                  .arg(lineNumber - 1)
                                  .arg(i)
                                  .arg(points));
        }
        // The index field is not parsed and fields after the third are ignored; a line's position
        // alone decides its point.
        const QStringList fields = line->split(u',');
        if (fields.size() < 3)
            return fail(QStringLiteral("Line %1 has fewer than three fields").arg(lineNumber));
        const auto x = ParseNumber(fields[1]);
        const auto y = ParseNumber(fields[2]);
        // Both numbers are checked before either is stored, so a bad line leaves its point
        // untouched.
        if (!x || !y)
            return fail(QStringLiteral("Line %1 holds a field that is not a number").arg(lineNumber));
        if (i >= levels.size())
            return fail(QStringLiteral("The stored trace has fewer points than the live trace"));
        live[i].x = *x;
        levels[i].y = *y;
        changed = true;
    }
    if (changed)
        stored ? store.touchStorage() : store.touch();
    return {};
}

StorageResult ReadData(const QString &path, TraceStore &store, bool stored)
{
    // Opened without QIODevice::Text, so the line endings reach TextLineReader unchanged. The file
    // closes when this object goes out of scope.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, file.errorString()};
    return ReadData(static_cast<QIODevice &>(file), store, stored);
}

UserMessage DataWriteErrorMessage(const QString &description)
{
    return {QString::fromLatin1(dataWriteErrorCaption), description, MessageIcon::Error};
}

UserMessage DataReadErrorMessage(const QString &description)
{
    return {QString::fromLatin1(dataReadErrorCaption), description, MessageIcon::Error};
}

} // namespace QV
