/*
 * Turns the points of a filling sweep into rows of column levels, each cell holding the highest
 * level seen there, and keeps them in a ring of slots with head_ at the newest row.
 * readingsArrived bins the points that are new since processed_ into the live row, and sweepEnded
 * finishes that row and trims the history. Both go through beginRow, which opens or restarts the
 * live row, and bin, which carries the previous point over from call to call. Changes gather as
 * damage until takeDamage hands them over. The helpers at the end format the texts.
 */
#include "ui/waterfall/WaterfallModel.h"

#include "core/NumberFormat.h"
#include "sweep/TraceStore.h"
#include "ui/chart/ChartMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace QV {

namespace {

constexpr float kEmpty = -std::numeric_limits<float>::infinity();
// More separate changes than this between two frames are cheaper to take as one full recolour.
constexpr std::size_t kMaxDamagedSlots = 8;
// Marks a cached point that has no column; it must differ from -1, which means left of the axis.
constexpr int kNoColumn = std::numeric_limits<int>::min();

// Maps x to a column position with the divisions done once per batch.
class ColumnMapper {
public:
    ColumnMapper(const WaterfallAxis &axis, int columns) : columns_(columns), log_(axis.logarithmic)
    {
        const double lo = log_ ? std::log10(axis.lower) : axis.lower;
        const double hi = log_ ? std::log10(axis.upper) : axis.upper;
        offset_ = lo;
        // An empty or reversed axis gets a NaN scale, which makes column() return nothing for each
        // x. On a linear axis 100 to 200 with 50 columns the scale is 0.5, so x = 150 lands in
        // column 25.
        scale_ =
            hi > lo ? static_cast<double>(columns) / (hi - lo) : std::numeric_limits<double>::quiet_NaN();
        if (log_ && !(axis.lower > 0.0 && axis.upper > 0.0))
            scale_ = std::numeric_limits<double>::quiet_NaN();
    }

    // The column of x, clamped to -1 (left of the axis) .. columns (right of it); nothing for NaN.
    std::optional<int> column(double x) const
    {
        const double u = log_ ? (x > 0.0 ? std::log10(x) : std::numeric_limits<double>::quiet_NaN()) : x;
        const double p = (u - offset_) * scale_;
        if (std::isnan(p))
            return std::nullopt;
        // Must be tested before the cast, which truncates towards zero and would put -0.5 into
        // column 0.
        if (p < 0.0)
            return -1;
        // The upper end is exclusive: x equal to the axis's upper value counts as right of the
        // last column.
        if (p >= static_cast<double>(columns_))
            return columns_;
        return static_cast<int>(p);
    }

private:
    int columns_;
    bool log_;
    double offset_ = 0.0;
    double scale_ = 0.0;
};

} // namespace

// Not clamped: x outside the axis gives a value below 0 or above 1. NaN stands for an axis or x
// that can't be mapped, so callers must compare in a way that rejects NaN.
double WaterfallAxis::fraction(double x) const
{
    if (logarithmic) {
        if (!(x > 0.0 && lower > 0.0 && upper > lower))
            return std::numeric_limits<double>::quiet_NaN();
        return (std::log10(x) - std::log10(lower)) / (std::log10(upper) - std::log10(lower));
    }
    if (!(upper > lower))
        return std::numeric_limits<double>::quiet_NaN();
    return (x - lower) / (upper - lower);
}

// The inverse of fraction: on a logarithmic axis 10 to 1000, f = 0.5 gives 100. A logarithmic axis
// with a bound at or below zero is read as linear here, where fraction gives NaN.
double WaterfallAxis::valueAt(double f) const
{
    if (logarithmic && lower > 0.0 && upper > 0.0)
        return std::pow(10.0, std::log10(lower) + f * (std::log10(upper) - std::log10(lower)));
    return lower + f * (upper - lower);
}

// The initialisers read capacity_ and columns_, so both must be declared before levels_ and
// times_.
WaterfallModel::WaterfallModel()
    : levels_(static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(columns_), kEmpty),
      times_(static_cast<std::size_t>(capacity_), 0.0)
{
}

// The pointer holds until setColumns or setHistoryLimit replaces the buffer.
float *WaterfallModel::slotData(int slot)
{
    return levels_.data() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(columns_);
}

const float *WaterfallModel::slotLevels(int slot) const
{
    return levels_.data() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(columns_);
}

// Keeps the history across a resize by resampling each shown row; slots and head_ stay as they
// are, and a live row goes on filling at the new width.
void WaterfallModel::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == columns_)
        return;
    const auto oldColumns = static_cast<std::int64_t>(columns_);
    const auto newColumns = static_cast<std::int64_t>(columns);
    std::vector<float> resampled(static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(columns),
                                 kEmpty);
    for (int row = 0; row < shown_; ++row) {
        const int slot = slotOfShownRow(row);
        const float *from = slotLevels(slot);
        float *to = resampled.data() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(columns);
        for (std::int64_t j = 0; j < newColumns; ++j) {
            // New column j takes the peak of old columns a to b - 1. From 5 columns to 2, these
            // are 0-1 and 2-4; from 2 to 4, a + 1 keeps the range from being empty, so each old
            // column is used twice. 64-bit integers keep the products from overflowing.
            const std::int64_t a = j * oldColumns / newColumns;
            const std::int64_t b = std::max(a + 1, (j + 1) * oldColumns / newColumns);
            to[j] = *std::max_element(from + a, from + b);
        }
    }
    levels_ = std::move(resampled);
    columns_ = columns;
    damage_ = {true, {}};
}

void WaterfallModel::setHistoryLimit(int rows)
{
    rows = std::max(1, rows);
    if (rows == limit_)
        return;
    const int liveRows = live_ ? 1 : 0;
    const int kept = std::min(rowCount(), rows) + liveRows;
    // One slot more than the limit, so that the live row fits beside a full history.
    const int capacity = rows + 1;
    const auto width = static_cast<std::size_t>(columns_);
    std::vector<float> levels(static_cast<std::size_t>(capacity) * width, kEmpty);
    std::vector<double> times(static_cast<std::size_t>(capacity), 0.0);
    for (int row = 0; row < kept; ++row) {
        const int slot = slotOfShownRow(row);
        // Row r moves to slot r, newest first, which is why head_ restarts at 0.
        std::copy_n(slotLevels(slot), width, levels.data() + static_cast<std::size_t>(row) * width);
        times[static_cast<std::size_t>(row)] = times_[static_cast<std::size_t>(slot)];
    }
    levels_ = std::move(levels);
    times_ = std::move(times);
    limit_ = rows;
    capacity_ = capacity;
    head_ = 0;
    shown_ = kept;
    damage_ = {true, {}};
}

// Old levels stay in the buffer, as beginRow empties a slot before reuse. endedFill_ is kept too,
// so a fill index that has not moved since the sweep ended does not bring a row back.
void WaterfallModel::clear()
{
    shown_ = 0;
    live_ = false;
    processed_ = 0;
    damage_ = {true, {}};
}

void WaterfallModel::readingsArrived(const TraceStore &store, double now)
{
    const int n = store.size();
    const int m = store.measurement;
    if (m <= 0)
        return;
    // A fill index past the end means no sweep is filling; one that has not moved since the last
    // sweep ended still shows that sweep.
    if (!live_ && (m > n || m == endedFill_))
        return;
    // A fill index behind processed_ means the sweep started over: with 300 points binned and the
    // index now at 20, the live row is emptied and points 0 to 19 are binned afresh.
    if (!live_ || (m <= n && m < processed_))
        beginRow(store, now);
    bin(store, processed_, std::min(m, n));
    times_[static_cast<std::size_t>(head_)] = now;
}

void WaterfallModel::sweepEnded(const TraceStore &store, double now)
{
    const int n = store.size();
    const int m = store.measurement;
    if (n == 0)
        return;
    // A fill index outside 0 to n is taken as a complete sweep; otherwise the row ends at the
    // index.
    const int end = (m < 0 || m > n) ? n : m;
    if (!live_ || end < processed_)
        beginRow(store, now);
    bin(store, processed_, end);
    if (end == n && n >= 2) {
        // The last point reaches one point step beyond itself, as every other point does.
        const auto &points = store.Measurement.points;
        const double last = points[static_cast<std::size_t>(n - 1)].x;
        // With last points at 100 and 101, the level of 101 is carried on towards 102.
        const double next = 2.0 * last - points[static_cast<std::size_t>(n - 2)].x;
        fillColumns(last, next, previousLevel_);
    }
    live_ = false;
    // Stores the raw index, not end, because readingsArrived compares it with the store's own.
    endedFill_ = m;
    times_[static_cast<std::size_t>(head_)] = now;
    if (end == n && n > 0) {
        const double first = store.Measurement.points.front().x;
        const double last = store.Measurement.points.back().x;
        // Rows of a sweep over another range don't line up with this one, so just the new row
        // stays. This is checked on complete sweeps, and live_ is already false, so rowCount()
        // includes the new row.
        if (rowCount() > 1 && (first != rangeFirst_ || last != rangeLast_))
            dropOlderRows();
        rangeFirst_ = first;
        rangeLast_ = last;
    }
    trimToLimit();
}

void WaterfallModel::beginRow(const TraceStore &store, double now)
{
    const int n = store.size();
    // A changed axis_ takes effect here, when a row begins; until then the rows keep historyAxis_.
    // Rows of another axis or point count are dropped, and clear() also ends the live row, so a
    // new one is opened below.
    if (n != pointCount_ || !(axis_ == historyAxis_)) {
        clear();
        historyAxis_ = axis_;
        pointCount_ = n;
    }
    if (!live_) {
        // The head steps backwards so that older rows follow it in the ring: with 5 slots, 0 goes
        // to 4. A row that is already live is restarted in its own slot.
        head_ = (head_ + capacity_ - 1) % capacity_;
        shown_ = std::min(shown_ + 1, capacity_);
        live_ = true;
    }
    float *row = slotData(head_);
    std::fill_n(row, columns_, kEmpty);
    times_[static_cast<std::size_t>(head_)] = now;
    processed_ = 0;
    damageColumns(0, columns_ - 1);
}

void WaterfallModel::bin(const TraceStore &store, int first, int end)
{
    if (first >= end)
        return;
    const ColumnMapper mapper(historyAxis_, columns_);
    float *row = slotData(head_);
    const auto &points = store.Measurement.points;
    // Mapped anew from previousX_ rather than stored as a column, since the width may have changed
    // between calls.
    std::optional<int> previous = processed_ > 0 ? mapper.column(previousX_) : std::nullopt;
    const bool cached = historyAxis_.logarithmic;
    // Spares a logarithm per point when sweeps repeat the same x values. The NaN fill never equals
    // an x, so each entry is computed on first use.
    if (cached &&
        (cacheAxis_ != historyAxis_ || cacheColumns_ != columns_ || cacheX_.size() != points.size())) {
        cacheAxis_ = historyAxis_;
        cacheColumns_ = columns_;
        cacheX_.assign(points.size(), std::numeric_limits<double>::quiet_NaN());
        cacheColumn_.assign(points.size(), 0);
    }
    int touchedFirst = columns_;
    int touchedLast = -1;
    for (int i = first; i < end; ++i) {
        const TracePoint &p = points[static_cast<std::size_t>(i)];
        const auto level = static_cast<float>(p.y);
        std::optional<int> column;
        if (!cached) {
            column = mapper.column(p.x);
        } else if (cacheX_[static_cast<std::size_t>(i)] == p.x) {
            const int c = cacheColumn_[static_cast<std::size_t>(i)];
            if (c != kNoColumn)
                column = c;
        } else {
            column = mapper.column(p.x);
            cacheX_[static_cast<std::size_t>(i)] = p.x;
            cacheColumn_[static_cast<std::size_t>(i)] = column.value_or(kNoColumn);
        }
        // A point's level extends to the next point's column: from column 3 to 7, columns 4 to 6
        // get the earlier level. A previous column of -1 fills from the left edge. Points without
        // a column, or running to the left, fill nothing.
        if (previous && column && *column > *previous + 1) {
            const int a = std::max(*previous + 1, 0);
            const int b = std::min(*column - 1, columns_ - 1);
            for (int c = a; c <= b; ++c)
                row[c] = std::max(row[c], previousLevel_);
            if (a <= b) {
                touchedFirst = std::min(touchedFirst, a);
                touchedLast = std::max(touchedLast, b);
            }
        }
        if (column && *column >= 0 && *column < columns_) {
            // Several points in one column leave their peak. The order of the arguments matters: a
            // NaN level compares false and leaves the cell as it was.
            row[*column] = std::max(row[*column], level);
            touchedFirst = std::min(touchedFirst, *column);
            touchedLast = std::max(touchedLast, *column);
        }
        previous = column;
        previousX_ = p.x;
        previousLevel_ = level;
    }
    processed_ = end;
    if (touchedFirst <= touchedLast)
        damageColumns(touchedFirst, touchedLast);
}

// Raises the columns strictly between the two positions, clipped to the map.
void WaterfallModel::fillColumns(double fromX, double toX, float level)
{
    const ColumnMapper mapper(historyAxis_, columns_);
    const std::optional<int> from = mapper.column(fromX);
    const std::optional<int> to = mapper.column(toX);
    if (!from || !to)
        return;
    const int a = std::max(*from + 1, 0);
    const int b = std::min(*to - 1, columns_ - 1);
    for (int c = a; c <= b; ++c)
        raise(c, level);
    if (a <= b)
        damageColumns(a, b);
}

void WaterfallModel::raise(int column, float level)
{
    float &cell = slotData(head_)[column];
    cell = std::max(cell, level);
}

void WaterfallModel::damageColumns(int first, int last)
{
    if (damage_.all)
        return;
    auto &rows = damage_.rows;
    // Successive changes to the head row merge into one span: 10-20 and then 18-30 become 10-30.
    if (!rows.empty() && rows.back().slot == head_) {
        rows.back().first = std::min(rows.back().first, first);
        rows.back().last = std::max(rows.back().last, last);
        return;
    }
    if (rows.size() >= kMaxDamagedSlots) {
        damage_ = {true, {}};
        return;
    }
    rows.push_back({head_, first, last});
}

void WaterfallModel::dropOlderRows()
{
    shown_ = std::min(shown_, 1);
}

void WaterfallModel::trimToLimit()
{
    const int liveRows = live_ ? 1 : 0;
    shown_ = std::min(shown_, limit_ + liveRows);
}

std::optional<int> WaterfallModel::columnAt(double x) const
{
    // Uses the axis the rows were binned on, which can differ from axis_ until the next row
    // begins.
    const double p = historyAxis_.fraction(x) * static_cast<double>(columns_);
    if (!(p >= 0.0 && p < static_cast<double>(columns_)))
        return std::nullopt;
    return static_cast<int>(p);
}

WaterfallModel::Damage WaterfallModel::takeDamage()
{
    Damage taken = std::move(damage_);
    // Moving out does not reset the all flag, so without this a full recolour would be reported
    // again on the next call.
    damage_ = {};
    return taken;
}

QString WaterfallReadoutText(double cursorX, double level, double ageSeconds, const QLocale &locale,
                             const QString &unit)
{
    // A time stamp later than the clock reads as 0.0 s, not as a negative age.
    return ReadoutText(cursorX, level, locale, unit) + QStringLiteral("  ") +
           FormatFixed(std::max(0.0, ageSeconds), 1, locale) + QStringLiteral(" s ago");
}

QString WaterfallAgeLabel(double seconds, const QLocale &locale)
{
    seconds = std::max(0.0, seconds);
    // Below 9.95 s, so that the one decimal never rounds up to "10.0".
    if (seconds < 9.95)
        return FormatFixed(seconds, 1, locale) + QStringLiteral(" s");
    if (seconds < 60.0)
        return FormatFixed(seconds, 0, locale) + QStringLiteral(" s");
    // Whole seconds first, so 119.6 s reads "2:00" and never "1:60".
    const auto whole = static_cast<long long>(std::llround(seconds));
    // Seconds are padded to two digits and minutes run on past the hour: 125 s reads "2:05", 3725
    // s "62:05".
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString WaterfallDescription(int sweeps, double lowerMHz, double upperMHz, const QLocale &locale)
{
    const QString count = sweeps == 1 ? QStringLiteral("1 sweep") : QStringLiteral("%1 sweeps").arg(sweeps);
    return count + QStringLiteral(", ") + FormatFixed(lowerMHz, 3, locale) + QStringLiteral(" - ") +
           FormatFixed(upperMHz, 3, locale) + QStringLiteral(" MHz");
}

} // namespace QV
