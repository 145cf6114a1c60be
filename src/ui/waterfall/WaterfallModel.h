#pragma once

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace QV {

class TraceStore;

// The frequency axis a waterfall's columns are laid on: x in MHz (the point index in zero span).
struct WaterfallAxis {
    double lower = 0.0;
    double upper = 1.0;
    bool logarithmic = false;

    bool operator==(const WaterfallAxis &) const = default;

    // Where x falls along the axis, 0 at lower and 1 at upper (in log10 on a logarithmic axis);
    // NaN where x has no place on it.
    double fraction(double x) const;
    // The inverse: the x at fraction f of the axis.
    double valueAt(double f) const;
};

// Columns of one ring slot that changed, for a view that recolours only those.
struct WaterfallDamage {
    int slot = 0;
    int first = 0;
    int last = -1; // inclusive
};

// The waterfall's history as pure data: a ring of rows, each the maximum level per column of one
// sweep, plus the live row of the sweep being filled.
//
// Rows are binned once, at a fixed column count (the view's width) on the axis that was shown when
// the history began, because recomputing them from full-resolution sweeps would cost points x rows.
// A new column count resamples the rows (maximum of the old columns under each new one); a sweep
// that starts on another axis or point count, or completes over another frequency range, clears it.
// A column that no point falls in holds the level of the point before it, so a sparse sweep reads
// as the step trace it is.
class WaterfallModel {
public:
    static constexpr int kDefaultHistoryLimit = 500;

    WaterfallModel();

    void setColumns(int columns);
    int columns() const { return columns_; }

    // Keeps the newest `rows` completed rows (at least 1).
    void setHistoryLimit(int rows);
    int historyLimit() const { return limit_; }

    // The axis now shown; the history moves to it at the next sweep start.
    void setAxis(const WaterfallAxis &axis) { axis_ = axis; }
    const WaterfallAxis &axis() const { return axis_; }
    // The axis the held rows were binned on.
    const WaterfallAxis &historyAxis() const { return historyAxis_; }
    int pointCount() const { return pointCount_; }

    void clear();

    // Bins the points the store has filled since the last call into the live row; the store's fill
    // index falling back marks a new sweep. `now` is in seconds on a steady clock.
    void readingsArrived(const TraceStore &store, double now);
    // Completes the live row from the rest of the sweep and makes it the newest row.
    void sweepEnded(const TraceStore &store, double now);

    int rowCount() const { return shown_ - (live_ ? 1 : 0); }
    bool hasLiveRow() const { return live_; }
    // Rows on screen, top first: the live row while a sweep fills, then the completed ones.
    int shownRows() const { return shown_; }
    int slotOfShownRow(int row) const { return (head_ + row) % capacity_; }
    int capacity() const { return capacity_; }
    // columns() levels in dB; minus infinity where the row has no point.
    const float *slotLevels(int slot) const;
    float level(int shownRow, int column) const { return slotLevels(slotOfShownRow(shownRow))[column]; }
    // When the row was last written, in the clock of readingsArrived and sweepEnded.
    double rowTime(int shownRow) const { return times_[static_cast<std::size_t>(slotOfShownRow(shownRow))]; }

    // The column under x on the history's axis, or nothing off it.
    std::optional<int> columnAt(double x) const;

    // What changed since the last call: every slot, or the listed columns of a few slots.
    struct Damage {
        bool all = false;
        std::vector<WaterfallDamage> rows;
    };
    Damage takeDamage();

private:
    void beginRow(const TraceStore &store, double now);
    void bin(const TraceStore &store, int first, int end);
    // Raises the columns strictly between those of fromX and toX to level.
    void fillColumns(double fromX, double toX, float level);
    void raise(int column, float level);
    void damageColumns(int first, int last);
    void dropOlderRows();
    void trimToLimit();
    float *slotData(int slot);

    int columns_ = 1;
    int limit_ = kDefaultHistoryLimit;
    int capacity_ = kDefaultHistoryLimit + 1; // the limit plus the live row
    std::vector<float> levels_;               // capacity_ x columns_
    std::vector<double> times_;
    int head_ = 0;  // slot of the top row
    int shown_ = 0; // rows in the ring, live row included
    bool live_ = false;

    WaterfallAxis axis_;
    WaterfallAxis historyAxis_;
    int pointCount_ = -1;
    // The frequency range (first and last point) of the completed rows.
    double rangeFirst_ = 0.0;
    double rangeLast_ = 0.0;

    // The live row's binning: points done, and the last point binned.
    int processed_ = 0;
    double previousX_ = 0.0;
    float previousLevel_ = 0.0F;
    // The fill index the last sweep ended at, so a view asking again does not start a new row.
    int endedFill_ = -1;

    Damage damage_;

    // A logarithm per point would cost more than the rest of the binning, and a point keeps its x
    // from sweep to sweep, so the logarithmic axis remembers each point's column.
    WaterfallAxis cacheAxis_;
    int cacheColumns_ = 0;
    std::vector<double> cacheX_;
    std::vector<int> cacheColumn_;
};

// The read-out of a waterfall cell: ReadoutText followed by the age, "  12.3 s ago".
QString WaterfallReadoutText(double cursorX, double level, double ageSeconds, const QLocale &locale,
                             const QString &unit = QStringLiteral("dB"));

// A row's age beside the rows: "4.2 s" under 10 s, "42 s" under a minute, then "2:05".
QString WaterfallAgeLabel(double seconds, const QLocale &locale);

// The accessible description: "42 sweeps, 0.000 - 300.000 MHz".
QString WaterfallDescription(int sweeps, double lowerMHz, double upperMHz, const QLocale &locale);

} // namespace QV
