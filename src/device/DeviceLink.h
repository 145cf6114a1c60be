#pragma once

#include "device/CaptureResult.h"
#include "device/DeviceMessage.h"
#include "device/ScanEvent.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace QV {

class SerialThread;
struct LinkShared;

// The window thread's handle on the analyzer. Every call returns at once: it posts a job to the
// "Serial Thread", which alone owns the serial port and runs the jobs one at a time in the order
// they were posted. Results come back as signals and callbacks on the thread that created this
// object, in the order they happened; a job's messages are emitted before its callback runs.
class DeviceLink : public QObject {
    Q_OBJECT

public:
    using DoneCallback = std::function<void()>;
    using FoundCallback = std::function<void(int found)>;                // 1 = analyzer answered
    using ProgressCallback = std::function<void(int done, int total)>;   // ports probed so far
    using PortsCallback = std::function<void(const QStringList &found)>; // names that answered
    using OpenCallback = std::function<void(bool ok, const QString &failureText)>;

    explicit DeviceLink(QObject *parent = nullptr);
    // Stops the serial thread promptly, also in the middle of a scan or a capture wait.
    ~DeviceLink() override;

    // Serial port names of this computer, in the order the system lists them.
    static QStringList availablePortNames();
    // The name the port carries before one is chosen: the first serial port, or a platform default.
    static QString defaultPortName();

    // A path such as a pty is used as given. Takes effect for the next job that opens the port.
    void setPortName(const QString &name);
    QString portName() const;
    // Cheap mirror of the port state, for the title line.
    bool isOpen() const;
    // 1 from the moment a "scanraw" command is written until its sweep end or abandonment.
    int workerWork() const;

    // While on, log-window lines (">>" / "<<" ...) are produced and emitted through logLines.
    void setLogging(bool on);
    // Reading scale: level = raw / perdB + zerodB.
    void setScale(double perdB, double zerodB);

    // A command exchange: t is written followed by CR LF and its answer is read up to "ch>" or
    // silence. A text starting with "scanraw" becomes a scan job whose reply arrives through
    // scanBatch. done runs after the job has ended (for a scan: after its sweep end or
    // abandonment and the trailing prompt).
    void Send(const QString &t, DoneCallback done = {});

    // Probe one port: close, open at 115200, "info", look for "Rodedu". 1 leaves the port open.
    void CheckSweeper(const QString &portName, FoundCallback done);
    // The port dialog's loading probes, name by name; the port stays open on the last name that
    // opened.
    void probePorts(const QStringList &names, ProgressCallback progress, PortsCallback done);
    // The port dialog's OK: "Mockup" names the port and leaves it closed.
    void openPort(const QString &name, OpenCallback done);
    void closePort(DoneCallback done = {});

    // Fetch the analyzer's screen; the outcome arrives through captureFinished.
    void capture();

signals:
    // Decoded scan events of one port read, sweep marks in place; apply with AddPoint in order.
    void scanBatch(const QV::ScanBatch &events);
    // A scan job ended without its sweep end (stalled or lost line while another job waited).
    void scanAbandoned();
    // The port went away during a scan; reopening is retried while the reply is expected.
    void portLost();
    // Lines for the log window, produced only while logging is on.
    void logLines(const QStringList &lines);
    // ">>" + command for the Settings page's command log, for every Send.
    void commandLogged(const QString &line);
    // A modal message to show.
    void message(const QV::DeviceMessage &message);
    void openChanged(bool open);
    void captureProgress(int bytesReceived);
    void captureFinished(const QV::CaptureResult &result);

private:
    std::unique_ptr<LinkShared> shared_; // declared first: it outlives the thread
    std::unique_ptr<SerialThread> thread_;
};

} // namespace QV
