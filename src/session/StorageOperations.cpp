/*
 * Carries out the storage operations on a state, a trace store and a chart view owned elsewhere.
 * Operations that change the menu marks follow one path: menu() copies the marks out of the state,
 * a helper changes the copy, and apply() writes it back with the level axis, if one is given, and
 * touches the storage. The file operations return a message on failure and nothing on success.
 */
#include "session/StorageOperations.h"

#include "storage/TraceCsv.h"

#include <QLocale>

namespace QV {

// Only references are kept, so the state, the trace store and the view must outlive this object.
StorageOperations::StorageOperations(SessionState &state, TraceStore &trace, ChartView &view)
    : state_(state), trace_(trace), view_(view)
{
}

// A copy of the marks; changes to it have no effect until it is handed to apply().
StorageMenuState StorageOperations::menu() const
{
    StorageMenuState m;
    m.subtract = state_.subtractToolStripMenuItem;
    m.showStored = state_.recallToolStripMenuItem;
    m.normalized = state_.normalizeToolStripMenuItem;
    return m;
}

// Writes the marks and the numeric `subtract` field together, so that the two cannot disagree.
// Without an axis the view keeps its present levels.
void StorageOperations::apply(const StorageMenuState &m, std::optional<LevelAxis> axis)
{
    state_.subtractToolStripMenuItem = m.subtract;
    state_.recallToolStripMenuItem = m.showStored;
    state_.normalizeToolStripMenuItem = m.normalized;
    state_.subtract = m.subtract ? 1 : 0;
    if (axis) {
        view_.yMaximum = axis->maximum;
        view_.yMinimum = axis->minimum;
    }
    // Comes last, so that the marks and the axis are already in place when the storage counts as
    // changed.
    trace_.touchStorage();
}

void StorageOperations::store()
{
    Store(trace_);
    trace_.touchStorage();
}

void StorageOperations::toggleSubtract()
{
    StorageMenuState m = menu();
    ToggleSubtract(m);
    // Stays empty while Normalize is on, which makes apply() leave the normalized axis alone.
    std::optional<LevelAxis> axis;
    // Normalize keeps an axis of its own; plain subtraction shows the difference around 0 dB with the
    // level fields' height, as Normalize does.
    if (!m.normalized)
        axis = m.subtract
                   ? NormalizedLevelAxis(state_.maxLevel, state_.minLevel)
                   : LevelAxis{static_cast<double>(state_.maxLevel), static_cast<double>(state_.minLevel)};
    apply(m, axis);
}

void StorageOperations::toggleShowStored()
{
    StorageMenuState m = menu();
    ToggleShowStored(trace_, m);
    apply(m, std::nullopt);
}

// False has two meanings: with `refusal` set the text was rejected, and without it there was no
// level to use. `refusal` is not cleared here, so the caller should pass it in empty.
bool StorageOperations::normalize(const QString &levelText, std::optional<UserMessage> &refusal)
{
    const NormalizeRequest request = ReadNormalizeLevel(levelText, QLocale());
    if (request.message) {
        refusal = UserMessage{request.message->caption, request.message->text, MessageIcon::None};
        return false;
    }
    if (!request.level)
        return false;
    // The marks are read only once a level is known, so a refused text leaves the marks, the axis
    // and the traces as they were.
    StorageMenuState m = menu();
    const LevelAxis axis = NormalizeOn(trace_, m, *request.level, state_.maxLevel, state_.minLevel);
    apply(m, axis);
    return true;
}

void StorageOperations::normalizeOff()
{
    StorageMenuState m = menu();
    const LevelAxis axis = NormalizeOff(m, state_.maxLevel, state_.minLevel);
    apply(m, axis);
}

// Changes the view alone, without touching the storage, since neither marks nor traces change.
void StorageOperations::fitSubtractedLevels()
{
    // The difference to the stored trace sits around 0 dB, with the level fields' height; Normalize
    // has an axis of its own.
    if (!state_.subtractToolStripMenuItem || state_.normalizeToolStripMenuItem)
        return;
    const LevelAxis axis = NormalizedLevelAxis(state_.maxLevel, state_.minLevel);
    view_.yMaximum = axis.maximum;
    view_.yMinimum = axis.minimum;
}

std::optional<UserMessage> StorageOperations::saveTrace(const QString &fileName, bool stored) const
{
    const StorageResult result = WriteData(fileName, trace_, stored);
    if (!result.ok)
        return DataWriteErrorMessage(result.description);
    return std::nullopt;
}

std::optional<UserMessage> StorageOperations::loadTrace(const QString &fileName, bool stored)
{
    const StorageResult result = ReadData(fileName, trace_, stored);
    if (!result.ok)
        return DataReadErrorMessage(result.description);
    return std::nullopt;
}

} // namespace QV
