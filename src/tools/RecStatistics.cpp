/*
 * Computes two kinds of statistics over the filtered sweeps, each in a single pass without keeping
 * the sweeps. RunStats folds them point by point into one trace, which works only when they share
 * one frequency range. RunOccupancy accepts mixed ranges, because it sorts the points into
 * channels of equal width counted from the lowest frequency. Both take ranges and sweep count from
 * the summary before the pass, and both average in linear power rather than in dB.
 */
#include "storage/TraceCsv.h"
#include "sweep/TraceStore.h"
#include "tools/RecordingPass.h"
#include "tools/ToolOutput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace QV {

namespace {

// Turns a sum of linear powers back into a dB mean. Levels of -10 and -20 dB sum to 0.11, and
// 0.055 gives about -12.6 dB, not the -15 of a plain dB average. Without readings the result is
// NaN.
double PowerMean(double powerSum, std::int64_t n)
{
    return n > 0 ? 10.0 * std::log10(powerSum / static_cast<double>(n))
                 : std::numeric_limits<double>::quiet_NaN();
}

double Power(float db)
{
    return std::pow(10.0, static_cast<double>(db) / 10.0);
}

// std::to_chars ignores the locale, so the decimal sign stays a point and cannot be mistaken for
// the comma between columns.
void AppendFixed(std::string &out, double value, int decimals)
{
    char buffer[48];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, end);
}

} // namespace

int RunStats(RecordingReader &reader, const ToolOptions &options, QString &why)
{
    if (options.output.isEmpty()) {
        why = QStringLiteral("stats needs -o TRACE.csv");
        return ExitBadArguments;
    }
    const auto s = SweepsInRange(reader, options, why);
    if (!s)
        return ExitBadInput;
    // A trace has one frequency range; mixing ranges point by point would compare unlike points.
    if (s->grids.size() != 1) {
        why = QStringLiteral("%1: the sweeps have %2 different frequency ranges; choose one with --from/--to "
                             "or --station")
                  .arg(options.input)
                  .arg(s->grids.size());
        return ExitBadInput;
    }
    const RecordingGrid grid = s->grids.front();
    if (grid.points > kMaxPoints) {
        why = QStringLiteral("%1: %2 points, a trace holds at most %3")
                  .arg(options.input)
                  .arg(grid.points)
                  .arg(kMaxPoints);
        return ExitBadInput;
    }
    const auto n = static_cast<std::size_t>(grid.points);
    // Each statistic starts from the value that its first level replaces or adds to unchanged:
    // minus infinity, plus infinity or zero.
    std::vector<double> acc(n, options.stat == StatKind::Max   ? -std::numeric_limits<double>::infinity()
                               : options.stat == StatKind::Min ? std::numeric_limits<double>::infinity()
                                                               : 0.0);
    std::int64_t count = 0;
    // Indexes the levels up to n unchecked, so it depends on the sweeps having the point count of
    // the single grid accepted above.
    const auto accumulate = [&](const SweepRecord &r) {
        for (std::size_t i = 0; i < n; ++i) {
            const double level = r.levels[i];
            switch (options.stat) {
            case StatKind::Max:
                acc[i] = std::max(acc[i], level);
                break;
            case StatKind::Min:
                acc[i] = std::min(acc[i], level);
                break;
            case StatKind::Mean:
                acc[i] += Power(r.levels[i]);
                break;
            }
        }
        ++count;
    };
    if (!ForEachSweep(reader, options.filter, QStringLiteral("stats"), s->sweeps, why, accumulate))
        return ExitBadInput;
    TraceStore store;
    // Must come before the loop, which writes to n points of the store.
    store.SetPoints(grid.points, grid.startHz, grid.stopHz, false);
    for (std::size_t i = 0; i < n; ++i) {
        TracePoint &p = store.Measurement.points[i];
        // Zero span: the trace's x is the point index, as a live sweep of it shows.
        if (grid.startHz == grid.stopHz)
            p.x = static_cast<double>(i);
        p.y = options.stat == StatKind::Mean ? PowerMean(acc[i], count) : acc[i];
    }
    const StorageResult written = WriteData(options.output, store, false);
    if (!written.ok) {
        why = QStringLiteral("%1: %2").arg(options.output, written.description);
        return ExitBadInput;
    }
    return ExitOk;
}

int RunOccupancy(RecordingReader &reader, const ToolOptions &options, QString &why)
{
    const auto s = SweepsInRange(reader, options, why);
    if (!s)
        return ExitBadInput;
    const auto [lowHz, highHz] = FrequencySpan(*s);
    // Grids without points or with zero span have no usable spacing and are passed over.
    double finestStep = std::numeric_limits<double>::infinity();
    for (const RecordingGrid &g : s->grids) {
        if (g.points > 0 && g.stopHz > g.startHz)
            finestStep = std::min(finestStep, static_cast<double>(g.stopHz - g.startHz) / g.points);
    }
    if (highHz <= lowHz) {
        why = QStringLiteral("%1: the sweeps span no frequency range").arg(options.input);
        return ExitBadInput;
    }
    // Without --channel every point of the finest sweep is a channel of its own.
    const double width = options.channelHz.value_or(finestStep);
    // The small subtraction keeps rounding noise from adding a channel: a quotient a hair above 10
    // still gives 10. A real remainder does count, so 1050 Hz in 100 Hz channels makes 11, the
    // last one cut to 50 Hz in the output.
    const double channelsExact = std::ceil(static_cast<double>(highHz - lowHz) / width - 1e-9);
    constexpr double maxChannels = 10'000'000;
    // Written as a negation so that a NaN width is refused too; the limit bounds the table
    // allocated below.
    if (!(width > 0) || channelsExact > maxChannels) {
        why = QStringLiteral("--channel %1 Hz makes more than %2 channels").arg(width).arg(maxChannels);
        return ExitBadArguments;
    }
    const auto channels = static_cast<std::size_t>(std::max(1.0, channelsExact));
    struct Channel {
        // Sweeps with at least one point in the channel; the divisor of the occupancy.
        std::int64_t covered = 0;
        // The covered sweeps whose highest level in the channel lies above the threshold.
        std::int64_t occupied = 0;
        // Single levels, not sweeps; the divisor of the mean.
        std::int64_t readings = 0;
        double max = -std::numeric_limits<double>::infinity();
        double powerSum = 0.0;
    };
    std::vector<Channel> table(channels);
    std::vector<double> sweepMax(channels);
    std::vector<std::size_t> pointChannel;
    // The range that pointChannel was worked out for; a point count of -1 matches no sweep, so the
    // first one fills the map.
    std::int64_t gridStart = -1, gridStop = -1;
    int gridPoints = -1;

    ToolOutput out;
    // Opened before the pass, so an output that cannot be opened is reported without reading every
    // sweep first.
    if (!out.open(options.output, why))
        return ExitBadInput;
    const auto tally = [&](const SweepRecord &r) {
        if (r.startHz != gridStart || r.stopHz != gridStop || r.points != gridPoints) {
            gridStart = r.startHz;
            gridStop = r.stopHz;
            gridPoints = r.points;
            pointChannel.resize(static_cast<std::size_t>(r.points));
            for (int i = 0; i < r.points; ++i) {
                // With lowHz 1000, highHz 2000 and width 100, a point at 1250 falls in channel 2.
                // One at exactly 2000 would give 10, past the end, and is clamped to channel 9.
                const double k = std::floor((RecordPointHz(r, i) - static_cast<double>(lowHz)) / width);
                pointChannel[static_cast<std::size_t>(i)] =
                    static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(channels - 1)));
            }
        }
        // NaN marks a channel this sweep has not touched, which keeps it out of covered.
        std::fill(sweepMax.begin(), sweepMax.end(), std::numeric_limits<double>::quiet_NaN());
        for (std::size_t i = 0; i < r.levels.size(); ++i) {
            const std::size_t k = pointChannel[i];
            const double level = r.levels[i];
            Channel &c = table[k];
            c.max = std::max(c.max, level);
            c.powerSum += Power(r.levels[i]);
            ++c.readings;
            // Any comparison with NaN is false, so the negated test also takes the channel's first
            // level.
            if (!(sweepMax[k] >= level))
                sweepMax[k] = level;
        }
        for (std::size_t k = 0; k < channels; ++k) {
            if (std::isnan(sweepMax[k]))
                continue;
            ++table[k].covered;
            // A sweep counts once per channel however many of its points are above, and a level
            // equal to the threshold is not busy.
            if (sweepMax[k] > options.threshold)
                ++table[k].occupied;
        }
    };
    if (!ForEachSweep(reader, options.filter, QStringLiteral("occupancy"), s->sweeps, why, tally))
        return ExitBadInput;
    out.buffer += "channel start Hz, channel stop Hz, occupancy %, max dB, mean dB\n";
    for (std::size_t k = 0; k < channels; ++k) {
        const Channel &c = table[k];
        // Channels that no sweep reached get no line, which also keeps the division below away
        // from zero.
        if (c.covered == 0)
            continue;
        // Worked out from k instead of adding up widths, so rounding errors do not pile up along
        // the table.
        const double start = static_cast<double>(lowHz) + width * static_cast<double>(k);
        AppendFixed(out.buffer, start, 0);
        out.buffer += ", ";
        AppendFixed(out.buffer, std::min(start + width, static_cast<double>(highHz)), 0);
        out.buffer += ", ";
        AppendFixed(out.buffer, 100.0 * static_cast<double>(c.occupied) / static_cast<double>(c.covered), 2);
        out.buffer += ", ";
        AppendFixed(out.buffer, c.max, 2);
        out.buffer += ", ";
        AppendFixed(out.buffer, PowerMean(c.powerSum, c.readings), 2);
        out.buffer += '\n';
        if (!out.flushIfFull(why))
            return ExitBadInput;
    }
    return out.commit(why) ? ExitOk : ExitBadInput;
}

} // namespace QV
