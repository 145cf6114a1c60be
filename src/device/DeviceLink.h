#pragma once

#include "device/AnalyzerLink.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace QV {

class SerialThread;
struct LinkShared;

// The window thread's handle on the analyzer. Every call returns at once: it posts a job to the
// "Serial Thread", which alone owns the serial port and runs the jobs one at a time in the order
// they were posted. Results come back as signals and callbacks on the thread that created this
// object, in the order they happened; a job's messages are emitted before its callback runs.
class DeviceLink : public AnalyzerLink {
    Q_OBJECT

public:
    explicit DeviceLink(QObject *parent = nullptr);
    // Stops the serial thread promptly, also in the middle of a scan or a capture wait.
    ~DeviceLink() override;

    // Serial port names of this computer, in the order the system lists them.
    static QStringList availablePortNames();
    // The name the port carries before one is chosen: the first serial port, or a platform default.
    static QString defaultPortName();
    QStringList systemPortNames() const override { return availablePortNames(); }

    // A path such as a pty is used as given. Takes effect for the next job that opens the port;
    // like every explicit choice of port (openPort, closePort, CheckSweeper, probePorts) it ends
    // reconnecting.
    void setPortName(const QString &name) override;
    QString portName() const override;
    QString analyzerInfo() const override;
    QString openPortName() const override;
    // Cheap mirror of the port state, for the title line.
    bool isOpen() const override;
    // 1 from the moment a "scanraw" command is written until its sweep end or failure.
    int workerWork() const;
    // True from the loss of the port until the analyzer answers on it again.
    bool reconnectingNow() const override;

    // Starts a user action: the jobs posted from now on belong to it, and each failure text is
    // shown at most once for them. Jobs posted before the first call are never merged.
    void beginIntent() override;

    // While on, log-window lines (">>" / "<<" ...) are produced and emitted through logLines.
    void setLogging(bool on) override;
    // Reading scale: level = raw / perdB + zerodB.
    void setScale(double perdB, double zerodB) override;

    // A command exchange: t is written followed by CR LF and its answer is read up to "ch>" or
    // silence; an answer that brings no prompt in 5 s or 4 MiB fails. done runs after the job has
    // ended. While reconnecting, the command is not sent and fails without a box.
    void Send(const QString &t, DoneCallback done = {}) override;
    // Writes "scanraw <start> <stop> <points>" and streams the reply through scanBatch. It ends
    // exactly once: with the SweepEnd event of a batch, or through scanFailed. Jobs posted behind
    // it wait until its trailing prompt has been read.
    void scan(std::int64_t startHz, std::int64_t stopHz, int points) override;

    // Probe one port: close, open at 115200, "info", look for "Rodedu". 1 leaves the port open.
    void CheckSweeper(const QString &portName, FoundCallback done) override;
    // The port dialog's loading probes, name by name; the port stays open on the last name that
    // opened.
    void probePorts(const QStringList &names, ProgressCallback progress, PortsCallback done) override;
    // The port dialog's OK: "Mockup" names the port and leaves it closed.
    void openPort(const QString &name, OpenCallback done) override;
    void closePort(DoneCallback done = {}) override;

    // Fetch the analyzer's screen; the outcome arrives through captureFinished.
    void capture() override;

    // The signals (AnalyzerLink's): scanBatch applies with AddPoint in order. scanFailed's NotSent
    // comes with "Error sending command to Rodedu" and Silent with "No answer from the Rodedu" (once
    // per intent); PortLost, also for a scan posted while reconnecting, comes without a box.
    // reconnecting: the port is reopened every 500 ms and asked "info" until the analyzer answers.

private:
    template <typename Job> void post(Job job);

    std::uint64_t intent_ = 0;           // window thread only
    std::unique_ptr<LinkShared> shared_; // declared first: it outlives the thread
    std::unique_ptr<SerialThread> thread_;
};

} // namespace QV
