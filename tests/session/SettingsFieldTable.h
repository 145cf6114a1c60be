#pragma once

#include "session/Session.h"
#include "storage/SettingsRecord.h"

#include <QString>

#include <functional>
#include <vector>

namespace QV::sessiontest {

// One thing the settings file holds, as the session shows it: a state member, or the sweep
// controller's copy of one. `set` (absent for a copy, which follows its box) gives it a value other
// than the start-up one through the session's intents.
struct SettingsFieldCase {
    const char *name;
    SettingsField field;
    std::function<bool(Session &)> set;
    std::function<QString(const Session &)> shown;
};

// Every field the file holds and the session applies, each set to a distinct value.
const std::vector<SettingsFieldCase> &SettingsFieldCases();

// The fields a session writes and reads (the scale, the port, the reserved fields and the trailer
// are the file's own business).
bool SessionAppliesField(SettingsField field);

} // namespace QV::sessiontest
