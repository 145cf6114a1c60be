#pragma once

#include "remote/ScpiParser.h"

#include <QList>

namespace QV {

class ScpiClient;

// Finds the command's header in the command table and runs its handler for that client. path is
// the header path a relative command (one without a leading colon) continues, as the previous
// command of the same line left it; it is updated here.
void RunScpiCommand(ScpiClient &client, const ScpiCommand &command, QList<ScpiNode> &path);

} // namespace QV
