#pragma once

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace QV {

// One (frequency, value) pair of a correction table or a limit line.
struct TablePoint {
    double mhz = 0.0;
    double value = 0.0;
    friend bool operator==(const TablePoint &, const TablePoint &) = default;
};

// A "MHz,value" CSV read into points, or the first line that is not one.
struct TableParse {
    std::vector<TablePoint> points;
    int badLine = 0; // 1-based; 0 when every line was read
    QString error;   // "Line 3: ..." when badLine > 0
};

// Reads "MHz,value" lines: blank lines and lines starting with '#' are skipped, as is a first line
// that is a header (no number in its first field). Points come back in the file's order.
TableParse ParseFrequencyTable(const QString &text);
// The points as "MHz,value" lines, the format ParseFrequencyTable reads.
QString FormatFrequencyTable(const std::vector<TablePoint> &points, const QString &header);

// True when no frequency is below the one before it, as std::is_sorted; a sweep's arrays are read
// in a pass the compiler turns into vector code, since a sweep end asks this of every one.
bool Rising(std::span<const double> mhz);

} // namespace QV
