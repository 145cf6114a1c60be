/*
 * Gives the commands their facts before a pass: the summary of the selected sweeps, with an empty
 * selection treated as an error, and the frequency limits over all their ranges.
 */
#include "tools/RecordingPass.h"

#include <algorithm>
#include <limits>

namespace QV {

std::optional<RecordingSummary> SweepsInRange(RecordingReader &reader, const ToolOptions &options,
                                              QString &why)
{
    std::optional<RecordingSummary> s = reader.summary(options.filter);
    if (!s) {
        why = reader.errorString();
        return std::nullopt;
    }
    if (s->sweeps == 0) {
        why = QStringLiteral("%1: no sweeps in the range").arg(options.input);
        return std::nullopt;
    }
    return s;
}

std::pair<std::int64_t, std::int64_t> FrequencySpan(const RecordingSummary &summary)
{
    // Starts inverted so that the first grid replaces both ends; without grids the pair stays
    // inverted.
    std::int64_t lowHz = std::numeric_limits<std::int64_t>::max();
    std::int64_t highHz = std::numeric_limits<std::int64_t>::min();
    for (const RecordingGrid &g : summary.grids) {
        lowHz = std::min(lowHz, g.startHz);
        highHz = std::max(highHz, g.stopHz);
    }
    return {lowHz, highHz};
}

} // namespace QV
