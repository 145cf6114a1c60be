#pragma once

#include "recording/SweepRecord.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace QV {

enum class SweepReduce { Max, Mean, Last };

// "max", "mean" or "last".
std::optional<SweepReduce> ParseSweepReduce(const QString &text);

// Keeps one row per interval of sweep ends: the point-wise maximum, the power mean, or the last
// sweep of it. A sweep over another range or point count closes the interval early, since its
// points are other frequencies.
class SweepReducer {
public:
    SweepReducer(std::int64_t intervalMs, SweepReduce reduce);

    // The row of the interval this sweep closed, if any; the sweep then starts the next one.
    std::optional<SweepRecord> add(SweepRecord sweep);
    // The row of the interval that has run out by nowMs, if one is open.
    std::optional<SweepRecord> due(std::int64_t nowMs);
    // The open interval's row, however far it got.
    std::optional<SweepRecord> flush();
    // When the open interval runs out (ms since 1970), or nullopt.
    std::optional<std::int64_t> intervalEndMs() const;

private:
    std::int64_t intervalMs_;
    SweepReduce reduce_;
    std::optional<SweepRecord> open_;
    std::vector<double> powerSum_;
    int count_ = 0;
    std::int64_t intervalEnd_ = 0;
};

} // namespace QV
