#pragma once

#include "recording/RecordingReader.h"
#include "tools/ProgressLine.h"
#include "tools/RecCommands.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace QV {

// The summary of the sweeps a command works on; nothing, with why, when the recording cannot be
// read or the range holds no sweep.
std::optional<RecordingSummary> SweepsInRange(RecordingReader &reader, const ToolOptions &options,
                                              QString &why);
// The lowest start and the highest stop of the summary's frequency ranges, in Hz.
std::pair<std::int64_t, std::int64_t> FrequencySpan(const RecordingSummary &summary);

// One pass over the filtered sweeps, oldest first, with a progress line for job (none for an empty
// one). each(record) sees every sweep; one that returns bool ends the pass early with false, leaving
// its own reason in why. False when the recording cannot be read, with its reason.
template <typename Each>
bool ForEachSweep(RecordingReader &reader, const RecordingFilter &filter, const QString &job,
                  std::int64_t total, QString &why, Each &&each)
{
    if (!reader.begin(filter)) {
        why = reader.errorString();
        return false;
    }
    std::optional<ProgressLine> progress;
    if (!job.isEmpty())
        progress.emplace(job, total);
    SweepRecord r;
    while (reader.next(r)) {
        if constexpr (std::is_same_v<std::invoke_result_t<Each &, const SweepRecord &>, bool>) {
            if (!each(static_cast<const SweepRecord &>(r)))
                return false;
        } else {
            each(static_cast<const SweepRecord &>(r));
        }
        if (progress)
            progress->step();
    }
    progress.reset();
    if (reader.failed()) {
        why = reader.errorString();
        return false;
    }
    return true;
}

} // namespace QV
