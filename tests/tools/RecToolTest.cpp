/*
 * Runs the rodedu-rec program as a child process on an SQLite recording and checks its exit codes,
 * its text, its CSV files and its picture. The fixture writes forty sweeps whose levels follow a
 * formula in sweep and point number, so a test can work out the numbers it expects. Output files
 * are read back through RecordingReader, ReadData or QImage, which ties the tool to the code that
 * loads such files. Each test has its own temporary folder and recording.
 */
#include "RecToolRun.h"
#include "RecordingFixture.h"
#include "recording/RecordingReader.h"
#include "storage/TraceCsv.h"
#include "sweep/TraceStore.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace QV {
namespace {

// Sweeps of 200 points over 100-300 MHz, one a second: a noise floor at about -95 dB and a carrier at
// point 120 that is at -30 dB in every fourth sweep only.
class ToolTest : public ::testing::Test {
protected:
    // A multiple of four, so exactly a quarter of the sweeps, ten, have the carrier.
    static constexpr int sweeps = 40;
    static constexpr int points = 200;
    // 06:14:52 UTC, in milliseconds; the times in the expected texts count from here.
    static constexpr std::int64_t t0 = 1'766'297'692'000;

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        rec_ = file(QStringLiteral("r.sqlite"));
        std::vector<SweepRecord> rows;
        for (int s = 0; s < sweeps; ++s) {
            rows.push_back(MakeSweep(t0 + s * 1000, 100'000'000, 300'000'000, points, [s](int i) {
                if (i == 120 && s % 4 == 0)
                    return -30.0;
                // The remainder runs from 0 to 10, so the floor lies between -95 and -92.5 in
                // steps of 0.25. Such values are exact both as floats and as short decimals, which
                // lets the tests compare levels for equality.
                return -95.0 + 0.25 * ((i * 7 + s * 3) % 11);
            }));
            // The sweeps with the carrier are also the ones marked as failed: 0, 4, ... 36.
            rows.back().limitFailed = s % 4 == 0;
        }
        ASSERT_TRUE(WriteRecording(rec_, rows));
    }
    QString file(const QString &name) const { return dir_.filePath(name); }

    // Reads a whole recording in the reader's order. An error while reading ends the loop just as
    // the end does, so callers should also compare the number of rows.
    std::vector<SweepRecord> readAll(const QString &path)
    {
        std::vector<SweepRecord> rows;
        RecordingReader reader;
        EXPECT_TRUE(reader.open(path)) << reader.errorString().toStdString();
        EXPECT_TRUE(reader.begin());
        SweepRecord r;
        while (reader.next(r))
            rows.push_back(r);
        return rows;
    }

    QTemporaryDir dir_;
    QString rec_;
};

TEST_F(ToolTest, ExitCodesSayWhoseFaultItIs)
{
    {
        // The inner scope closes the file, so its bytes are on disk before the tool opens it.
        QFile garbage(file(QStringLiteral("garbage.sqlite")));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, '\x5a'));
    }
    {
        QFile survey(file(QStringLiteral("bad.csv")));
        ASSERT_TRUE(survey.open(QIODevice::WriteOnly));
        // The first line is a valid survey line and the second is not: a good start must not make
        // the import succeed.
        survey.write("2025-12-21, 06:14:52, 100, 200, 50, 1, -3\nnot a survey line\n");
    }
    // Code 2 means a wrong command line, 1 an input or output that cannot be used, and 0 success.
    struct Case {
        QStringList arguments;
        int code;
    };
    const QString missing = file(QStringLiteral("missing.sqlite"));
    // Arguments are judged before files: importing bad.csv without -o gives 2, and with -o it
    // gives 1. The stats command wants exactly one statistic, so none and two are both wrong.
    const Case cases[] = {
        {{}, 2},
        {{QStringLiteral("info")}, 2},
        {{QStringLiteral("frobnicate"), rec_}, 2},
        {{QStringLiteral("info"), rec_, QStringLiteral("--no-such-option")}, 2},
        {{QStringLiteral("export"), rec_, QStringLiteral("--from"), QStringLiteral("soon")}, 2},
        {{QStringLiteral("export"), rec_, QStringLiteral("--format"), QStringLiteral("xml")}, 2},
        {{QStringLiteral("stats"), rec_, QStringLiteral("-o"), file(QStringLiteral("t.csv"))}, 2},
        {{QStringLiteral("stats"), rec_, QStringLiteral("--max"), QStringLiteral("--min"),
          QStringLiteral("-o"), file(QStringLiteral("t.csv"))},
         2},
        {{QStringLiteral("occupancy"), rec_}, 2},
        {{QStringLiteral("heatmap"), rec_}, 2},
        {{QStringLiteral("heatmap"), rec_, QStringLiteral("-o"), file(QStringLiteral("h.png")),
          QStringLiteral("--width"), QStringLiteral("10")},
         2},
        {{QStringLiteral("import"), file(QStringLiteral("bad.csv"))}, 2},
        {{QStringLiteral("info"), missing}, 1},
        {{QStringLiteral("info"), file(QStringLiteral("garbage.sqlite"))}, 1},
        {{QStringLiteral("export"), file(QStringLiteral("garbage.sqlite"))}, 1},
        {{QStringLiteral("import"), missing, QStringLiteral("-o"), file(QStringLiteral("i.sqlite"))}, 1},
        {{QStringLiteral("import"), file(QStringLiteral("bad.csv")), QStringLiteral("-o"),
          file(QStringLiteral("i.sqlite"))},
         1},
        {{QStringLiteral("export"), rec_, QStringLiteral("-o"), file(QStringLiteral("no/such/folder.csv"))},
         1},
        {{QStringLiteral("--help")}, 0},
        {{QStringLiteral("info"), rec_}, 0},
        // Options before the command: the picture still gets its fonts.
        {{QStringLiteral("-o"), file(QStringLiteral("first.png")), QStringLiteral("heatmap"), rec_}, 0},
    };
    for (const Case &c : cases) {
        const ToolRun r = RecTool(c.arguments);
        EXPECT_EQ(r.code, c.code) << c.arguments.join(u' ').toStdString() << "\n" << r.err.toStdString();
        if (c.code != 0) {
            EXPECT_FALSE(r.err.trimmed().isEmpty())
                << "a failure must say why: " << c.arguments.join(u' ').toStdString();
        }
    }
    // Both info and import were given this path. SQLite creates a file it is asked to open unless
    // told otherwise, so a mistyped name could leave an empty database behind.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ToolTest, InfoCountsSweepsAndFailedLimits)
{
    const ToolRun r = RecTool({QStringLiteral("info"), rec_});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n');
    // value() gives an empty string when there is no such line, so missing output fails the check
    // instead of crashing the test.
    EXPECT_EQ(lines.value(0), QStringLiteral("40 sweeps"));
    EXPECT_TRUE(r.out.contains(QStringLiteral("first: 2025-12-21T06:14:52.000Z")));
    // The fortieth sweep starts 39 seconds after the first: 06:14:52 + 39 s = 06:15:31.
    EXPECT_TRUE(r.out.contains(QStringLiteral("last: 2025-12-21T06:15:31.000Z")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("limit failed: 10 sweeps")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("range: 100000000 - 300000000 Hz, 200 points, 40 sweeps")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("stations: north")));
    // The range includes its start but not its end: the sweeps at 06:15:00 to 06:15:09 make ten,
    // and the one at 06:15:10 is left out.
    const ToolRun part = RecTool({QStringLiteral("info"), rec_, QStringLiteral("--from"),
                                  QStringLiteral("2025-12-21T06:15:00Z"), QStringLiteral("--to"),
                                  QStringLiteral("2025-12-21T06:15:10Z")});
    EXPECT_TRUE(part.out.startsWith(QStringLiteral("10 sweeps\n"))) << part.out.toStdString();
}

TEST_F(ToolTest, FailuresListTheSweepsThatFailedALimitAndFailedFiltersEveryCommand)
{
    const ToolRun r = RecTool({QStringLiteral("failures"), rec_});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10) << r.out.toStdString();
    EXPECT_EQ(lines.front(),
              QStringLiteral("2025-12-21T06:14:52.000Z north 100000000 - 300000000 Hz, 200 points"));
    // The last failing sweep is number 36, at 06:14:52 + 36 s = 06:15:28.
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("2025-12-21T06:15:28.000Z ")));

    // Sweep 8 starts at exactly 06:15:00 and is included, so 8, 12, ... 36 give eight lines.
    const ToolRun part = RecTool(
        {QStringLiteral("failures"), rec_, QStringLiteral("--from"), QStringLiteral("2025-12-21T06:15:00Z")});
    EXPECT_EQ(part.out.count(u'\n'), 8) << part.out.toStdString();

    const ToolRun info = RecTool({QStringLiteral("info"), rec_, QStringLiteral("--failed")});
    EXPECT_TRUE(info.out.startsWith(QStringLiteral("10 sweeps\n"))) << info.out.toStdString();
    const ToolRun survey = RecTool({QStringLiteral("export"), rec_, QStringLiteral("--failed"),
                                    QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(survey.code, 0) << survey.err.toStdString();
    // One header naming the frequencies, then the ten failing sweeps, each with its carrier.
    const QStringList rows = survey.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(rows.size(), 11) << survey.out.toStdString();
}

TEST_F(ToolTest, ExportedSurveyImportsAgainWithTheSameLevels)
{
    const QString survey = file(QStringLiteral("survey.csv"));
    const QString again = file(QStringLiteral("again.sqlite"));
    // No format is named: the default is the survey form, which import can read back.
    ToolRun r = RecTool({QStringLiteral("export"), rec_, QStringLiteral("-o"), survey});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = RecTool({QStringLiteral("import"), survey, QStringLiteral("-o"), again});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const auto before = readAll(rec_);
    const auto after = readAll(again);
    ASSERT_EQ(after.size(), before.size());
    // Only time, range, point count and levels are compared; station, end time and the limit mark
    // are not part of this check.
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].startMs, before[i].startMs);
        EXPECT_EQ(after[i].startHz, before[i].startHz);
        EXPECT_EQ(after[i].stopHz, before[i].stopHz);
        EXPECT_EQ(after[i].points, before[i].points);
        // Exact equality of floats holds because the levels are multiples of 0.25, which pass
        // through decimal text unchanged.
        EXPECT_EQ(after[i].levels, before[i].levels) << "sweep " << i;
    }
}

TEST_F(ToolTest, ExportKeepsToTheTimeRangeAndCsvNamesTheFrequencies)
{
    const ToolRun r =
        RecTool({QStringLiteral("export"), rec_, QStringLiteral("--format"), QStringLiteral("csv"),
                 QStringLiteral("--from"), QStringLiteral("2025-12-21T06:14:55Z"), QStringLiteral("--to"),
                 QStringLiteral("2025-12-21T06:14:58Z")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4); // the header and three sweeps
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("time, station, 100000000, 101000000, 102000000")));
    // Time, station and 200 frequencies make 202 fields, so 201 commas.
    EXPECT_EQ(lines[0].count(u','), points + 1);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2025-12-21T06:14:55.000Z, north, ")));
    // The sweep at 06:14:58 is the end of the range and stays out.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("2025-12-21T06:14:57.000Z, north, ")));
}

TEST_F(ToolTest, StatsWriteATraceFileThatLoadsAsTheStoredTrace)
{
    struct Case {
        QString option;
        double carrier; // level at point 120
        // Level at point 0, where there is no carrier.
        double floorPoint0;
    };
    // Power mean of -30 once and -95-ish three times is about 6 dB under -30.
    const double floorMean0 = [] {
        // At point 0 the term i * 7 is zero and only s * 3 is left. Powers are averaged, not
        // decibels, so each level is turned into a power first and the mean back into dB.
        double sum = 0;
        for (int s = 0; s < sweeps; ++s)
            sum += std::pow(10.0, (-95.0 + 0.25 * ((s * 3) % 11)) / 10.0);
        return 10 * std::log10(sum / sweeps);
    }();
    // Over forty sweeps the remainder takes each value from 0 to 10, so the floor reaches both -95
    // and -92.5. At point 120 sweep 6 gives (840 + 18) % 11 = 0, hence a minimum of -95. The mean
    // there is -30 + 10 * log10(1/4), about -36.02.
    const Case cases[] = {
        {QStringLiteral("--max"), -30.0, -95.0 + 0.25 * 10},
        {QStringLiteral("--min"), -95.0 + 0.25 * 0, -95.0},
        {QStringLiteral("--mean"), -36.0, floorMean0},
    };
    for (const Case &c : cases) {
        // mid(2) drops the two dashes, giving statmax.csv and so on. The check after the loop
        // opens statmean.csv by that name.
        const QString out = file(QStringLiteral("stat%1.csv").arg(c.option.mid(2)));
        const ToolRun r = RecTool({QStringLiteral("stats"), rec_, c.option, QStringLiteral("-o"), out});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        TraceStore store;
        // The store gets the grid of the recording first; ReadData then loads the file into it and
        // the levels show up in Storage.
        store.SetPoints(points, 100'000'000, 300'000'000, false);
        const StorageResult read = ReadData(out, store, true);
        ASSERT_TRUE(read.ok) << read.description.toStdString();
        EXPECT_NEAR(store.Storage.points[0].y, c.floorPoint0, 0.0011) << c.option.toStdString();
        // The expected mean is rounded to -36, so it needs a wider tolerance than the other two.
        EXPECT_NEAR(store.Storage.points[120].y, c.carrier, c.option == u"--mean" ? 0.1 : 0.0011)
            << c.option.toStdString();
        // 100 MHz + 120 steps of 1 MHz.
        EXPECT_DOUBLE_EQ(store.Measurement.points[120].x, 220.0);
    }
    if (sweeps % 4 == 0) {
        // The exact power mean of the carrier point.
        double sum = 0;
        // The same sum as for point 0, but with the carrier in every fourth sweep and the term 120
        // * 7 in the others.
        for (int s = 0; s < sweeps; ++s)
            sum += std::pow(10.0, (s % 4 == 0 ? -30.0 : -95.0 + 0.25 * ((120 * 7 + s * 3) % 11)) / 10.0);
        TraceStore store;
        store.SetPoints(points, 100'000'000, 300'000'000, false);
        ASSERT_TRUE(ReadData(file(QStringLiteral("statmean.csv")), store, true).ok);
        EXPECT_NEAR(store.Storage.points[120].y, 10 * std::log10(sum / sweeps), 0.0011);
    }
}

TEST_F(ToolTest, OccupancyCountsTheShareOfSweepsAboveTheThreshold)
{
    const QString out = file(QStringLiteral("occ.csv"));
    const ToolRun r =
        RecTool({QStringLiteral("occupancy"), rec_, QStringLiteral("--threshold"), QStringLiteral("-60"),
                 QStringLiteral("--channel"), QStringLiteral("10000000"), QStringLiteral("-o"), out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // 200 MHz in steps of 10 MHz.
    ASSERT_EQ(lines.size(), 21); // header and 20 channels of 10 MHz
    // The header takes index 0, so channel k is at lines[k + 1]. 220 MHz is in channel (220 - 100)
    // / 10 = 12, thus lines[13].
    EXPECT_EQ(lines[0], QStringLiteral("channel start Hz, channel stop Hz, occupancy %, max dB, mean dB"));
    // Point 120 is at 220 MHz: the channel 220-230 MHz, busy in every fourth sweep.
    EXPECT_TRUE(lines[13].startsWith(QStringLiteral("220000000, 230000000, 25.00, -30.00, ")))
        << lines[13].toStdString();
    // The carrier lies exactly on the border of two channels and must count only for the one that
    // starts there.
    EXPECT_TRUE(lines[12].startsWith(QStringLiteral("210000000, 220000000, 0.00, ")))
        << lines[12].toStdString();
}

TEST_F(ToolTest, HeatmapKeepsANarrowCarrierThroughTheScaling)
{
    const QString out = file(QStringLiteral("h.png"));
    // 200 points into far fewer columns: the carrier point shares its column with others.
    const ToolRun r = RecTool({QStringLiteral("heatmap"), rec_, QStringLiteral("-o"), out,
                               QStringLiteral("--width"), QStringLiteral("300")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QImage image;
    ASSERT_TRUE(image.load(out));
    EXPECT_EQ(image.width(), 300);
    // Left and right margins of 150 and 100 pixels leave 50 columns, so four points share each
    // one.
    const int plotWidth = 300 - 150 - 100;
    const int top = 30;
    // One pixel row for each sweep, between 30 pixels above and 50 below: 120 in all.
    EXPECT_EQ(image.height(), top + sweeps + 50);
    // 150 + 120 * 50 / 200 = 180. This column holds points 120 to 123, so an average of the four
    // levels would be near -78 and hide the carrier; the strongest level has to win.
    const int carrierColumn = 150 + 120 * plotWidth / points;
    // Compares grey values, so the test does not depend on the exact colours of the palette.
    const auto brightness = [&](int x, int y) { return qGray(image.pixel(x, y)); };
    // Row 0 has the carrier; row 1 has not.
    EXPECT_GT(brightness(carrierColumn, top), brightness(carrierColumn, top + 1) + 60);
    // Column 155 holds points 20 to 23, plain noise floor in the same sweep.
    EXPECT_GT(brightness(carrierColumn, top), brightness(150 + 5, top) + 60);
}

} // namespace
} // namespace QV
