/*
 * Looks up a limit by interpolating between a line's points, and moves lines in and out of CSV and
 * JSON text. Lookup relies on points rising in frequency, the order sortPoints gives, and the JSON
 * reader sorts each line before handing it back. CSV carries one line's points and unit, while
 * JSON carries a list of lines with all their fields. Both readers give nothing when one of their
 * checks fails.
 */
#include "analysis/LimitLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace QV {

void LimitLine::sortPoints()
{
    // Stable, so points sharing a frequency keep their order and a step keeps its direction: with
    // 56 then 60 at 5 MHz, the segment below ends at 56 and the one above starts from 60.
    std::stable_sort(points.begin(), points.end(),
                     [](const TablePoint &a, const TablePoint &b) { return a.mhz < b.mhz; });
}

std::optional<double> LimitLine::limitAt(double mhz, bool logAxis) const
{
    std::size_t cursor = 0;
    return limitAt(mhz, logAxis, cursor);
}

std::optional<double> LimitLine::limitAt(double mhz, bool logAxis, std::size_t &cursor) const
{
    const std::size_t n = points.size();
    // The negated >= turns away a NaN frequency too. Past this check some point lies at or above
    // mhz, which is what stops the search below inside the vector.
    if (n == 0 || !(mhz >= points.front().mhz) || mhz > points.back().mhz)
        return std::nullopt;
    // cursor: the first point at or above mhz
    if (cursor >= n || (cursor > 0 && points[cursor - 1].mhz >= mhz))
        cursor = 0;
    while (points[cursor].mhz < mhz)
        ++cursor;
    const TablePoint &b = points[cursor];
    if (b.mhz == mhz) {
        double lowest = b.value;
        for (std::size_t k = cursor + 1; k < n && points[k].mhz == mhz; ++k)
            lowest = std::min(lowest, points[k].value);
        return lowest;
    }
    // Here b lies strictly above mhz and the first point does not, so cursor is at least 1 and
    // b.mhz - a.mhz is not zero.
    const TablePoint &a = points[cursor - 1];
    if (a.value == b.value)
        return a.value;
    double t = (mhz - a.mhz) / (b.mhz - a.mhz);
    // From 66 at 0.15 MHz to 56 at 0.5 MHz, 0.274 MHz is about halfway in log frequency and gives
    // about 61. A segment starting at 0 MHz has no such ratio and stays linear.
    if ((logFrequency || logAxis) && a.mhz > 0)
        t = std::log(mhz / a.mhz) / std::log(b.mhz / a.mhz);
    return a.value + (b.value - a.value) * t;
}

QString LimitLineToCsv(const LimitLine &line)
{
    return FormatFrequencyTable(line.points, QStringLiteral("MHz,") + Label(line.unit));
}

std::optional<LimitLine> LimitLineFromCsv(const QString &name, const QString &text, LevelUnit unit,
                                          QString *error)
{
    const TableParse parsed = ParseFrequencyTable(text);
    if (parsed.badLine > 0 || parsed.points.empty()) {
        if (error)
            *error = parsed.badLine > 0 ? parsed.error : QStringLiteral("It has no points.");
        return std::nullopt;
    }
    LimitLine line;
    line.name = name;
    line.unit = unit;
    // The first line that is not blank or a comment may be the header that names the unit.
    for (const QStringView row : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView trimmed = row.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype comma = trimmed.indexOf(QLatin1Char(','));
        if (comma > 0 &&
            trimmed.left(comma).trimmed().compare(QLatin1String("MHz"), Qt::CaseInsensitive) == 0) {
            if (const auto named = ParseLevelUnit(trimmed.mid(comma + 1).toString()))
                line.unit = *named;
        }
        // Only the first such row is looked at; an unknown unit name in it leaves the caller's
        // unit standing.
        break;
    }
    line.points = parsed.points;
    return line;
}

QString LimitLinesToText(const std::vector<LimitLine> &lines)
{
    QJsonArray out;
    for (const LimitLine &l : lines) {
        QJsonArray points;
        for (const TablePoint &p : l.points)
            points.append(QJsonArray{p.mhz, p.value});
        out.append(QJsonObject{{"name", l.name},
                               {"type", l.type == LimitType::Upper ? "upper" : "lower"},
                               {"unit", QString::fromLatin1(Info(l.unit).mnemonic)},
                               {"enabled", l.enabled},
                               {"logFrequency", l.logFrequency},
                               {"preCompliance", l.preCompliance},
                               {"color", l.color},
                               {"points", points}});
    }
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

std::optional<std::vector<LimitLine>> LimitLinesFromText(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isArray())
        return std::nullopt;
    std::vector<LimitLine> lines;
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        LimitLine l;
        l.name = o.value("name").toString();
        l.type = o.value("type").toString() == QLatin1String("lower") ? LimitType::Lower : LimitType::Upper;
        const auto unit = ParseLevelUnit(o.value("unit").toString());
        // An unknown unit rejects the whole list, whereas a missing enabled flag reads as true and
        // any type but "lower" as upper.
        if (!unit)
            return std::nullopt;
        l.unit = *unit;
        l.enabled = o.value("enabled").toBool(true);
        l.logFrequency = o.value("logFrequency").toBool();
        l.preCompliance = o.value("preCompliance").toBool();
        l.color = o.value("color").toString(l.color);
        for (const QJsonValue &pv : o.value("points").toArray()) {
            const QJsonArray pair = pv.toArray();
            if (pair.size() != 2)
                return std::nullopt;
            l.points.push_back({pair[0].toDouble(), pair[1].toDouble()});
        }
        l.sortPoints();
        lines.push_back(std::move(l));
    }
    return lines;
}

} // namespace QV
