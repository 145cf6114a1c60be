#pragma once

#include "storage/SettingsRecord.h"

namespace QV {

class Session;

// The settings file's fields and the state record, tied by one table walked both ways.

// Every field as the state holds it now; the port name is left empty for the caller.
SettingsRecord RecordFromState(const Session &session);

// Applies one field just read, through the session's intents so its change handling runs.
// False when the value is refused (reading stops there).
bool ApplyField(Session &session, SettingsField field, const SettingsRecord &record);

} // namespace QV
