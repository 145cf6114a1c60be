/*
 * Folds a stream of sweeps into one row per time interval. add() takes each sweep: it first closes
 * the open row through flush() if the sweep doesn't belong to it, then either opens a new row or
 * merges into the open one. due() closes a row by the clock when no later sweep arrives to do so.
 * open_ decides whether the other interval fields mean anything.
 */
#include "recording/SweepReducer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace QV {

// The match is exact and case-sensitive, so "Max" gives nullopt.
std::optional<SweepReduce> ParseSweepReduce(const QString &text)
{
    static const std::array<std::pair<const char *, SweepReduce>, 3> kNames{{
        {"max", SweepReduce::Max},
        {"mean", SweepReduce::Mean},
        {"last", SweepReduce::Last},
    }};
    for (const auto &[name, reduce] : kNames) {
        if (text == QLatin1String(name))
            return reduce;
    }
    return std::nullopt;
}

// A length below 1 ms becomes 1, which keeps the division in add() from dividing by zero.
SweepReducer::SweepReducer(std::int64_t intervalMs, SweepReduce reduce)
    : intervalMs_(std::max<std::int64_t>(intervalMs, 1)), reduce_(reduce)
{
}

std::optional<std::int64_t> SweepReducer::intervalEndMs() const
{
    if (!open_)
        return std::nullopt;
    return intervalEnd_;
}

std::optional<SweepRecord> SweepReducer::add(SweepRecord sweep)
{
    std::optional<SweepRecord> closed;
    // The end is exclusive: a sweep ending exactly on intervalEnd_ belongs to the next row.
    // flush() empties open_, so the branch below then starts a row with this sweep.
    if (open_ && (sweep.endMs >= intervalEnd_ || sweep.startHz != open_->startHz ||
                  sweep.stopHz != open_->stopHz || sweep.levels.size() != open_->levels.size()))
        closed = flush();
    if (!open_) {
        // Intervals sit on whole multiples of their length, so rows of several stations line up.
        intervalEnd_ = (sweep.endMs / intervalMs_ + 1) * intervalMs_;
        count_ = 1;
        // Means are taken over linear power, not dB: 0 dB and -10 dB sum to 1.1, average 0.55 and
        // come out near -2.6 dB.
        if (reduce_ == SweepReduce::Mean) {
            powerSum_.assign(sweep.levels.size(), 0.0);
            for (std::size_t i = 0; i < sweep.levels.size(); ++i)
                powerSum_[i] = std::pow(10.0, sweep.levels[i] / 10.0);
        }
        open_ = std::move(sweep);
        return closed;
    }
    ++count_;
    SweepRecord &row = *open_;
    switch (reduce_) {
    case SweepReduce::Max:
        for (std::size_t i = 0; i < row.levels.size(); ++i)
            row.levels[i] = std::max(row.levels[i], sweep.levels[i]);
        break;
    case SweepReduce::Mean:
        for (std::size_t i = 0; i < row.levels.size(); ++i)
            powerSum_[i] += std::pow(10.0, sweep.levels[i] / 10.0);
        break;
    case SweepReduce::Last:
        row.levels = std::move(sweep.levels);
        break;
    }
    // The row spans the interval's sweeps and carries the settings of its last one.
    const std::int64_t start = row.startMs;
    // The reduced levels are set aside because the next assignment overwrites the whole row,
    // levels included.
    std::vector<float> levels = std::move(row.levels);
    row = std::move(sweep);
    row.startMs = start;
    row.levels = std::move(levels);
    return closed;
}

std::optional<SweepRecord> SweepReducer::due(std::int64_t nowMs)
{
    if (!open_ || nowMs < intervalEnd_)
        return std::nullopt;
    return flush();
}

std::optional<SweepRecord> SweepReducer::flush()
{
    if (!open_)
        return std::nullopt;
    SweepRecord row = std::move(*open_);
    // Moving from an optional leaves it engaged, so only the reset marks the interval as closed.
    open_.reset();
    // In mean mode the row's levels are still the first sweep's until this point; the result comes
    // from powerSum_ alone.
    if (reduce_ == SweepReduce::Mean) {
        for (std::size_t i = 0; i < row.levels.size(); ++i)
            row.levels[i] = static_cast<float>(10.0 * std::log10(powerSum_[i] / count_));
    }
    return row;
}

} // namespace QV
