/*
 * Runs the command line tool and RecordingReader against a live PostgreSQL server. The fixture
 * learns the server's URL from a state file, drops the tables of an earlier test and writes a
 * small survey CSV; without a server the tests are skipped. One test imports that survey under two
 * stations and reads it back through each command and through a reader in this process. The other
 * asks for a server that does not answer.
 */
#include "RecToolRun.h"
#include "recording/RecordingReader.h"
#include "recording/RecordingTarget.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace QV {
namespace {

// The same survey recorded by two stations into the server the ctest fixture started.
class PostgresTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        QFile state(qEnvironmentVariable("RODEDU_PG_STATE"));
        // Without a readable state file there is nothing to connect to, which is a reason to skip,
        // not to fail.
        if (!state.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "no PostgreSQL server: run through ctest, whose fixture starts one";
        std::map<QString, QString> values;
        for (const QByteArray &line : state.readAll().split('\n')) {
            // Only the first '=' splits the line, so a value may contain more of them. Lines
            // without a key are passed over.
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                values[QString::fromUtf8(line.left(eq))] = QString::fromUtf8(line.mid(eq + 1));
        }
        // The state file can also say why there is no server; the reason goes into the skip
        // message.
        if (values.count(QStringLiteral("missing")))
            GTEST_SKIP() << "no PostgreSQL server: " << values[QStringLiteral("missing")].toStdString();
        url_ = values[QStringLiteral("url")];
        {
            // The handle has to be gone before removeDatabase below, as Qt wants no open use of a
            // connection it removes.
            QString error;
            const auto target = ParseRecordingTarget(url_, &error);
            ASSERT_TRUE(target) << error.toStdString();
            auto db = OpenRecordingDatabase(*target, QStringLiteral("pg-tool-reset"), &error);
            ASSERT_TRUE(db) << error.toStdString();
            // The server outlives a single test, so old rows would spoil the sweep counts.
            QSqlQuery(*db).exec(QStringLiteral("DROP TABLE IF EXISTS sweeps, recording"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pg-tool-reset"));

        survey_ = dir_.filePath(QStringLiteral("survey.csv"));
        QFile f(survey_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three sweeps of two hops each, the second hop first as hackrf_sweep may write them.
        for (int s = 0; s < 3; ++s) {
            const QByteArray stamp = "2025-12-21, 06:14:5" + QByteArray::number(s) + ", ";
            // The last level is -40, -41 or -42 and tells the three sweeps apart.
            f.write(stamp + "200, 300, 50, 1, -3.5, -" + QByteArray::number(40 + s) + "\n");
            f.write(stamp + "100, 200, 50, 1, -1.25, -2\n");
        }
    }

    QString station(const char *name) const
    {
        // Adds the first query parameter, so url_ must not carry a query of its own.
        return url_ + QStringLiteral("?station=") + QString::fromLatin1(name);
    }

    QTemporaryDir dir_;
    QString url_;
    QString survey_;
};

TEST_F(PostgresTool, EveryCommandReadsTheServerByStationOrAll)
{
    for (const char *name : {"north", "south"}) {
        // Six CSV lines become three sweeps, as the two hops of one time stamp are joined. Two
        // stations make six sweeps.
        const ToolRun r = RecTool({QStringLiteral("import"), survey_, QStringLiteral("-o"), station(name)});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
    }
    ToolRun r = RecTool({QStringLiteral("info"), url_});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("6 sweeps\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("stations: north, south")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("range: 100 - 300 Hz, 4 points, 6 sweeps")));

    r = RecTool({QStringLiteral("export"), url_, QStringLiteral("--station"), QStringLiteral("south")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // The hops are put in frequency order although the file has the upper one first.
    EXPECT_EQ(lines[0], QStringLiteral("2025-12-21, 06:14:50, 100, 300, 50, 1, -1.25, -2, -3.5, -40"));
    EXPECT_EQ(lines[2], QStringLiteral("2025-12-21, 06:14:52, 100, 300, 50, 1, -1.25, -2, -3.5, -42"));

    const QString png = dir_.filePath(QStringLiteral("h.png"));
    r = RecTool({QStringLiteral("heatmap"), url_, QStringLiteral("-o"), png});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(png));

    // Seeks and steps on the server go by time, then by arrival.
    RecordingReader reader;
    ASSERT_TRUE(reader.open(url_)) << reader.errorString().toStdString();
    // This is 06:14:51 UTC, the second sweep, whose last level is -41. The step back must stay
    // with the same station and find -40.
    const auto at = reader.seek(1'766'297'691'000, QStringLiteral("north"));
    ASSERT_TRUE(at);
    EXPECT_EQ(at->station, QStringLiteral("north"));
    EXPECT_EQ(at->levels.back(), -41.0f);
    const auto back = reader.before(*at, QStringLiteral("north"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->levels.back(), -40.0f);
}

TEST_F(PostgresTool, AServerThatCannotBeReachedIsABadInput)
{
    // Nothing is expected to listen on port 1, so the connection is refused quickly.
    const ToolRun r =
        RecTool({QStringLiteral("info"), QStringLiteral("postgresql://rodedu@127.0.0.1:1/survey")});
    // An unreachable server counts as bad input, 1, and not as a wrong command line, 2.
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
}

} // namespace
} // namespace QV

int main(int argc, char **argv)
{
    // Qt needs the application object to find its SQL driver plugins, so it comes before the
    // tests.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
