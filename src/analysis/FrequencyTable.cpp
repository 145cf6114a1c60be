/*
 * Reads and writes two-column frequency tables as text, and tests whether frequencies are in
 * order. Parsing stops at the first bad line and returns its number and reason without points, so
 * a partial table never gets out.
 */
#include "analysis/FrequencyTable.h"

#include "analysis/VectorPair.h"

#include <QStringList>

#include <cmath>

namespace QV {
namespace {

constexpr int kMaxLineLength = 256;

std::optional<double> number(const QString &field)
{
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

TableParse ParseFrequencyTable(const QString &text)
{
    TableParse out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool first = true;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const auto fail = [&](const QString &why) {
            out.points.clear();
            out.badLine = i + 1;
            out.error = QStringLiteral("Line %1: %2").arg(i + 1).arg(why);
            return out;
        };
        if (line.size() > kMaxLineLength)
            return fail(QStringLiteral("the line is too long"));
        const QStringList fields = line.split(QLatin1Char(','));
        // Only the first line that is neither blank nor a comment can be a header; "MHz,dB" is
        // skipped there but is an error further down.
        const bool isHeader = first && !number(fields.front());
        first = false;
        if (isHeader)
            continue;
        if (fields.size() != 2)
            return fail(QStringLiteral("expected \"MHz,value\""));
        const auto mhz = number(fields[0]);
        const auto value = number(fields[1]);
        if (!mhz || !value)
            return fail(QStringLiteral("expected two numbers"));
        if (*mhz < 0)
            return fail(QStringLiteral("the frequency is negative"));
        out.points.push_back({*mhz, *value});
    }
    return out;
}

QString FormatFrequencyTable(const std::vector<TablePoint> &points, const QString &header)
{
    // The header is written as given, so it must not start with a number if ParseFrequencyTable is
    // to skip it.
    QString out = header + QLatin1Char('\n');
    for (const TablePoint &p : points)
        out += QString::number(p.mhz, 'g', 12) + QLatin1Char(',') + QString::number(p.value, 'g', 12) +
               QLatin1Char('\n');
    return out;
}

bool Rising(std::span<const double> mhz)
{
    // Two neighbours at a time, without an early exit.
    PairMask falls = {0, 0};
    std::size_t i = 1;
    // Compares elements i and i + 1 with the ones just before them. Five values take two rounds;
    // four leave the last to the loop below. Empty and single-value input runs neither loop and
    // counts as rising.
    for (; i + 2 <= mhz.size(); i += 2)
        falls |= LoadPair(mhz.data() + i) < LoadPair(mhz.data() + i - 1);
    bool fell = (falls[0] | falls[1]) != 0;
    for (; i < mhz.size(); ++i)
        fell = fell || mhz[i] < mhz[i - 1];
    return !fell;
}

} // namespace QV
