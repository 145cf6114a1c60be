#pragma once

#include "analysis/CorrectionTable.h"
#include "analysis/LevelUnit.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace QV {

struct TracePoint;

// What stands between the analyzer's reading and the level a user reads: an external attenuator or
// amplifier (the offset), correction tables that add, and the unit. Applied where levels are shown,
// never to the trace store, so files keep the analyzer's levels.
class AmplitudeChain {
public:
    LevelUnit unit() const { return unit_; }
    void setUnit(LevelUnit unit) { unit_ = unit; }
    double offsetDb() const { return offsetDb_; }
    void setOffsetDb(double dB) { offsetDb_ = dB; }

    const std::vector<CorrectionTable> &tables() const { return tables_; }
    // A table of the same name is replaced.
    void addTable(CorrectionTable table);
    bool removeTable(const QString &name);
    void clearTables() { tables_.clear(); }

    // True when shown levels equal the analyzer's: no offset, no table, a unit without a shift.
    bool identity() const;
    // The sum of the tables at a frequency.
    double correctionDb(double mhz) const;
    double shown(double mhz, double analyzerLevel) const;
    double analyzer(double mhz, double shownLevel) const;
    // The shown level of every point, in one pass over each table.
    void shownLevels(const std::vector<TracePoint> &points, std::vector<double> &out) const;
    // The same, also giving the points' frequencies, in one pass over the wide trace points; true
    // when the frequencies rise (as every sweep lays them out), which the limit test can be told.
    bool shownLevels(const std::vector<TracePoint> &points, std::vector<double> &mhz,
                     std::vector<double> &out) const;
    // The same over plain arrays of frequencies (MHz) and analyzer levels, index for index; out
    // is other storage than levels.
    void shownLevels(std::span<const double> mhz, std::span<const double> levels,
                     std::vector<double> &out) const;
    // What the chain adds at each frequency (out is resized to mhz).
    void shifts(std::span<const double> mhz, std::vector<double> &out) const;

    // "Offset +10.0 dB, tables: cable.csv, antenna.csv" for the annotation; empty when nothing is set.
    QString describe() const;
    // One line that fromText reads back, for the view preferences and a recording's sweep rows.
    QString toText() const;
    static std::optional<AmplitudeChain> fromText(const QString &text);

    friend bool operator==(const AmplitudeChain &, const AmplitudeChain &) = default;

private:
    // Adds the tables to levels already holding the constant part.
    void addTables(std::span<const double> mhz, std::span<double> levels, bool ascending) const;

    LevelUnit unit_ = LevelUnit::dB;
    double offsetDb_ = 0.0;
    std::vector<CorrectionTable> tables_;
};

} // namespace QV
