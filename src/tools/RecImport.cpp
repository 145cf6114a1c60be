/*
 * Reads a survey text file line by line into a recording. Each line becomes a hop, SurveyJoiner
 * gathers hops into sweeps, and the store lambda stamps a finished sweep with the station and
 * hands it to the writer. The joiner runs one sweep behind its input, so it has to be drained
 * after the last line and before the writer is finished. Sweeps stored before a bad line have
 * already gone to the writer when the import stops.
 */
#include "recording/RecordingWriter.h"
#include "tools/ProgressLine.h"
#include "tools/RecCommands.h"
#include "tools/SurveyFormat.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace QV {

namespace {
// A line of 100,000 levels is under 1.2 MB; anything longer is no survey line.
constexpr qint64 maxLineBytes = 4 << 20;
} // namespace

int RunImport(const ToolOptions &options, QString &why)
{
    if (options.output.isEmpty()) {
        why = QStringLiteral("import needs -o REC");
        return ExitBadArguments;
    }
    QFile in(options.input);
    if (!in.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("%1: %2").arg(options.input, in.errorString());
        return ExitBadInput;
    }
    RecordingOptions recording;
    const auto target = ParseRecordingTarget(options.output, &why);
    if (!target)
        return ExitBadArguments;
    recording.target = *target;
    recording.description.programVersion = QCoreApplication::applicationVersion();
    recording.description.analyzerInfo =
        QStringLiteral("imported from %1").arg(QFileInfo(options.input).fileName());
    recording.description.createdUtc = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QString station = target->station.isEmpty() ? DefaultStation() : target->station;
    RecordingWriter writer(recording);
    QString failure;
    QObject::connect(&writer, &RecordingWriter::failedWith,
                     [&failure](const QString &reason) { failure = reason; });
    // The file's size stands in for a sweep count: the progress is in bytes.
    ProgressLine progress(QStringLiteral("import"), in.size() / 1024);
    SurveyJoiner joiner;
    qint64 lineNumber = 0;
    qint64 reported = 0;
    std::int64_t sweeps = 0;
    // Takes the joiner's result as it comes: an empty one means the sweep is still growing and
    // counts as success. False means the writer has failed and why is set.
    const auto store = [&](std::optional<SweepRecord> sweep) {
        if (!sweep)
            return true;
        ++sweeps;
        sweep->station = station;
        writer.append(std::move(*sweep));
        // The writer's thread reports a failure as a queued signal; a full disk ends the import early.
        if ((sweeps & 255) == 0)
            QCoreApplication::sendPostedEvents(&writer);
        if (!failure.isEmpty()) {
            why = failure;
            return false;
        }
        return true;
    };
    QByteArray line;
    while (!in.atEnd()) {
        line = in.readLine(maxLineBytes);
        ++lineNumber;
        // A read that fills the limit without reaching a newline was cut off; the rest would be
        // taken for a line of its own.
        if (line.size() >= maxLineBytes - 1 && !line.endsWith('\n')) {
            why = QStringLiteral("%1:%2: line too long").arg(options.input).arg(lineNumber);
            return ExitBadInput;
        }
        QString lineWhy;
        auto hop = ParseSurveyLine(line, lineWhy);
        if (!hop) {
            // No hop and no reason is a blank line, not an error.
            if (lineWhy.isEmpty())
                continue;
            why = QStringLiteral("%1:%2: %3").arg(options.input).arg(lineNumber).arg(lineWhy);
            return ExitBadInput;
        }
        if (!store(joiner.add(std::move(*hop))))
            return ExitBadInput;
        // Stepping by the difference of whole KB loses no remainder: positions 1500 and 2100 give
        // kb 1 and 2, so two steps of 1.
        const qint64 kb = in.pos() / 1024;
        progress.step(kb - reported);
        reported = kb;
    }
    if (!store(joiner.finish()))
        return ExitBadInput;
    writer.finish();
    // Checked once more after finish(), so a failure reported that late still fails the import.
    if (writer.failed() || !failure.isEmpty()) {
        why = failure.isEmpty() ? QStringLiteral("%1: the recording failed").arg(options.output) : failure;
        return ExitBadInput;
    }
    if (sweeps == 0) {
        why = QStringLiteral("%1: no survey lines").arg(options.input);
        return ExitBadInput;
    }
    return ExitOk;
}

} // namespace QV
