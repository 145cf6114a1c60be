#include "session/SessionRecorder.h"

#include "RodeduVersion.h"
#include "device/DeviceLink.h"
#include "device/PortIdentity.h"
#include "recording/RecordingWriter.h"
#include "session/Session.h"

#include <QDateTime>
#include <QDir>

namespace QV {

namespace {

// A station name as part of a file name: letters, digits, '-' and '_' only.
QString FileSafe(const QString &station)
{
    QString name;
    for (const QChar c : station)
        name += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return name;
}

} // namespace

SessionRecorder::SessionRecorder(Session &session) : QObject(&session), session_(session)
{
    connect(&session_, &Session::readingsComplete, this, &SessionRecorder::onReadingsComplete);
}

SessionRecorder::~SessionRecorder()
{
    stop();
}

bool SessionRecorder::start(RecordingOptions options, QString *error)
{
    if (writer_) {
        if (error != nullptr)
            *error = QStringLiteral("a recording is going on (%1)").arg(targetName_);
        return false;
    }
    station_ = options.target.station.isEmpty() ? DefaultStation() : options.target.station;
    if (options.target.backend == RecordingBackend::Postgres && options.spoolPath.isEmpty()) {
        if (spoolFolder_.isEmpty()) {
            if (error != nullptr)
                *error = QStringLiteral("no folder for the spool of the server's rows");
            return false;
        }
        // One spool per station and database, so rows left from one never reach another.
        const RecordingTarget &t = options.target;
        const QString name = QStringLiteral("%1-%2-%3-%4").arg(station_, t.host).arg(t.port).arg(t.database);
        options.spoolPath =
            QDir(spoolFolder_).filePath(QStringLiteral("recording-spool-%1.sqlite").arg(FileSafe(name)));
    }
    if (options.description.programVersion.isEmpty())
        options.description.programVersion = QString::fromLatin1(kApplicationVersion);
    if (options.description.analyzerInfo.isEmpty())
        options.description.analyzerInfo = session_.device().analyzerInfo();
    analyzerDescribed_ = !options.description.analyzerInfo.isEmpty();
    if (options.description.portName.isEmpty())
        options.description.portName = StablePortPath(session_.portName());
    if (options.description.createdUtc.isEmpty())
        options.description.createdUtc = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    targetName_ = options.target.displayName();
    finalSweeps_ = 0;
    finalBytes_ = 0;
    writer_ = std::make_unique<RecordingWriter>(std::move(options));
    connect(writer_.get(), &RecordingWriter::statusChanged, this, &SessionRecorder::changed);
    connect(writer_.get(), &RecordingWriter::serverChanged, this, &SessionRecorder::serverChanged);
    connect(writer_.get(), &RecordingWriter::failedWith, this, [this](const QString &reason) {
        // The run goes on; only the recording ends, and the file keeps what was committed.
        stop();
        emit failed(reason);
    });
    emit changed();
    return true;
}

void SessionRecorder::stop()
{
    if (!writer_)
        return;
    writer_->finish();
    finalSweeps_ = writer_->status().sweeps;
    finalBytes_ = writer_->status().bytes;
    // Deleted later: stop() may run inside one of the writer's own signals.
    writer_.release()->deleteLater();
    targetName_.clear();
    emit changed();
}

int SessionRecorder::sweeps() const
{
    return writer_ ? writer_->status().sweeps : finalSweeps_;
}

std::int64_t SessionRecorder::bytes() const
{
    return writer_ ? writer_->status().bytes : finalBytes_;
}

QString SessionRecorder::statusText() const
{
    if (!writer_)
        return {};
    const RecordingStatus &s = writer_->status();
    QString text = QStringLiteral("Recording: %1 sweeps, %2 MB")
                       .arg(s.sweeps)
                       .arg(static_cast<double>(s.bytes) / 1e6, 0, 'f', 1);
    if (!s.serverReachable)
        text += QStringLiteral(" (server unreachable, %1 waiting)").arg(s.waiting);
    return text;
}

void SessionRecorder::onReadingsComplete()
{
    // A replayed sweep is already in a recording.
    if (!writer_ || session_.replaying())
        return;
    const SessionState &state = session_.state();
    const TraceStore &trace = session_.trace();
    SweepRecord row;
    row.station = station_;
    row.endMs = QDateTime::currentMSecsSinceEpoch();
    row.startMs = session_.sweepPostedUtcMs(row.endMs);
    row.startHz = session_.sweep().minFreq;
    row.stopHz = session_.sweep().maxFreq;
    row.points = trace.size();
    row.rbw = state.rbwBox.text.trimmed();
    row.attenuation = state.attenuatorBox.text.trimmed();
    row.averaging = state.averageBox.text.trimmed();
    row.spur = state.spurNoiseBox.index;
    // The axis as the analyzer's levels, as the settings file keeps it.
    row.maxLevel = session_.analyzerLevelField(state.maxLevel);
    row.minLevel = session_.analyzerLevelField(state.minLevel);
    // The levels stay the analyzer's; the chain beside them says what a user read.
    if (!session_.chain().identity())
        row.chain = session_.chain().toText();
    row.limitFailed = session_.limits().lastFailed();
    row.levels.reserve(trace.Measurement.points.size());
    for (const TracePoint &p : trace.Measurement.points)
        row.levels.push_back(static_cast<float>(p.y));
    writer_->append(std::move(row));
    // The probe that identifies the analyzer may end after the recording started.
    if (!analyzerDescribed_) {
        if (const QString info = session_.device().analyzerInfo(); !info.isEmpty()) {
            writer_->describeAnalyzer(info);
            analyzerDescribed_ = true;
        }
    }
}

} // namespace QV
