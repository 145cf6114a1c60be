/*
 * Turns termination signals into a call on the Qt event loop. The handler only writes a byte to
 * one end of a socket pair; a notifier on the other end reads it and runs the callback as ordinary
 * code, free of a signal handler's limits. The application object must already exist, because it
 * parents the notifier.
 */
#include "app/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace QV {

namespace {

int signalPipe[2] = {-1, -1};

void writeSignalByte(int)
{
    const char byte = 1;
    (void)!::write(signalPipe[0], &byte, 1);
}

} // namespace

void QuitOnTerminationSignals(std::function<void()> onSignal)
{
    if (!onSignal)
        onSignal = [] { QCoreApplication::exit(0); };
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, QCoreApplication::instance(),
                     [onSignal = std::move(onSignal)] {
                         char byte = 0;
                         (void)!::read(signalPipe[1], &byte, 1);
                         onSignal();
                     });
    // Installed last, so the handler never runs before the pipe and its reader exist.
    struct sigaction action = {};
    action.sa_handler = writeSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A logout hangs up the session's programs.
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace QV
