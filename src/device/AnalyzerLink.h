#pragma once

#include "core/LogLines.h"
#include "core/UserMessage.h"
#include "device/CaptureResult.h"
#include "device/ScanEvent.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace QV {

// What the session asks of an analyzer, and what it hears back. DeviceLink is the real one, over
// the serial thread; tests put an in-process stand-in behind it. Every call returns at once;
// results come back as signals and callbacks on the thread that made the link, in the order they
// happened, and a job's messages come before its callback.
class AnalyzerLink : public QObject {
    Q_OBJECT

public:
    using DoneCallback = std::function<void()>;
    using FoundCallback = std::function<void(int found)>;                // 1 = analyzer answered
    using ProgressCallback = std::function<void(int done, int total)>;   // ports probed so far
    using PortsCallback = std::function<void(const QStringList &found)>; // names that answered
    using OpenCallback = std::function<void(bool ok, const QString &failureText)>;

    using QObject::QObject;

    // The serial port names this computer lists, in its order.
    virtual QStringList systemPortNames() const = 0;

    // A path such as a pty is used as given. Takes effect for the next job that opens the port;
    // like every explicit choice of port (openPort, closePort, CheckSweeper, probePorts) it ends
    // reconnecting.
    virtual void setPortName(const QString &name) = 0;
    virtual QString portName() const = 0;
    // What the analyzer last answered to "info" when it was identified; empty before.
    virtual QString analyzerInfo() const = 0;
    // The port the line has open at this moment (a probe's, say); empty when none is open.
    virtual QString openPortName() const = 0;
    virtual bool isOpen() const = 0;
    // True from the loss of the port until the analyzer answers on it again.
    virtual bool reconnectingNow() const = 0;

    // Starts a user action: the jobs posted from now on belong to it, and each failure text is
    // shown at most once for them.
    virtual void beginIntent() = 0;
    // While on, log-window lines are produced and emitted through logLines.
    virtual void setLogging(bool on) = 0;
    // Reading scale: level = raw / perdB + zerodB.
    virtual void setScale(double perdB, double zerodB) = 0;

    // A command exchange; done runs after it has ended.
    virtual void Send(const QString &t, DoneCallback done = {}) = 0;
    // A scan of points readings from startHz to stopHz. It ends exactly once: with the SweepEnd
    // event of a batch, or through scanFailed.
    virtual void scan(std::int64_t startHz, std::int64_t stopHz, int points) = 0;

    // Probe one port for the analyzer; 1 leaves the port open.
    virtual void CheckSweeper(const QString &portName, FoundCallback done) = 0;
    // The port dialog's probes, name by name.
    virtual void probePorts(const QStringList &names, ProgressCallback progress, PortsCallback done) = 0;
    // "Mockup" names the port and leaves it closed.
    virtual void openPort(const QString &name, OpenCallback done) = 0;
    virtual void closePort(DoneCallback done = {}) = 0;

    // Fetch the analyzer's screen; the outcome arrives through captureFinished.
    virtual void capture() = 0;

signals:
    // Decoded scan events in arrival order, sweep marks in place.
    void scanBatch(const QV::ScanBatch &events);
    // A scan ended without its sweep end.
    void scanFailed(QV::ScanFailure why);
    // The port was lost and is being reopened until the analyzer answers.
    void reconnecting(const QString &portName);
    void reconnected();
    void logLines(const QV::LogLines &lines);
    // ">>" + command for the Settings page's command log, for every Send.
    void commandLogged(const QString &line);
    void message(const QV::UserMessage &message);
    void openChanged(bool open);
    void captureProgress(int bytesReceived);
    void captureFinished(const QV::CaptureResult &result);
};

} // namespace QV
