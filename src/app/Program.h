#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace QV {

class Form1;
class ScpiServer;
class Session;
class SessionInstrument;

// What the program is started with, besides the demo switches.
struct ProgramOptions {
    QString settingsFile; // read instead of the last-settings file when given
    QString portName;     // used when no settings file names a port (no probe dialog then)
    bool headless = false;
    QString remote; // "[ADDR:]PORT" to serve remote clients on, empty for none
    QString record; // a recording file or server URL to record every sweep into, empty for none
    double recordIntervalSeconds = 0;
    QString recordReduce = QStringLiteral("last");
    qint64 recordMaxBytes = 0;
};

// The program's parts wired together: the per-user paths, the device link, the session and, unless
// headless, the window as its view. Hooks (port dialog, message sink, exit) are set on the window
// between construction and start().
class Program {
public:
    explicit Program(const ProgramOptions &options);
    ~Program();

    // Makes the per-user folder, starts the remote server when one was asked for (its port is
    // printed on stdout as a line of digits, before any start-up message can wait for a button),
    // then the session (settings file, probe, start-up trace). False, with the reason on stderr and
    // nothing else started, when the remote address cannot be served.
    bool start();
    // The port remote clients are served on, 0 for none.
    quint16 remotePort() const;

    Session &session() { return *session_; }
    // Null when headless.
    Form1 *window() { return window_.get(); }
    // Empty when the per-user folder could not be made.
    QString lastSettingsPath() const { return lastSettingsPath_; }

    // The per-user folder "Zoraruva/Zirevizi" under the platform's configuration home.
    static QString userDataPath();

private:
    bool startRemote();
    void startRecording();

    ProgramOptions options_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<Form1> window_;
    std::unique_ptr<SessionInstrument> instrument_;
    std::unique_ptr<ScpiServer> server_;
    QString lastSettingsPath_;
};

} // namespace QV
