#include "../integration/Simulator.h"
#include "HeadlessRecorder.h"

#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace QV {
namespace {

using test::HeadlessRecorder;
using test::Simulator;
using test::SweepEndsLogged;

constexpr int kDeadlineMs = 60'000;

// The server the ctest fixture started (pg_server.sh), and its switches.
class PostgresServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QFile file(qEnvironmentVariable("RODEDU_PG_STATE"));
        if (!file.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "no PostgreSQL server: run through ctest, whose fixture starts one";
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                state_[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
        }
        if (state_.count(QStringLiteral("missing")))
            GTEST_SKIP() << "no PostgreSQL server: " << state_[QStringLiteral("missing")].toStdString();
        url_ = state_[QStringLiteral("url")];
        QString error;
        const auto target = ParseRecordingTarget(url_, &error);
        ASSERT_TRUE(target) << error.toStdString();
        auto db = OpenRecordingDatabase(*target, QStringLiteral("pg-check"), &error);
        ASSERT_TRUE(db) << error.toStdString();
        db_ = *db;
        QSqlQuery(db_).exec(QStringLiteral("DROP TABLE IF EXISTS sweeps, recording"));
    }
    void TearDown() override
    {
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("pg-check"));
    }
    void server(const char *action)
    {
        ASSERT_EQ(QProcess::execute(QString::fromStdString(test::pathFromTest(RODEDU_PG_SCRIPT)),
                                    {QString::fromLatin1(action), qEnvironmentVariable("RODEDU_PG_STATE")}),
                  0)
            << action;
    }
    // Sweep start times on the server, by station, in the order the rows arrived.
    std::map<QString, std::vector<qint64>> startsByStation()
    {
        std::map<QString, std::vector<qint64>> starts;
        QSqlQuery q(db_);
        // Before the first station has made the tables there is nothing to read.
        q.exec(QStringLiteral("SELECT station, start_ms, points, length(levels) FROM sweeps ORDER BY id"));
        while (q.next()) {
            EXPECT_EQ(q.value(3).toInt(), 4 * q.value(2).toInt());
            starts[q.value(0).toString()].push_back(q.value(1).toLongLong());
        }
        return starts;
    }

    struct Station {
        QString name;
        QString log;
        std::unique_ptr<Simulator> sim;
        std::unique_ptr<HeadlessRecorder> app;
    };
    std::vector<Station> startStations(int count, const QString &duration)
    {
        std::vector<Station> stations;
        for (int i = 0; i < count; ++i) {
            Station s;
            s.name = QStringLiteral("station%1").arg(i);
            s.log = dir_.filePath(s.name + QStringLiteral(".log"));
            s.sim = std::make_unique<Simulator>(QStringList{QStringLiteral("--log"), s.log});
            s.app = std::make_unique<HeadlessRecorder>(
                dir_.filePath(s.name), s.sim->path(),
                QStringList{QStringLiteral("--record"), url_ + QStringLiteral("?station=") + s.name,
                            QStringLiteral("--duration"), duration});
            stations.push_back(std::move(s));
        }
        return stations;
    }
    // Every sweep end each analyzer sent is on the server once, in the order of the sweeps.
    void expectEverySweepOnce(std::vector<Station> &stations)
    {
        for (Station &s : stations) {
            SCOPED_TRACE(s.name.toStdString());
            EXPECT_EQ(s.app->waitForExit(kDeadlineMs), 0) << s.app->errors().toStdString();
        }
        std::map<QString, std::vector<qint64>> starts = startsByStation();
        for (Station &s : stations) {
            SCOPED_TRACE(s.name.toStdString());
            const std::vector<qint64> &mine = starts[s.name];
            EXPECT_GT(mine.size(), 2U);
            EXPECT_EQ(static_cast<int>(mine.size()), SweepEndsLogged(s.log));
            EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
        }
    }

    QTemporaryDir dir_;
    std::map<QString, QString> state_;
    QString url_;
    QSqlDatabase db_;
};

TEST_F(PostgresServer, FourStationsRecordIntoOneDatabase)
{
    std::vector<Station> stations = startStations(4, QStringLiteral("5"));
    expectEverySweepOnce(stations);
    EXPECT_EQ(RecordingSchema::storedVersion(db_, RecordingBackend::Postgres), RecordingSchema::kVersion);
}

TEST_F(PostgresServer, AServerAwayForTenSecondsLosesAndDoublesNothing)
{
    std::vector<Station> stations = startStations(2, QStringLiteral("22"));
    // Rows of both stations on the server first, so the gap falls in the middle of the run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return startsByStation().size() == stations.size(); }, kDeadlineMs));
    db_.close();
    server("pause");
    for (Station &s : stations) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return s.app->errors().contains(QLatin1String("server unreachable")) ||
                       s.app->process().state() != QProcess::Running;
            },
            kDeadlineMs));
    }
    // The outage itself: the recorders keep sweeping into their spools meanwhile.
    QTest::qWait(10'000);
    server("resume");
    ASSERT_TRUE(db_.open());
    expectEverySweepOnce(stations);
}

} // namespace
} // namespace QV
