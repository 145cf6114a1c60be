/*
 * Runs the link's jobs on one serial line and turns each outcome into window signals, a closed
 * port or a reconnect. Once a job or an idle check finds the line gone, the session is in its
 * reconnecting state: commands and scans then leave the port alone, and idle() reopens it until
 * the probe recognises the analyzer. Jobs that choose, probe or close a port end that state first.
 * The port's name and state are mirrored into LinkShared for readers outside this class.
 */
#include "device/SerialSession.h"

#include "device/DeviceLink.h"
#include "device/SerialThread.h"

namespace QV {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kRetryMs = 500;
constexpr int kReconnectProbeMs = 300;
// How often an open port with no job is asked whether its far side is still there.
constexpr int kIdleCheckMs = 500;

QString initialName(LinkShared &shared)
{
    std::lock_guard lock(shared.mutex);
    return shared.portName;
}

} // namespace

// The jobs are handed line_ and reporter_, so both must stay declared ahead of them in the class.
SerialSession::SerialSession(SerialThread &thread, LinkShared &shared, DeviceLink *link)
    : shared_(shared), reporter_(shared, link),
      line_(thread, initialName(shared),
            [this](bool open) {
                {
                    // The name is in place before the flag and the signal, and the lock is
                    // released before anything is posted.
                    std::lock_guard lock(shared_.mutex);
                    shared_.openName = open ? line_.name() : QString();
                }
                shared_.open = open;
                toWindow([link = reporter_.link(), open] { emit link->openChanged(open); });
            }),
      exchange_(line_, reporter_), scan_(line_, reporter_, shared_), probe_(line_, reporter_),
      capture_(line_, reporter_)
{
}

void SerialSession::applyPortName(const QString &name)
{
    endReconnecting();
    line_.setName(name);
    std::lock_guard lock(shared_.mutex);
    shared_.portName = name;
}

void SerialSession::logCommand(const QString &t)
{
    const QString sent = QStringLiteral(">>") + t;
    // A sweep start's commands wake the window once, with the scan's first readings.
    reporter_.toWindowQuietly([link = reporter_.link(), sent, logged = reporter_.logging()] {
        if (logged)
            emit link->logLines(LogLines(QStringList{sent}));
        emit link->commandLogged(sent);
    });
}

void SerialSession::command(const QString &t)
{
    logCommand(t);
    if (reconnecting_)
        return; // the analyzer is away; the retries must not wait behind an exchange
    switch (exchange_.run(t)) {
    case CommandExchange::Outcome::Answered:
    case CommandExchange::Outcome::Stopped:
        return;
    case CommandExchange::Outcome::NotSent:
        reporter_.sendFailed();
        // Closing here does not start a reconnect; after NoPrompt the port even stays open for the
        // next command.
        line_.close();
        return;
    case CommandExchange::Outcome::NoPrompt:
        reporter_.sendFailed();
        return;
    case CommandExchange::Outcome::Lost:
        startReconnecting();
        return;
    }
}

void SerialSession::scan(std::int64_t startHz, std::int64_t stopHz, int points)
{
    logCommand(QString::fromLatin1(ScanJob::command(startHz, stopHz, points)));
    const auto fail = [this](ScanFailure why) {
        toWindow([link = reporter_.link(), why] { emit link->scanFailed(why); });
    };
    // Lost like the port it needed: the run it belongs to resumes once the analyzer is back.
    if (reconnecting_)
        return fail(ScanFailure::PortLost);
    switch (scan_.run(startHz, stopHz, points)) {
    case ScanJob::Outcome::Ended:
    case ScanJob::Outcome::Stopped:
        return;
    // The reply was complete, so no scanFailed is sent; only the lost line is dealt with.
    case ScanJob::Outcome::EndedLineLost:
        return startReconnecting();
    case ScanJob::Outcome::NotSent:
        reporter_.sendFailed();
        line_.close();
        return fail(ScanFailure::NotSent);
    case ScanJob::Outcome::Silent:
        reporter_.message(
            {QStringLiteral("Error"), QStringLiteral("No answer from the Rodedu"), MessageIcon::None});
        return fail(ScanFailure::Silent);
    case ScanJob::Outcome::Lost:
        // Posted first, so the window hears of the failed scan before openChanged(false) and
        // reconnecting.
        fail(ScanFailure::PortLost);
        return startReconnecting();
    }
}

int SerialSession::checkSweeper(const QString &name)
{
    // An empty name returns before endReconnecting(), so a reconnect under way goes on.
    if (name.isEmpty())
        return 0;
    endReconnecting();
    const int found = probe_.checkSweeper(name);
    std::lock_guard lock(shared_.mutex);
    // Taken from the line, not from the argument, so the shared name matches whatever the probe
    // left the line set to.
    shared_.portName = line_.name();
    return found;
}

QStringList SerialSession::probePorts(const QStringList &names, const std::function<void(int, int)> &progress)
{
    endReconnecting();
    const QStringList found = probe_.probePorts(names, progress);
    std::lock_guard lock(shared_.mutex);
    shared_.portName = line_.name();
    return found;
}

QString SerialSession::openNamed(const QString &name)
{
    endReconnecting();
    line_.close();
    applyPortName(name);
    // This name has no port behind it: the old port is closed, the name is kept, and the empty
    // text means success.
    if (name == QLatin1String("Mockup"))
        return {};
    if (!line_.open()) {
        // The text is built from the port's last error, so it must be taken before clearError().
        const QString text = line_.failureText();
        line_.clearError();
        return text;
    }
    line_.pause(500);
    return {};
}

void SerialSession::closePort()
{
    endReconnecting();
    line_.close();
}

void SerialSession::capture()
{
    const std::optional<CaptureResult> result = capture_.run();
    if (result)
        toWindow([link = reporter_.link(), result = *result] { emit link->captureFinished(result); });
}

void SerialSession::startReconnecting()
{
    // Closing comes before the check, so a port opened during a reconnect is closed too, while the
    // signal below goes out once per loss.
    line_.close();
    if (reconnecting_)
        return;
    reconnecting_ = true;
    shared_.reconnecting = true;
    nextRetry_ = Clock::now() + milliseconds(kRetryMs);
    toWindow([link = reporter_.link(), name = line_.name()] { emit link->reconnecting(name); });
}

void SerialSession::endReconnecting()
{
    reconnecting_ = false;
    shared_.reconnecting = false;
}

int SerialSession::idleWaitMs() const
{
    if (!reconnecting_)
        return line_.isOpen() ? kIdleCheckMs : -1;
    const auto left = std::chrono::duration_cast<milliseconds>(nextRetry_ - Clock::now()).count();
    // An overdue retry must give 0, since a negative wait means no limit. Part milliseconds are
    // cut off: with 0.4 ms left this returns 0, idle() finds it too early, and the thread simply
    // asks again.
    return static_cast<int>(std::max<long long>(0, left));
}

void SerialSession::idle()
{
    if (!reconnecting_) {
        // hungUp() is false for a closed port, so a port closed on purpose never starts a
        // reconnect.
        if (line_.hungUp())
            startReconnecting();
        return;
    }
    if (Clock::now() < nextRetry_)
        return;
    // An open port alone is not enough; the analyzer must also identify itself. open() has already
    // reported openChanged(true) by then, so a failed probe is followed by openChanged(false) from
    // the close below.
    if (line_.open() && probe_.identifies(kReconnectProbeMs)) {
        endReconnecting();
        toWindow([link = reporter_.link()] { emit link->reconnected(); });
        return;
    }
    line_.close();
    // Counted from the end of the attempt, so a slow probe does not use up the pause.
    nextRetry_ = Clock::now() + milliseconds(kRetryMs);
}

} // namespace QV
