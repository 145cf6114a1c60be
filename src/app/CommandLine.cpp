#include "app/CommandLine.h"

namespace QV {

CommandLineOptions ParseCommandLine(const QStringList &arguments)
{
    CommandLineOptions options;
    if (!arguments.isEmpty())
        options.formArguments << arguments.constFirst();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        auto value = [&](QString &target) {
            if (i + 1 >= arguments.size()) {
                options.error = a + QStringLiteral(" needs a value");
                return;
            }
            target = arguments[++i];
        };
        if (a == QStringLiteral("--port"))
            value(options.portName);
        else if (a == QStringLiteral("--single-sweep-screenshot"))
            value(options.screenshotPath);
        else if (a == QStringLiteral("--write-settings"))
            value(options.writeSettingsPath);
        else if (a == QStringLiteral("--help") || a == QStringLiteral("-h"))
            options.help = true;
        else
            options.formArguments << a; // only the first of these is read as a settings file
    }
    return options;
}

QString UsageText()
{
    return QStringLiteral(
        "Usage: rodedu [settings.cfg] [--port PATH] [--single-sweep-screenshot FILE.png]\n"
        "              [--write-settings FILE]\n"
        "  settings.cfg                 read these settings instead of the last-settings file\n"
        "  --port PATH                  use PATH as the analyzer's port when no settings file names one\n"
        "  --single-sweep-screenshot F  press \"Single\", wait for the sweep and its markers, save the\n"
        "                               window to F (PNG), print its path and exit 0 without saving\n"
        "                               the last settings\n"
        "  --write-settings F           write a settings file naming the --port PATH to F and exit 0,\n"
        "                               so that \"rodedu F\" connects at start without a dialog\n");
}

} // namespace QV
