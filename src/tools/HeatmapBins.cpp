/*
 * Reduces any number of sweeps to a fixed grid of time rows and frequency columns, keeping the
 * strongest level per cell. The constructor fixes the grid; add() then picks a row for each
 * record, looks up the columns of its points and merges the levels. With one row per sweep, rows
 * follow the order of the add() calls; with time bins, only the record's start time counts.
 */
#include "tools/HeatmapBins.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QV {

// Raising highHz to at least lowHz + 1 and lastMs to at least firstMs keeps the later divisions by
// either span away from zero.
HeatmapBins::HeatmapBins(int columns, int rows, std::int64_t lowHz, std::int64_t highHz, std::int64_t firstMs,
                         std::int64_t lastMs, std::int64_t sweeps)
    : columns_(std::max(columns, 1)), lowHz_(lowHz), highHz_(std::max(highHz, lowHz + 1)), firstMs_(firstMs),
      lastMs_(std::max(lastMs, firstMs)), perSweep_(sweeps <= rows),
      lowest_(std::numeric_limits<float>::quiet_NaN()), highest_(std::numeric_limits<float>::quiet_NaN())
{
    // Set here and not in the initializer list because rows_ is declared before perSweep_, which
    // it depends on. Zero sweeps still give one row.
    rows_ = static_cast<int>(std::max<std::int64_t>(1, perSweep_ ? sweeps : rows));
    cells_.assign(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_),
                  std::numeric_limits<float>::quiet_NaN());
    rowMs_.assign(static_cast<std::size_t>(rows_), -1);
}

std::int64_t HeatmapBins::rowStartMs(int row) const
{
    // A row no sweep has reached holds -1 and gets an evenly spaced time instead.
    if (!perSweep_ || rowMs_[static_cast<std::size_t>(row)] < 0) {
        const double span = static_cast<double>(lastMs_ - firstMs_ + 1);
        return firstMs_ + static_cast<std::int64_t>(span * row / rows_);
    }
    return rowMs_[static_cast<std::size_t>(row)];
}

// Works out the half-open column range of every point once per frequency grid, so sweeps that
// share a grid reuse it. With 100 columns over 1000 Hz from 0, a point at 250 Hz followed by one
// at 280 Hz covers columns 25 to 27.
void HeatmapBins::mapGrid(const SweepRecord &record)
{
    gridStart_ = record.startHz;
    gridStop_ = record.stopHz;
    gridPoints_ = record.points;
    const auto n = static_cast<std::size_t>(record.points);
    firstColumn_.resize(n);
    endColumn_.resize(n);
    const double scale = columns_ / static_cast<double>(highHz_ - lowHz_);
    const auto column = [&](double hz) {
        return static_cast<int>(std::clamp(std::floor((hz - static_cast<double>(lowHz_)) * scale), 0.0,
                                           static_cast<double>(columns_ - 1)));
    };
    for (std::size_t i = 0; i < n; ++i) {
        const int first = column(RecordPointHz(record, static_cast<int>(i)));
        // A point reaches up to the next one's column, so a sweep of few points leaves no gaps.
        const double nextHz =
            i + 1 < n ? RecordPointHz(record, static_cast<int>(i + 1)) : static_cast<double>(record.stopHz);
        // Points closer together than a column still get one column each.
        const int end = std::max(first + 1, column(nextHz));
        firstColumn_[i] = first;
        endColumn_[i] = std::min(end, columns_);
    }
}

void HeatmapBins::add(const SweepRecord &record)
{
    int row = 0;
    if (perSweep_) {
        // Sweeps beyond the announced number share the last row, which keeps the index in bounds.
        row = static_cast<int>(std::min<std::int64_t>(added_, rows_ - 1));
        rowMs_[static_cast<std::size_t>(row)] = record.startMs;
    } else {
        const double span = static_cast<double>(lastMs_ - firstMs_ + 1);
        // With 10 rows over 0 .. 999 ms, a start at 250 ms falls in row 2. Starts outside the
        // range go to the edge rows.
        row = static_cast<int>(
            std::clamp<double>(std::floor((record.startMs - firstMs_) * rows_ / span), 0, rows_ - 1));
    }
    ++added_;
    if (record.startHz != gridStart_ || record.stopHz != gridStop_ || record.points != gridPoints_)
        mapGrid(record);
    float *cells = cells_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    // The infinities stand in for NaN, which std::min and std::max would otherwise hand back for
    // good.
    float lo = std::isnan(lowest_) ? std::numeric_limits<float>::infinity() : lowest_;
    float hi = std::isnan(highest_) ? -std::numeric_limits<float>::infinity() : highest_;
    const std::size_t n = std::min(record.levels.size(), firstColumn_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const float level = record.levels[i];
        if (!std::isfinite(level))
            continue;
        lo = std::min(lo, level);
        hi = std::max(hi, level);
        for (int c = firstColumn_[i]; c < endColumn_[i]; ++c) {
            // NaN compares false, so an empty cell takes the first level.
            if (!(cells[c] >= level))
                cells[c] = level;
        }
    }
    // Still infinite when no finite level has come in yet; both limits then stay NaN.
    if (std::isfinite(lo)) {
        lowest_ = lo;
        highest_ = hi;
    }
}

} // namespace QV
