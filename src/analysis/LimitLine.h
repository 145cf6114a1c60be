#pragma once

#include "analysis/FrequencyTable.h"
#include "analysis/LevelUnit.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace QV {

enum class LimitType { Upper, Lower };

// A line of fewer points has no range to test over.
inline constexpr std::size_t kMinLimitPoints = 2;

// A limit over frequency: levels in its own unit (the unit shown when it was made), linear in
// frequency, or in log frequency on a logarithmic axis or when the published limit is defined so.
// Two points at one frequency make a step; at the step the lower value applies.
struct LimitLine {
    QString name;
    LimitType type = LimitType::Upper;
    LevelUnit unit = LevelUnit::dB;
    std::vector<TablePoint> points; // sorted by frequency (sortPoints)
    bool enabled = true;
    bool logFrequency = false;  // log f whatever the axis
    bool preCompliance = false; // a shipped preset: an indication, not a compliance test
    QString color = QStringLiteral("#e0a000");

    void sortPoints();
    double firstMhz() const { return points.empty() ? 0.0 : points.front().mhz; }
    double lastMhz() const { return points.empty() ? 0.0 : points.back().mhz; }
    // The limit at a frequency, nothing outside the line's range.
    std::optional<double> limitAt(double mhz, bool logAxis) const;
    // The same with a cursor for rising frequencies; cursor starts at 0.
    std::optional<double> limitAt(double mhz, bool logAxis, std::size_t &cursor) const;

    friend bool operator==(const LimitLine &, const LimitLine &) = default;
};

// A line as a "MHz,level" CSV file: a header naming its unit ("MHz,dBuV"), then one point a line.
QString LimitLineToCsv(const LimitLine &line);
// Reads what LimitLineToCsv writes, or any "MHz,level" table; the header's unit, else `unit`. The
// line takes `name`. Nothing, with "Line N: ..." in error, for a file with a bad line or no point.
std::optional<LimitLine> LimitLineFromCsv(const QString &name, const QString &text, LevelUnit unit,
                                          QString *error);

// Lines as one text for the view preferences, and back; nothing for a text that is no such list.
QString LimitLinesToText(const std::vector<LimitLine> &lines);
std::optional<std::vector<LimitLine>> LimitLinesFromText(const QString &text);

} // namespace QV
