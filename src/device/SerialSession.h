#pragma once

#include "device/ScanDecoder.h"
#include "device/ScanRing.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace QV {

class DeviceLink;
class SerialThread;
class WindowOutbox;

// What the window thread may read without posting a job.
struct LinkShared {
    std::atomic<bool> open{false};
    std::atomic<int> workerWork{0};
    std::atomic<bool> logging{false};

    mutable std::mutex mutex; // guards the fields below, never held across a port call
    QString portName;
    double perdB = 32.0;
    double zerodB = -128.0;

    WindowOutbox *outbox = nullptr; // set before the thread starts, lives as long as the link
};

// The serial port and everything done with it; lives on the serial thread only.
class SerialSession {
public:
    SerialSession(SerialThread &thread, LinkShared &shared, DeviceLink *link);
    ~SerialSession();

    void applyPortName(const QString &name);
    void command(const QString &t);
    int checkSweeper(const QString &name);
    QStringList probePorts(const QStringList &names, const std::function<void(int, int)> &progress);
    // The failure text, empty on success.
    QString openNamed(const QString &name);
    void closePort();
    void capture();

    // Runs fn on the window thread, after everything posted before it.
    void toWindow(std::function<void()> fn);

private:
    enum class Wait { Data, Silence, Lost, Stopped };

    void scan();
    void readAnswer();
    void failSend();
    void abandonScan();

    void setName(const QString &name);
    bool openNow();
    void closeNow();
    void publishOpen();
    void dropInput();
    bool writeAll(const QByteArray &bytes);
    QByteArray readWaiting();
    // Waits up to ms for bytes (new ones only when asked), in slices that notice destruction.
    Wait waitForData(int ms, bool newBytesOnly = false);
    QString failureText() const;
    bool logging() const { return shared_.logging.load(); }
    void postLog(QStringList lines);

    SerialThread &thread_;
    LinkShared &shared_;
    DeviceLink *link_;
    QSerialPort port_;
    QString name_;
    std::unique_ptr<ScanRing> ring_;
    ScanDecoder decoder_;
};

} // namespace QV
