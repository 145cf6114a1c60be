#pragma once

namespace QV {

// SIGINT and SIGTERM end the event loop with exit code 0 (through a self-pipe, so the handler
// itself only writes a byte).
void QuitOnTerminationSignals();

} // namespace QV
