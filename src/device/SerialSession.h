#pragma once

#include "device/CaptureJob.h"
#include "device/CommandExchange.h"
#include "device/LinkReporter.h"
#include "device/LinkShared.h"
#include "device/PortProbe.h"
#include "device/ScanJob.h"
#include "device/SerialLine.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>

namespace QV {

class DeviceLink;
class SerialThread;

// Everything the serial thread does, one job at a time: it runs the job classes on the one port
// and turns their outcomes into the link's signals. When the port is lost it keeps reopening it
// between jobs until the analyzer answers again.
class SerialSession {
public:
    SerialSession(SerialThread &thread, LinkShared &shared, DeviceLink *link);

    // Called before every job with the user action it was posted under.
    void beginJob(std::uint64_t intent) { reporter_.setIntent(intent); }

    void applyPortName(const QString &name);
    void command(const QString &t);
    void scan(std::int64_t startHz, std::int64_t stopHz, int points);
    int checkSweeper(const QString &name);
    QStringList probePorts(const QStringList &names, const std::function<void(int, int)> &progress);
    // The failure text, empty on success.
    QString openNamed(const QString &name);
    void closePort();
    void capture();

    // Runs fn on the window thread, after everything posted before it.
    void toWindow(std::function<void()> fn) { reporter_.toWindow(std::move(fn)); }

    // How long the thread may wait for a job before idle() is due; negative: no limit.
    int idleWaitMs() const;
    void idle();
    // The thread has no job left: what was posted quietly goes to the window now.
    void beforeWait() { reporter_.flushQuiet(); }

private:
    void logCommand(const QString &t);
    void startReconnecting();
    void endReconnecting();

    LinkShared &shared_;
    LinkReporter reporter_;
    SerialLine line_;
    CommandExchange exchange_;
    ScanJob scan_;
    PortProbe probe_;
    CaptureJob capture_;
    bool reconnecting_ = false;
    std::chrono::steady_clock::time_point nextRetry_;
};

} // namespace QV
