/*
 * Turns the command line into a ToolOptions and runs one command with it. The commands table
 * drives both the help text and the dispatch, so an entry there is what makes a command known.
 * RunRecTool checks in stages: syntax, help and version, the command name, then the option values.
 * Only after that is a recording opened or an import started. Problems are printed through
 * Complain, and the exit code tells bad arguments from bad input.
 */
#include "tools/RecToolMain.h"

#include "tools/RecCommands.h"
#include "tools/SurveyFormat.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace QV {

namespace {

// One row of the table. run is called only when readsRecording is set; a row without it is
// dispatched to RunImport, which takes no reader, so its run may be null.
struct Command {
    QLatin1StringView name;
    bool readsRecording;
    int (*run)(RecordingReader &, const ToolOptions &, QString &);
    const char *usage;
    const char *what;
};

// The names are matched exactly, case included. The list of commands given to
// addPositionalArgument is separate text and has to be kept in step with this table.
const Command commands[] = {
    {QLatin1StringView("info"), true, &RunInfo, "info REC", "sweep count, times, ranges, stations, size"},
    {QLatin1StringView("failures"), true, &RunFailures, "failures REC",
     "one line per sweep that failed a limit test: time, station, range"},
    {QLatin1StringView("export"), true, &RunExport, "export REC [-o FILE] [--format rtl_power|csv]",
     "the sweeps as survey lines or one csv line each"},
    {QLatin1StringView("import"), false, nullptr, "import FILE.csv -o REC",
     "rtl_power / hackrf_sweep lines into a recording (added to an existing one)"},
    {QLatin1StringView("heatmap"), true, &RunHeatmap, "heatmap REC -o FILE.png [--width PX]",
     "time/frequency picture, per-cell maxima"},
    {QLatin1StringView("stats"), true, &RunStats, "stats REC --max|--min|--mean -o TRACE.csv",
     "point-wise statistic as a trace file"},
    {QLatin1StringView("occupancy"), true, &RunOccupancy,
     "occupancy REC --threshold DB [--channel HZ] [-o FILE.csv]",
     "share of sweeps above the threshold per channel"},
};

// Converts to the local 8-bit encoding for the terminal. The temporary byte array lives until the
// fprintf call is over, so its pointer stays valid.
void Complain(const QString &text)
{
    std::fprintf(stderr, "rodedu-rec: %s\n", text.toLocal8Bit().constData());
}

} // namespace

bool RecToolNeedsGui(int argc, char **argv)
{
    // Options may come before the command, with values of their own, so any argument counts.
    for (int i = 1; i < argc; ++i) {
        // Errs towards true: an export with -o heatmap also matches. It works on the raw
        // arguments, so it can be asked before any application object exists.
        if (std::strcmp(argv[i], "heatmap") == 0)
            return true;
    }
    return false;
}

int RunRecTool(const QStringList &arguments)
{
    QCommandLineParser parser;
    QString description = QStringLiteral("Works on recordings of the Rodedu program: an SQLite file, or "
                                         "postgresql://USER@HOST[:PORT]/DB.\n\nCommands:");
    // The usage on a line of its own and the text indented below it, as help2man makes an item of.
    for (const Command &c : commands)
        description += QStringLiteral("\n  %1\n                        %2")
                           .arg(QLatin1String(c.usage), QLatin1String(c.what));
    description +=
        QStringLiteral("\n\nTimes are UTC in ISO 8601 (2026-12-21T06:00:00Z). Exit code 0 on success, 1 "
                       "for a bad input file, 2 for bad arguments.");
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("info, failures, export, import, heatmap, "
                                                "stats or occupancy"));
    parser.addPositionalArgument(QStringLiteral("input"),
                                 QStringLiteral("The recording (import: the survey file)"));
    // These option objects serve twice, to register the options and later to look up their values,
    // so no name is spelled a second time.
    const QCommandLineOption output(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("Output file (export and occupancy: standard output without)"),
        QStringLiteral("FILE"));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("Only sweeps starting at or after T"), QStringLiteral("T"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Only sweeps starting before T"),
                                QStringLiteral("T"));
    const QCommandLineOption station(
        QStringLiteral("station"), QStringLiteral("Only the sweeps of station NAME"), QStringLiteral("NAME"));
    const QCommandLineOption failed(QStringLiteral("failed"),
                                    QStringLiteral("Only the sweeps that failed a limit test"));
    // The default value makes parser.value() return rtl_power when the option is absent; --width
    // gets its 1200 the same way.
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("export: rtl_power (default) or csv"),
                                    QStringLiteral("FORMAT"), QStringLiteral("rtl_power"));
    const QCommandLineOption width(QStringLiteral("width"),
                                   QStringLiteral("heatmap: picture width in pixels"), QStringLiteral("PX"),
                                   QStringLiteral("1200"));
    const QCommandLineOption max(QStringLiteral("max"), QStringLiteral("stats: point-wise maximum"));
    const QCommandLineOption min(QStringLiteral("min"), QStringLiteral("stats: point-wise minimum"));
    const QCommandLineOption mean(QStringLiteral("mean"), QStringLiteral("stats: point-wise power mean"));
    const QCommandLineOption threshold(QStringLiteral("threshold"),
                                       QStringLiteral("occupancy: a channel is busy above DB"),
                                       QStringLiteral("DB"));
    const QCommandLineOption channel(QStringLiteral("channel"),
                                     QStringLiteral("occupancy: channel width (default: the point spacing)"),
                                     QStringLiteral("HZ"));
    parser.addOptions({output, from, to, station, failed, format, width, max, min, mean, threshold, channel});

    // parse() instead of process(), which would end the program by itself with code 1 on an
    // unknown option. Here that is a bad argument, code 2. In return, help and version have to be
    // handled by hand below.
    if (!parser.parse(arguments)) {
        Complain(parser.errorText());
        return ExitBadArguments;
    }
    // showHelp() and showVersion() end the program and do not return. They come before the
    // positional check, so --help works without a command.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(ExitOk);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QStringList positional = parser.positionalArguments();
    // Exactly two: a second input is refused rather than silently ignored.
    if (positional.size() != 2) {
        Complain(QStringLiteral("expected a command and one input (see --help)"));
        return ExitBadArguments;
    }
    const Command *command = nullptr;
    for (const Command &c : commands) {
        if (positional[0] == c.name)
            command = &c;
    }
    if (command == nullptr) {
        Complain(QStringLiteral("unknown command %1 (see --help)").arg(positional[0]));
        return ExitBadArguments;
    }

    ToolOptions options;
    options.input = positional[1];
    // Options that were not given and have no default yield an empty string; for the output that
    // means standard output or, in commands that need a file, an error.
    options.output = parser.value(output);
    options.format = parser.value(format);
    options.filter.station = parser.value(station);
    options.filter.limitFailedOnly = parser.isSet(failed);
    // Ties an option to the filter field it fills, so --from and --to share one parsing loop. The
    // reference is to the option objects above, which outlive the loop.
    struct TimeOption {
        const QCommandLineOption &option;
        std::optional<std::int64_t> RecordingFilter::*field;
    };
    for (const TimeOption &t :
         {TimeOption{from, &RecordingFilter::fromMs}, TimeOption{to, &RecordingFilter::toMs}}) {
        // An absent option leaves its field unset, so that side of the time range stays open.
        if (!parser.isSet(t.option))
            continue;
        const auto ms = ParseUtc(parser.value(t.option));
        if (!ms) {
            Complain(QStringLiteral("--%1: not an ISO 8601 time: %2")
                         .arg(t.option.names().front(), parser.value(t.option)));
            return ExitBadArguments;
        }
        options.filter.*t.field = *ms;
    }
    bool ok = true;
    // Parsed for every command, so a malformed --width fails an export as well. The allowed range
    // is checked in RunHeatmap, which knows the margins.
    options.width = parser.value(width).toInt(&ok);
    if (!ok) {
        Complain(QStringLiteral("--width: not a number: %1").arg(parser.value(width)));
        return ExitBadArguments;
    }
    if (command->name == u"stats") {
        // Adding up the flags catches both none and several: --max with --mean gives 2 and is
        // refused.
        const int chosen = int(parser.isSet(max)) + int(parser.isSet(min)) + int(parser.isSet(mean));
        if (chosen != 1) {
            Complain(QStringLiteral("stats needs exactly one of --max, --min, --mean"));
            return ExitBadArguments;
        }
        options.stat = parser.isSet(max) ? StatKind::Max : parser.isSet(min) ? StatKind::Min : StatKind::Mean;
    }
    if (command->name == u"occupancy") {
        // There is no default threshold, as any number, negative ones included, is a possible
        // level.
        options.threshold = parser.value(threshold).toDouble(&ok);
        if (!parser.isSet(threshold) || !ok) {
            Complain(QStringLiteral("occupancy needs --threshold DB"));
            return ExitBadArguments;
        }
        if (parser.isSet(channel)) {
            const double hz = parser.value(channel).toDouble(&ok);
            // The negated comparison refuses NaN as well as widths below 1 Hz.
            if (!ok || !(hz >= 1.0)) {
                Complain(QStringLiteral("--channel: not a width in Hz: %1").arg(parser.value(channel)));
                return ExitBadArguments;
            }
            // Stays unset without --channel, and RunOccupancy then uses the finest point spacing.
            options.channelHz = hz;
        }
    }

    QString why;
    int code = ExitOk;
    // For import the input is a text file, so it must not be opened as a recording.
    if (!command->readsRecording) {
        code = RunImport(options, why);
    } else {
        RecordingReader reader;
        if (!reader.open(options.input)) {
            Complain(reader.errorString());
            return ExitBadInput;
        }
        code = command->run(reader, options, why);
    }
    // The commands leave their reason in why and print no error themselves, so this is where it
    // reaches the user.
    if (code != ExitOk)
        Complain(why);
    return code;
}

} // namespace QV
