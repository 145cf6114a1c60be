#include "recording/RecordingWorker.h"

#include "recording/PostgresUplink.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>

namespace QV {

namespace {

constexpr int kDrainMs = 10'000;
constexpr int kStatusIntervalMs = 500;
// Rows that come faster than commitMs lets them go (a loaded machine, a slow disk) are committed in
// pieces of about this size, so a disk that fills loses one piece, not everything that waited.
constexpr std::size_t kMaxBatchBytes = 256 * 1024;

std::size_t BatchBytes(const std::vector<SweepRecord> &rows)
{
    std::size_t bytes = 0;
    for (const SweepRecord &row : rows)
        bytes += row.levels.size() * sizeof(float);
    return bytes;
}

// Why a recording file cannot be written, in the user's words.
QString WriteFailureReason(const QString &path, const QString &driverText)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return QStringLiteral("the folder %1 does not exist").arg(folder.filePath());
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder").arg(folder.filePath());
    if (file.isDir())
        return QStringLiteral("%1 is a folder").arg(path);
    const QStorageInfo storage(folder.filePath());
    if (driverText.contains(QLatin1String("full")) || (storage.isValid() && storage.bytesAvailable() == 0))
        return QStringLiteral("the disk is full");
    if (storage.isValid() && storage.isReadOnly())
        return QStringLiteral("the disk is read-only");
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return QStringLiteral("no permission to write in %1").arg(folder.filePath());
    return driverText;
}

} // namespace

RecordingWorker::RecordingWorker(RecordingOptions options, QObject *parent)
    : QObject(parent), options_(std::move(options)),
      connection_(QStringLiteral("rodedu-recording-%1").arg(reinterpret_cast<quintptr>(this))),
      commitTimer_(this), intervalTimer_(this), statusTimer_(this)
{
    commitTimer_.setSingleShot(true);
    connect(&commitTimer_, &QTimer::timeout, this, &RecordingWorker::commit);
    statusTimer_.setSingleShot(true);
    connect(&statusTimer_, &QTimer::timeout, this, [this] { reportStatus(true); });
    sinceCommit_.start();
    sinceStatus_.start();
    intervalTimer_.setSingleShot(true);
    connect(&intervalTimer_, &QTimer::timeout, this, &RecordingWorker::closeDueInterval);
    if (options_.intervalMs > 0)
        reducer_.emplace(options_.intervalMs, options_.reduce);
}

RecordingWorker::~RecordingWorker()
{
    uplink_.reset();
    closeFile();
}

void RecordingWorker::open()
{
    const bool server = options_.target.backend == RecordingBackend::Postgres;
    const QString path = server ? options_.spoolPath : options_.target.path;
    QString error;
    if (!openFile(path, &error))
        return fail(path, error);
    if (server) {
        uplink_ = std::make_unique<PostgresUplink>(options_.target, options_.description, db_);
        connect(uplink_.get(), &PostgresUplink::reachabilityChanged, this,
                [this](bool reachable, int waiting, const QString &why) {
                    status_.serverReachable = reachable;
                    status_.waiting = waiting;
                    emit serverChanged(reachable, waiting, why);
                });
        connect(uplink_.get(), &PostgresUplink::progress, this, [this] { reportStatus(); });
        // Rows an earlier run left in the spool go first.
        uplink_->trySend();
    }
    reportStatus(true);
}

bool RecordingWorker::openFile(const QString &path, QString *error)
{
    RecordingTarget file;
    file.path = path;
    auto db = OpenRecordingDatabase(file, connection_, error);
    if (!db)
        return false;
    db_ = *db;
    path_ = path;
    if (!RecordingSchema::prepareForWriting(db_, RecordingBackend::Sqlite, options_.description, error)) {
        closeFile();
        return false;
    }
    return true;
}

void RecordingWorker::closeFile()
{
    if (!db_.isValid())
        return;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

void RecordingWorker::take(SweepRecord sweep)
{
    if (stopped_)
        return;
    // A server keeps one row per station and start, so no two rows of this run share a start.
    if (sweep.startMs <= lastStartMs_)
        sweep.startMs = lastStartMs_ + 1;
    lastStartMs_ = sweep.startMs;
    if (reducer_) {
        if (std::optional<SweepRecord> row = reducer_->add(std::move(sweep)))
            pending_.push_back(std::move(*row));
        if (const auto end = reducer_->intervalEndMs())
            intervalTimer_.start(static_cast<int>(
                std::clamp<std::int64_t>(*end - QDateTime::currentMSecsSinceEpoch(), 0, 24 * 3600 * 1000)));
    } else {
        pending_.push_back(std::move(sweep));
    }
    if (!pending_.empty() && BatchBytes(pending_) >= kMaxBatchBytes)
        return commit();
    if (pending_.empty() || commitTimer_.isActive())
        return;
    // A row that finds the last commit long past goes at once; the rows that follow it within
    // commitMs wait for one commit together.
    const qint64 wait = options_.commitMs - sinceCommit_.elapsed();
    if (wait <= 0)
        commit();
    else
        commitTimer_.start(static_cast<int>(wait));
}

void RecordingWorker::describeAnalyzer(const QString &info)
{
    options_.description.analyzerInfo = info;
    if (stopped_ || !db_.isValid())
        return;
    QSqlQuery update(db_);
    update.prepare(
        QStringLiteral("UPDATE recording SET value = ? WHERE key = 'analyzer_info' AND value = ''"));
    update.addBindValue(info);
    if (!update.exec())
        fail(path_, update.lastError().text());
}

void RecordingWorker::closeDueInterval()
{
    if (reducer_ && !stopped_) {
        if (std::optional<SweepRecord> row = reducer_->due(QDateTime::currentMSecsSinceEpoch())) {
            pending_.push_back(std::move(*row));
            commit();
        }
    }
}

void RecordingWorker::commit()
{
    commitTimer_.stop();
    if (stopped_ || pending_.empty())
        return;
    // The next file of a split recording is made with its first rows, so none is left empty.
    if (!db_.isValid()) {
        const QString next = NumberedRecordingPath(options_.target.path, ++fileNumber_);
        QString error;
        if (!openFile(next, &error))
            return fail(next, error);
    }
    if (!db_.transaction())
        return fail(path_, db_.lastError().text());
    QSqlQuery insert(db_);
    if (!insert.prepare(RecordingSchema::insertSweepStatement(RecordingBackend::Sqlite))) {
        const QString error = insert.lastError().text();
        db_.rollback();
        return fail(path_, error);
    }
    for (const SweepRecord &row : pending_) {
        RecordingSchema::bindSweep(insert, row);
        if (!insert.exec()) {
            const QString error = insert.lastError().text();
            insert.finish();
            db_.rollback();
            return fail(path_, error);
        }
    }
    insert.finish();
    if (!db_.commit()) {
        const QString error = db_.lastError().text();
        db_.rollback();
        return fail(path_, error);
    }
    status_.sweeps += static_cast<int>(pending_.size());
    pending_.clear();
    sinceCommit_.restart();
    if (uplink_)
        uplink_->trySend();
    if (!uplink_ && options_.maxFileBytes > 0 && fileBytes() > options_.maxFileBytes) {
        closeFile();
        // Closing folds the journal into the file: its size is final now.
        earlierFilesBytes_ += QFileInfo(path_).size();
    }
    reportStatus();
}

std::int64_t RecordingWorker::fileBytes() const
{
    if (!db_.isValid())
        return 0;
    return QFileInfo(path_).size() + QFileInfo(path_ + QStringLiteral("-wal")).size();
}

void RecordingWorker::reportStatus(bool now)
{
    // A status strip needs no more than two reports a second; the last one is never held back.
    const qint64 wait = kStatusIntervalMs - sinceStatus_.elapsed();
    if (!now && wait > 0) {
        if (!statusTimer_.isActive())
            statusTimer_.start(static_cast<int>(wait));
        return;
    }
    statusTimer_.stop();
    sinceStatus_.restart();
    status_.file = path_;
    if (uplink_) {
        status_.bytes = uplink_->bytesSent();
        status_.waiting = uplink_->waiting();
        status_.serverReachable = uplink_->reachable();
    } else {
        status_.bytes = earlierFilesBytes_ + fileBytes();
    }
    emit statusChanged(status_);
}

void RecordingWorker::fail(const QString &path, const QString &error)
{
    if (stopped_)
        return;
    stopped_ = true;
    pending_.clear();
    commitTimer_.stop();
    intervalTimer_.stop();
    uplink_.reset();
    closeFile();
    emit failed(
        QStringLiteral("Recording stopped: cannot write %1: %2").arg(path, WriteFailureReason(path, error)));
}

void RecordingWorker::finish()
{
    if (reducer_ && !stopped_) {
        if (std::optional<SweepRecord> row = reducer_->flush())
            pending_.push_back(std::move(*row));
    }
    commit();
    intervalTimer_.stop();
    // What the server can take now leaves the spool; the rest goes at the next recording.
    if (uplink_)
        uplink_->drain(kDrainMs);
    reportStatus(true);
    uplink_.reset();
    closeFile();
    stopped_ = true;
}

} // namespace QV
