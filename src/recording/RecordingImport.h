#pragma once

#include "recording/SweepRecord.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

class QSqlQuery;

namespace QV {

// Adds sweeps made elsewhere to a recording (a file, made when missing, or a postgresql:// URL), a
// transaction per batch, on the calling thread.
class RecordingImport {
public:
    RecordingImport();
    ~RecordingImport();
    RecordingImport(const RecordingImport &) = delete;
    RecordingImport &operator=(const RecordingImport &) = delete;

    bool open(const QString &location, const QString &source, QString &why);
    // The station written into every row: the URL's station=NAME, else the host name.
    QString station() const { return station_; }
    bool add(SweepRecord record, QString &why);
    bool finish(QString &why);

private:
    bool commitBatch(QString &why);

    QString connection_;
    QSqlDatabase db_;
    std::unique_ptr<QSqlQuery> insert_;
    QString station_;
    int pending_ = 0;
};

} // namespace QV
