#pragma once

#include "../PathFromTest.h"
#include "recording/RecordingSchema.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <atomic>

namespace QV::test {

// The headless program recording from one analyzer, with a configuration folder of its own.
class HeadlessRecorder {
public:
    HeadlessRecorder(const QString &configFolder, const QString &port, const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
        process_.setProcessEnvironment(env);
        process_.start(QString::fromStdString(pathFromTest(RODEDU_APP_PATH)),
                       QStringList{QStringLiteral("--headless"), QStringLiteral("--port"), port} + arguments);
    }
    ~HeadlessRecorder()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10'000);
        }
    }

    QProcess &process() { return process_; }
    // Waits for the end of the run (the program's own --duration); the exit code, -1 when it did not end.
    int waitForExit(int ms = 60'000)
    {
        if (!process_.waitForFinished(ms) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        return process_.exitCode();
    }
    // Everything the program wrote on stderr so far.
    QString errors()
    {
        errors_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return errors_;
    }

private:
    QProcess process_;
    QString errors_;
};

// A connection of its own to one recording file.
class RecordingFileReader {
public:
    explicit RecordingFileReader(const QString &path) : name_(QStringLiteral("file-reader-%1").arg(++count()))
    {
        RecordingTarget target;
        target.path = path;
        if (auto db = OpenRecordingDatabase(target, name_, &error_))
            db_ = *db;
    }
    ~RecordingFileReader()
    {
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    bool readable()
    {
        return db_.isValid() && RecordingSchema::prepareForReading(db_, RecordingBackend::Sqlite, &error_);
    }
    QVariant scalar(const QString &statement)
    {
        QSqlQuery q(db_);
        return q.exec(statement) && q.next() ? q.value(0) : QVariant();
    }
    std::vector<SweepRecord> rows()
    {
        std::vector<SweepRecord> out;
        QSqlQuery q(db_);
        q.exec(QStringLiteral("SELECT %1 FROM sweeps ORDER BY id").arg(RecordingSchema::sweepColumns()));
        while (q.next())
            out.push_back(RecordingSchema::readSweep(q));
        return out;
    }
    QSqlDatabase &db() { return db_; }

private:
    static int &count()
    {
        static int n = 0;
        return n;
    }
    QString name_;
    QString error_;
    QSqlDatabase db_;
};

// Sweep ends the virtual analyzer logged ("<ns> sweep-end" lines).
inline int SweepEndsLogged(const QString &logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return -1;
    int ends = 0;
    while (!log.atEnd()) {
        if (log.readLine().trimmed().endsWith("sweep-end"))
            ++ends;
    }
    return ends;
}

} // namespace QV::test
