#pragma once

#include "recording/SweepRecord.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace QV {

// Which sweeps a pass reads: start times in [fromMs, toMs), one station or every one, perhaps only
// those that failed a limit test.
struct RecordingFilter {
    std::optional<std::int64_t> fromMs;
    std::optional<std::int64_t> toMs;
    QString station;              // empty: every station
    bool limitFailedOnly = false; // only the sweeps that failed a limit test
};

// One frequency grid found in a recording and how many sweeps use it.
struct RecordingGrid {
    std::int64_t startHz = 0;
    std::int64_t stopHz = 0;
    int points = 0;
    std::int64_t sweeps = 0;
};

struct RecordingSummary {
    std::int64_t sweeps = 0;
    std::int64_t limitFailed = 0;
    std::int64_t firstMs = 0;
    std::int64_t lastMs = 0;
    std::vector<RecordingGrid> grids;
    QStringList stations;
    std::int64_t sizeBytes = 0;
};

// Reads a recording (an SQLite file or a postgresql:// URL) in time order, a row at a time, so memory
// does not grow with its length; every lookup by time goes through the start-time index.
class RecordingReader {
public:
    RecordingReader();
    ~RecordingReader();
    RecordingReader(const RecordingReader &) = delete;
    RecordingReader &operator=(const RecordingReader &) = delete;

    // False with errorString() set when the location is no readable recording of a known version.
    bool open(const QString &location);
    void close();
    bool isOpen() const { return open_; }
    QString errorString() const { return error_; }
    QString location() const { return location_; }
    // The recording's own description (program_version, analyzer_info, ...), empty when missing.
    QString property(const QString &key) const;

    std::optional<RecordingSummary> summary(const RecordingFilter &filter = {});
    std::int64_t count(const RecordingFilter &filter = {});

    // Starts a pass over the filtered sweeps, oldest first; next() gives them one by one and false at
    // the end or on a failure (errorString() then says so).
    bool begin(const RecordingFilter &filter = {});
    bool next(SweepRecord &record);
    bool failed() const { return failed_; }

    // The first sweep starting at or after ms, else the last one before it.
    std::optional<SweepRecord> seek(std::int64_t ms, const QString &station = {});
    // The neighbours of a sweep in time order (ties in start time go by arrival).
    std::optional<SweepRecord> after(const SweepRecord &record, const QString &station = {});
    std::optional<SweepRecord> before(const SweepRecord &record, const QString &station = {});
    // Up to `count` sweeps up to and including `record`, oldest first.
    std::vector<SweepRecord> upTo(const SweepRecord &record, int count, const QString &station = {});

private:
    std::optional<SweepRecord> single(const QString &where, const QString &order, const QVariantList &values,
                                      const QString &station);
    bool fail(const QString &why);

    QString connection_;
    QString location_;
    QString localFile_;
    QSqlDatabase db_;
    std::unique_ptr<QSqlQuery> pass_;
    QString error_;
    bool open_ = false;
    bool failed_ = false;
    bool postgres_ = false;
};

} // namespace QV
