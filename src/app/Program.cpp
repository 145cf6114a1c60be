#include "app/Program.h"

#include "device/DeviceLink.h"
#include "session/Session.h"
#include "ui/Form1.h"

#include <QDir>
#include <QStandardPaths>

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
    // The view goes first; the session then stops the serial thread.
    window_.reset();
    session_.reset();
}

void Program::start()
{
    const QString folder = userDataPath();
    if (QDir().mkpath(folder)) {
        lastSettingsPath_ = QDir(folder).filePath(QStringLiteral("__QVlast.cfg"));
    } else {
        session_->showMessage({QStringLiteral("Open port Error"),
                               QStringLiteral("Cannot create the folder ") + folder, MessageIcon::Error});
    }
    if (window_) {
        // Closing the window writes the last settings only when no settings file was named.
        window_->setLastSettings(lastSettingsPath_, options_.settingsFile.isEmpty());
        if (!lastSettingsPath_.isEmpty())
            window_->setPreferencesFile(QDir(folder).filePath(QStringLiteral("view.ini")));
    }
    const QString settings = options_.settingsFile.isEmpty() ? lastSettingsPath_ : options_.settingsFile;
    session_->startUp(settings, options_.portName);
}

} // namespace QV
