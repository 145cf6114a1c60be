/*
 * Builds the session and, unless headless, its window, then brings them up in a fixed order: user
 * folder, remote server, paths and write-back policy, session start-up, recording. The remote
 * server comes early because a failure there aborts the start, while a missing folder or a
 * recording that can't begin is shown as a message and the program goes on. The window and session
 * get their paths before startUp() runs.
 */
#include "app/Program.h"

#include "device/DeviceLink.h"
#include "remote/RemoteAddress.h"
#include "remote/ScpiServer.h"
#include "remote/SessionInstrument.h"
#include "session/Session.h"
#include "session/SessionRecorder.h"
#include "ui/window/Form1.h"

#include <QDir>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>

namespace QV {

QString Program::userDataPath()
{
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("APPDATA");
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    return QDir(base).filePath(QStringLiteral("Zoraruva/Zirevizi"));
}

Program::Program(const ProgramOptions &options)
    : options_(options), session_(std::make_unique<Session>(std::make_unique<DeviceLink>()))
{
    if (!options.headless)
        window_ = std::make_unique<Form1>(*session_);
}

Program::~Program()
{
    // The views go first; the session then stops the serial thread.
    server_.reset();
    // Taken down in reverse order of use: the server was built on the instrument, which was built
    // on the session and whose chart callback holds a raw pointer to the window.
    instrument_.reset();
    window_.reset();
    session_.reset();
}

bool Program::start()
{
    const QString folder = userDataPath();
    const bool haveFolder = QDir().mkpath(folder);
    // mkpath() also succeeds when the folder already exists. After a failure the path stays empty,
    // which the code below takes as having no place for view preferences or remote clients' files.
    if (haveFolder)
        lastSettingsPath_ = QDir(folder).filePath(QStringLiteral("__QVlast.cfg"));
    if (!options_.remote.isEmpty() && !startRemote())
        return false;
    if (!haveFolder) {
        session_->showMessage({QStringLiteral("Open port Error"),
                               QStringLiteral("Cannot create the folder ") + folder, MessageIcon::Error});
    }
    if (window_) {
        // Closing the window writes the last settings only when no settings file was named.
        window_->setLastSettings(lastSettingsPath_, options_.settingsFile.isEmpty());
        if (!lastSettingsPath_.isEmpty())
            window_->setPreferencesFile(QDir(folder).filePath(QStringLiteral("view.ini")));
    }
    session_->setCorrectionsFolder(QDir(folder).filePath(QStringLiteral("corrections")));
    session_->setEvidenceFolder(QDir(folder).filePath(QStringLiteral("evidence")));
    SessionRecorder &recorder = session_->recorder();
    recorder.setSpoolFolder(folder);
    recorder.setRecordingsFolder(QDir(folder).filePath(QStringLiteral("recordings")));
    // Only the window writes the last settings back.
    session_->setSettingsWrittenBack(window_ != nullptr);
    const QString settings = options_.settingsFile.isEmpty() ? lastSettingsPath_ : options_.settingsFile;
    session_->startUp(settings, options_.portName, options_.headless);
    // Ended from inside a start-up message box: nothing more is started.
    if (window_ && window_->finished())
        return true;
    if (!options_.record.isEmpty())
        startRecording();
    return true;
}

bool Program::startRemote()
{
    QString error;
    const std::optional<RemoteAddress> where = ParseRemoteAddress(options_.remote, &error);
    if (!where) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    if (const QString warning = RemoteExposureWarning(*where); !warning.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(warning));
    // Remote clients' files live in a folder of their own beside the last settings.
    const QString files =
        lastSettingsPath_.isEmpty() ? QString() : QDir(userDataPath()).filePath(QStringLiteral("files"));
    instrument_ = std::make_unique<SessionInstrument>(*session_, files);
    if (window_)
        instrument_->setChartSource([window = window_.get()] { return window->chartPng(); });
    server_ = std::make_unique<ScpiServer>(*instrument_);
    if (!server_->listen(where->address, where->port, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        // remotePort() tests the server pointer, so a server that failed to listen must not be
        // kept.
        server_.reset();
        instrument_.reset();
        return false;
    }
    std::printf("%u\n", static_cast<unsigned>(server_->serverPort()));
    // When stdout is a pipe it is normally buffered in full, and a parent process waiting for the
    // port would see nothing until the buffer filled.
    std::fflush(stdout);
    return true;
}

void Program::startRecording()
{
    QString error;
    const std::optional<RecordingTarget> target = ParseRecordingTarget(options_.record, &error);
    RecordingOptions recording;
    if (target) {
        recording.target = *target;
        recording.maxFileBytes = options_.recordMaxBytes;
        // Seconds become whole milliseconds by rounding: 0.25 gives 250, and 0, for every sweep,
        // stays 0.
        recording.intervalMs = std::llround(options_.recordIntervalSeconds * 1000.0);
        recording.reduce = ParseSweepReduce(options_.recordReduce).value_or(SweepReduce::Last);
    }
    // The error text comes from whichever step failed; a failed parse skips start() altogether.
    if (!target || !session_->recorder().start(recording, &error))
        session_->showMessage({QStringLiteral("Recording"), error, MessageIcon::Error});
}

quint16 Program::remotePort() const
{
    return server_ ? server_->serverPort() : 0;
}

} // namespace QV
