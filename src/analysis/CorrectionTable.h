#pragma once

#include "analysis/FrequencyTable.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace QV {

// A correction in dB over frequency (antenna factor, cable loss, probe response): linear between
// its points, held at its end values outside them.
class CorrectionTable {
public:
    CorrectionTable() = default;
    // Sorts the points by frequency (stable, so equal frequencies keep the file's order).
    CorrectionTable(QString name, std::vector<TablePoint> points);

    // Reads a "MHz,dB" file's text; a bad line leaves `error` set ("Line 4: ...") and no table.
    static std::optional<CorrectionTable> parse(const QString &name, const QString &text, QString *error);

    const QString &name() const { return name_; }
    const std::vector<TablePoint> &points() const { return points_; }
    bool empty() const { return points_.empty(); }

    double valueAt(double mhz) const;
    // The same with a cursor for frequencies that mostly rise: a sweep costs one pass over the table.
    double valueAt(double mhz, std::size_t &cursor) const;

    friend bool operator==(const CorrectionTable &, const CorrectionTable &) = default;

private:
    QString name_;
    std::vector<TablePoint> points_;
};

} // namespace QV
