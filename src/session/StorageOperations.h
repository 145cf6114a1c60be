#pragma once

#include "analysis/StoredTrace.h"
#include "core/UserMessage.h"
#include "session/ChartView.h"
#include "session/SessionState.h"
#include "sweep/TraceStore.h"

#include <QString>

#include <optional>

namespace QV {

// The Storage menu over the live and stored traces, and the trace files. The menu's operations set
// their marks in the state and the level axis in the chart's view; the session tells the views.
class StorageOperations {
public:
    StorageOperations(SessionState &state, TraceStore &trace, ChartView &view);

    // Copies the live trace into the stored one.
    void store();
    void toggleSubtract();
    void toggleShowStored();
    // Normalize with the dialog's text. False when nothing changed; `refusal` then holds the box
    // to show, if any.
    bool normalize(const QString &levelText, std::optional<UserMessage> &refusal);
    void normalizeOff();
    // While subtracting without Normalize, the level axis fits the difference around 0 dB.
    void fitSubtractedLevels();

    // Trace files; the message names the failure. A stored trace loaded is the caller's to touch.
    std::optional<UserMessage> saveTrace(const QString &fileName, bool stored) const;
    std::optional<UserMessage> loadTrace(const QString &fileName, bool stored);

private:
    StorageMenuState menu() const;
    void apply(const StorageMenuState &marks, std::optional<LevelAxis> axis);

    SessionState &state_;
    TraceStore &trace_;
    ChartView &view_;
};

} // namespace QV
