#pragma once

#include "recording/SweepRecord.h"

#include <cstdint>
#include <vector>

namespace QV {

// The cells of a time/frequency picture: each keeps the maximum of every reading that falls in it,
// so a carrier narrower than a column or shorter than a row still shows. NaN marks an empty cell.
class HeatmapBins {
public:
    // Rows are sweeps when there are at most `rows` of them, otherwise equal time bins over
    // firstMs .. lastMs.
    HeatmapBins(int columns, int rows, std::int64_t lowHz, std::int64_t highHz, std::int64_t firstMs,
                std::int64_t lastMs, std::int64_t sweeps);

    void add(const SweepRecord &record);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    float at(int column, int row) const { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
    // The lowest and highest level seen; both NaN before the first reading.
    float lowest() const { return lowest_; }
    float highest() const { return highest_; }
    std::int64_t lowHz() const { return lowHz_; }
    std::int64_t highHz() const { return highHz_; }
    // The start time of row r's first sweep (time bins: its bin's start).
    std::int64_t rowStartMs(int row) const;
    bool rowPerSweep() const { return perSweep_; }

private:
    void mapGrid(const SweepRecord &record);

    int columns_;
    int rows_;
    std::int64_t lowHz_;
    std::int64_t highHz_;
    std::int64_t firstMs_;
    std::int64_t lastMs_;
    bool perSweep_;
    std::int64_t added_ = 0;
    std::vector<float> cells_;
    std::vector<std::int64_t> rowMs_;
    float lowest_;
    float highest_;
    // Each point's first column and one past its last, for the grid in use.
    std::vector<int> firstColumn_;
    std::vector<int> endColumn_;
    std::int64_t gridStart_ = -1;
    std::int64_t gridStop_ = -1;
    int gridPoints_ = -1;
};

} // namespace QV
