/*
 * Prints recordings as text: a summary, a list of failed sweeps, or the sweeps themselves in one
 * of two line formats. RunInfo needs only the summary, while the other two stream the sweeps
 * through ForEachSweep and hold one at a time. RunInfo and RunFailures write straight to standard
 * output; RunExport goes through ToolOutput's buffer, which is flushed as it fills and committed
 * after a complete pass.
 */
#include "tools/RecordingPass.h"
#include "tools/SurveyFormat.h"
#include "tools/ToolOutput.h"

#include <QLocale>
#include <QTextStream>

namespace QV {

int RunInfo(RecordingReader &reader, const ToolOptions &options, QString &why)
{
    // Asks the reader directly rather than through SweepsInRange, because an empty selection is a
    // valid answer here: it prints 0 sweeps and exits with 0.
    const auto s = reader.summary(options.filter);
    if (!s) {
        why = reader.errorString();
        return ExitBadInput;
    }
    const QLocale c = QLocale::c();
    QTextStream out(stdout);
    out << s->sweeps << " sweeps\n";
    // Without sweeps there are no times to show.
    if (s->sweeps > 0) {
        out << "first: " << FormatUtc(s->firstMs) << '\n';
        out << "last: " << FormatUtc(s->lastMs) << '\n';
    }
    out << "limit failed: " << s->limitFailed << " sweeps\n";
    for (const RecordingGrid &g : s->grids)
        out << "range: " << g.startHz << " - " << g.stopHz << " Hz, " << g.points << " points, " << g.sweeps
            << " sweeps\n";
    out << "stations: " << s->stations.join(QStringLiteral(", ")) << '\n';
    out << "size: " << c.toString(static_cast<double>(s->sizeBytes) / 1e6, 'f', 1) << " MB\n";
    static const char *const keys[] = {"program_version", "analyzer_info", "port_name", "created_utc"};
    for (const char *key : keys) {
        // simplified() folds line breaks and runs of spaces, so a property keeps to its one line.
        const QString value = reader.property(QString::fromLatin1(key)).simplified();
        if (!value.isEmpty())
            out << key << ": " << value << '\n';
    }
    return ExitOk;
}

int RunFailures(RecordingReader &reader, const ToolOptions &options, QString &why)
{
    // A copy, so the limit test filter applies whether or not --failed was given while station and
    // times still hold. No match prints nothing and is still a success.
    RecordingFilter filter = options.filter;
    filter.limitFailedOnly = true;
    QTextStream out(stdout);
    // No progress line: counting the failed sweeps first would read the whole recording twice.
    const bool read = ForEachSweep(reader, filter, QString(), 0, why, [&out](const SweepRecord &r) {
        out << FormatUtc(r.startMs) << ' ' << r.station << ' ' << r.startHz << " - " << r.stopHz << " Hz, "
            << r.points << " points\n";
    });
    return read ? ExitOk : ExitBadInput;
}

int RunExport(RecordingReader &reader, const ToolOptions &options, QString &why)
{
    using Line = void (*)(const SweepRecord &, std::string &);
    // header marks a format whose lines need the frequencies named ahead of them.
    struct Format {
        QLatin1StringView name;
        Line line;
        bool header;
    };
    static const Format formats[] = {
        {QLatin1StringView("rtl_power"), &AppendSurveyLine, false},
        {QLatin1StringView("csv"), &AppendCsvLine, true},
    };
    const Format *format = nullptr;
    for (const Format &f : formats) {
        if (options.format == f.name)
            format = &f;
    }
    if (format == nullptr) {
        why = QStringLiteral("unknown format %1 (rtl_power or csv)").arg(options.format);
        return ExitBadArguments;
    }
    // Counted ahead only to give the progress line its total.
    const std::int64_t total = reader.count(options.filter);
    ToolOutput out;
    if (!out.open(options.output, why))
        return ExitBadInput;
    // The range last named in a header; -1 points match no sweep, so the first one writes a
    // header. Ranges in the order A, B, A write three.
    std::int64_t start = -1, stop = -1;
    int points = -1;
    const bool read =
        ForEachSweep(reader, options.filter, QStringLiteral("export"), total, why, [&](const SweepRecord &r) {
            // The csv format names the frequencies again whenever the range changes.
            if (format->header && (r.startHz != start || r.stopHz != stop || r.points != points)) {
                AppendCsvHeader(r, out.buffer);
                start = r.startHz;
                stop = r.stopHz;
                points = r.points;
            }
            format->line(r, out.buffer);
            // The bool result is what lets ForEachSweep stop at the first failed write, with the
            // reason already in why.
            return out.flushIfFull(why);
        });
    if (!read)
        return ExitBadInput;
    return out.commit(why) ? ExitOk : ExitBadInput;
}

} // namespace QV
