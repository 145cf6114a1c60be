#pragma once

#include <QString>
#include <QStringList>

namespace QV {

// The program's arguments: an optional settings file, then the switches.
struct CommandLineOptions {
    QString settingsFile;                          // the first positional argument, if any
    QString portName;                              // --port PATH
    QString screenshotPath;                        // --single-sweep-screenshot FILE.png
    QString writeSettingsPath;                     // --write-settings FILE
    QString remote;                                // --remote [ADDR:]PORT, as given
    bool writeSettings = false;                    // --write-settings was given
    bool headless = false;                         // --headless
    QString record;                                // --record PATH|URL
    double durationSeconds = 0;                    // --duration SECONDS, 0 for none
    double recordIntervalSeconds = 0;              // --record-interval SECONDS, 0 for every sweep
    QString recordReduce = QStringLiteral("last"); // --record-reduce max|mean|last
    qint64 recordMaxBytes = 0;                     // --record-max-size SIZE, 0 for none
    bool help = false;
    bool version = false;
    QString error; // what was wrong with the arguments
};

// Needs no application object, so --help and --version work without a display.
CommandLineOptions ParseCommandLine(const QStringList &arguments);

QString UsageText();

} // namespace QV
