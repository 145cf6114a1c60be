#pragma once

#include <QString>
#include <QStringList>

namespace QV {

// The program's arguments: an optional settings file first, then the demo switches.
struct CommandLineOptions {
    QStringList formArguments; // program name, then the settings file if one was given
    QString portName;          // --port PATH
    QString screenshotPath;    // --single-sweep-screenshot FILE.png
    QString writeSettingsPath; // --write-settings FILE
    bool help = false;
    QString error; // a switch without its value
};

CommandLineOptions ParseCommandLine(const QStringList &arguments);

QString UsageText();

} // namespace QV
