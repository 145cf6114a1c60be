#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <functional>

namespace QV {

class SerialThread;

// The serial port itself, on the serial thread only: open, close, write, and waits that notice
// both a lost line and the link's destruction.
class SerialLine {
public:
    enum class Wait { Data, Silence, Lost, Stopped };

    // openChanged runs whenever the port's open state differs from the last one reported.
    SerialLine(SerialThread &thread, const QString &name, std::function<void(bool open)> openChanged);
    ~SerialLine();

    const QString &name() const { return name_; }
    void setName(const QString &name);

    bool isOpen() const { return port_.isOpen(); }
    bool open();
    void close();
    // Drops what the analyzer sent before now.
    void dropInput();
    // Writes every byte or returns false.
    bool write(const QByteArray &bytes);
    // Collects what the system holds right now, without waiting.
    QByteArray readWaiting();
    QByteArray readAll() { return port_.readAll(); }
    // Waits up to ms for bytes (new ones only when asked), in slices that notice destruction.
    Wait waitForData(int ms, bool newBytesOnly = false);
    // Until changed, a wait for data ends only once `bytes` are waiting (1 to 255; 1 for any byte),
    // or at its timeout: a paced stream then wakes the thread once for many of its pieces, and
    // still at once for a sweep's last bytes when their count is known. Where the system cannot,
    // any byte ends the wait.
    void setWakeAfter(int bytes);
    int wakeAfter() const { return wakeAfter_; }
    // Lifts the threshold and takes what the system holds below it; true when bytes wait to be read.
    bool takeHeld();
    // The far side went away. A pty reports it as a resource error, or as a read error when the
    // hang-up shows first while a write waits (its read finds the end of the line); the system's
    // own hang-up flag settles it for any other error.
    bool lost();
    // The far side hung up while nobody reads: asks the system without taking any byte.
    bool hungUp();
    // "QSerialPort::<kind>: <text> (<name>)" for the last error.
    QString failureText() const;
    void clearError() { port_.clearError(); }

    bool stopping() const;
    // Sleeps ms milliseconds; false at once when the link is being destroyed.
    bool pause(int ms);

    QSerialPort &port() { return port_; }

private:
    // Up to `polls` zero waits, which move what the system holds into the port object.
    void collectHeld(int polls);
    void publishOpen();

    SerialThread &thread_;
    std::function<void(bool)> openChanged_;
    QSerialPort port_;
    QString name_;
    bool reportedOpen_ = false;
    int wakeAfter_ = 1;
};

} // namespace QV
