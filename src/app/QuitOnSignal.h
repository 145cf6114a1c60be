#pragma once

#include <functional>

namespace QV {

// SIGINT, SIGTERM and SIGHUP run `onSignal` on the event loop (through a self-pipe, so the handler
// itself only writes a byte); without one the loop ends with exit code 0.
void QuitOnTerminationSignals(std::function<void()> onSignal = {});

} // namespace QV
