/*
 * Turns the argument list into one options structure and builds the help text. Both entry points
 * construct the same set of switches, so the help and the parser agree on what exists. Parsing
 * reads the plain values first, then checks numbers, sizes and the recording target, and last some
 * combinations of switches. A problem is reported through the error text, not by printing or
 * exiting, so the caller must look at that text before using the other fields. When several checks
 * fail, the message of the last one stays.
 */
#include "app/CommandLine.h"

#include "recording/RecordingOptions.h"

#include <QCommandLineParser>

namespace QV {

namespace {

// The options are members with initializers, so they are built before the constructor body
// registers them, and the functions below can query by member instead of repeating a switch's
// name.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption port{
        QStringLiteral("port"),
        QStringLiteral("Use PATH as the analyzer's port when no settings file names one."),
        QStringLiteral("PATH")};
    QCommandLineOption screenshot{
        QStringLiteral("single-sweep-screenshot"),
        QStringLiteral("Press \"Single\", wait for the sweep and its markers, save the window to FILE (PNG), "
                       "print its path and exit 0 without saving the last settings."),
        QStringLiteral("FILE")};
    QCommandLineOption writeSettings{
        QStringLiteral("write-settings"),
        QStringLiteral("Write a settings file naming the --port PATH to FILE and exit 0, so that "
                       "\"rodedu FILE\" connects at start without a dialog."),
        QStringLiteral("FILE")};
    QCommandLineOption remote{
        QStringLiteral("remote"),
        QStringLiteral("Also serve remote clients (SCPI over TCP) on PORT; ADDR defaults to 127.0.0.1."),
        QStringLiteral("[ADDR:]PORT")};
    QCommandLineOption headless{
        QStringLiteral("headless"),
        QStringLiteral("Run without a window (with --port and --remote); messages go "
                       "to stderr; ends on SIGINT, SIGTERM or SIGHUP; never writes the "
                       "last-settings file.")};
    QCommandLineOption record{
        QStringLiteral("record"),
        QStringLiteral("Record every sweep into the SQLite file PATH, or into a PostgreSQL database given as "
                       "postgresql://USER@HOST/DB?station=NAME (HOST:PORT for another port than 5432). "
                       "Headless without --remote, a continuous run starts at once."),
        QStringLiteral("PATH|URL")};
    QCommandLineOption duration{
        QStringLiteral("duration"),
        QStringLiteral("End after SECONDS with exit code 0, finishing the sweep in flight "
                       "and the recording."),
        QStringLiteral("SECONDS")};
    QCommandLineOption recordInterval{
        QStringLiteral("record-interval"),
        QStringLiteral("Keep one row per SECONDS of sweeps (see --record-reduce)."),
        QStringLiteral("SECONDS")};
    // The default value makes a read without the switch give "last", which is why the later check
    // can run unconditionally.
    QCommandLineOption recordReduce{
        QStringLiteral("record-reduce"),
        QStringLiteral(
            "How an interval's sweeps make its row: max (point-wise maximum), mean (power mean) or "
            "last (default)."),
        QStringLiteral("max|mean|last"), QStringLiteral("last")};
    QCommandLineOption recordMaxSize{
        QStringLiteral("record-max-size"),
        QStringLiteral("Start the next file (NAME-2.sqlite, ...) when one grows past SIZE (e.g. 2G, 500M)."),
        QStringLiteral("SIZE")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the program's version.")};

    Parser()
    {
        parser.setApplicationDescription(QStringLiteral("Rodedu spectrum analyzer"));
        parser.addPositionalArgument(QStringLiteral("settings.cfg"),
                                     QStringLiteral("Read these settings instead of the last-settings file."),
                                     QStringLiteral("[settings.cfg]"));
        // The list holds pointers so that the loop makes no copies of its own. A new option must
        // be added here as well, or the parser rejects its switch as unknown.
        for (const QCommandLineOption *o :
             {&port, &screenshot, &writeSettings, &remote, &headless, &record, &duration, &recordInterval,
              &recordReduce, &recordMaxSize, &help, &version})
            parser.addOption(*o);
    }
};

} // namespace

CommandLineOptions ParseCommandLine(const QStringList &arguments)
{
    Parser p;
    CommandLineOptions options;
    // parse() returns false on an unknown switch or a missing value, where process() would end the
    // program itself. The other fields then keep their defaults.
    if (!p.parser.parse(arguments)) {
        options.error = p.parser.errorText();
        return options;
    }
    options.help = p.parser.isSet(p.help);
    options.version = p.parser.isSet(p.version);
    options.portName = p.parser.value(p.port);
    options.screenshotPath = p.parser.value(p.screenshot);
    options.writeSettingsPath = p.parser.value(p.writeSettings);
    // Kept apart from the path, because an empty path alone can't tell a missing switch from one
    // given with an empty name; the check near the end needs the difference.
    options.writeSettings = p.parser.isSet(p.writeSettings);
    options.remote = p.parser.value(p.remote);
    options.headless = p.parser.isSet(p.headless);
    options.record = p.parser.value(p.record);
    options.recordReduce = p.parser.value(p.recordReduce);
    // Each number is checked where it enters; the rest of the program takes the value.
    const struct {
        const QCommandLineOption &option;
        double *value;
    } seconds[] = {{p.duration, &options.durationSeconds},
                   {p.recordInterval, &options.recordIntervalSeconds}};
    for (const auto &[option, value] : seconds) {
        // Without the switch the field stays at 0, which stands for no time limit or for a row per
        // sweep.
        if (!p.parser.isSet(option))
            continue;
        bool ok = false;
        *value = p.parser.value(option).toDouble(&ok);
        // Written as !(x > 0) so that "nan", which converts without an error, fails as well; the
        // upper bound turns away "inf". 0 is refused too, since it already stands for an absent
        // switch.
        if (!ok || !(*value > 0) || *value > 1e9)
            options.error =
                QStringLiteral("--%1 needs a number of seconds above 0").arg(option.names().constFirst());
    }
    if (p.parser.isSet(p.recordMaxSize)) {
        const std::optional<qint64> size = ParseByteSize(p.parser.value(p.recordMaxSize));
        if (size)
            options.recordMaxBytes = *size;
        else
            options.error = QStringLiteral("--record-max-size needs a size such as 2G, 500M or 1048576");
    }
    if (!ParseSweepReduce(options.recordReduce))
        options.error = QStringLiteral("--record-reduce is max, mean or last");
    if (!options.record.isEmpty()) {
        QString error;
        // The parsed target is dropped here: the call serves to find a bad one early, and the text
        // is parsed again when recording starts.
        if (!ParseRecordingTarget(options.record, &error))
            options.error = QStringLiteral("--record: ") + error;
    }
    if (options.durationSeconds > 0 && !options.headless)
        options.error = QStringLiteral("--duration works with --headless");
    const QStringList positional = p.parser.positionalArguments();
    // Further positional arguments are ignored.
    if (!positional.isEmpty())
        options.settingsFile = positional.constFirst();
    if (options.headless && !options.screenshotPath.isEmpty())
        options.error = QStringLiteral("--headless has no window to take a screenshot of");
    if (options.writeSettings && options.writeSettingsPath.isEmpty())
        options.error = QStringLiteral("--write-settings needs the name of the file to write");
    return options;
}

QString UsageText()
{
    Parser p;
    QString text = p.parser.helpText();
    // The help names the program as it is installed, whatever path started it.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    // Index 7 is the first character after "Usage: ". In "Usage: ./build/qv [options]" the next
    // space is at 17, so the 10 characters from 7 on are replaced. If the first line has another
    // shape, the text is left as it is.
    const qsizetype options = text.indexOf(QLatin1Char(' '), 7);
    if (text.startsWith(QLatin1String("Usage: ")) && options > 0 && options < end)
        text.replace(7, options - 7, QStringLiteral("rodedu"));
    return text;
}

} // namespace QV
