/*
 * Runs a session against the simulated analyzer to pin down how levels pass through the chain of
 * offset, correction table and unit. The stored trace keeps what the analyzer reported and the
 * chain is applied on reading, so shown levels, markers, remote replies and limit tests must
 * agree, while saved trace and settings files must not move with it. The carrier tests share one
 * scene: simulator first, then a session on its port, then a range of 50 to 150 MHz and the chain.
 * Other tests cover a refused table and the whole-dB shifts of the level fields.
 */
#include "SessionHarness.h"

#include "recording/RecordingReader.h"
#include "remote/SessionInstrument.h"
#include "session/SessionRecorder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <cmath>
#include <functional>

namespace {

using namespace QV;
using namespace QV::sessiontest;

using AmplitudeLimits = SessionHarness;

// Gives a marker text instead of empty bytes when the file cannot be opened, so a missing file
// does not pass for an empty one and a failed comparison shows the reason.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Returns void because ASSERT_TRUE leaves its function with a plain return; a failure ends only
// this helper and the caller goes on. The QFile closes as it goes out of scope, so the bytes are
// written out before the session reads the file.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Finds the point nearest to a frequency by a linear scan; on a tie the lower index stays. An
// empty trace gives 0, which is then no valid index, so the callers sweep first.
std::size_t IndexAt(const Session &s, double mhz)
{
    const auto &points = s.trace().Measurement.points;
    std::size_t best = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (std::fabs(points[i].x - mhz) < std::fabs(points[best].x - mhz))
            best = i;
    }
    return best;
}

// Two equal points make a level line over 50 to 150 MHz, the same range that start() sets. The
// limit is in dBm, so it is compared with levels after offset and table.
LimitLine Flat(double dBm)
{
    LimitLine line;
    line.name = QStringLiteral("flat");
    line.unit = LevelUnit::dBm;
    line.points = {{50, dBm}, {150, dBm}};
    return line;
}

// The bench scene: a -40 dB carrier at 100 MHz, offset +10 dB, a table of +5 dB at 50 MHz and +15 dB
// at 150 MHz.
class CarrierScene : public AmplitudeLimits {
protected:
    // The carrier scene is a flag of rodedu-sim's, which the in-process stand-in does not take.
    bool overPty() const override { return true; }
    RecordedSession &start()
    {
        startSim({QStringLiteral("--scene"), QStringLiteral("carrier")});
        RecordedSession &r = newSession();
        Session &s = r.session;
        s.startUp(QString(), analyzerPort());
        // These are EXPECT and not ASSERT because ASSERT cannot be used in a function that returns
        // a value. Span and center of 100 MHz together give 50 to 150 MHz, the ends of the table
        // and of the limit line.
        EXPECT_TRUE(s.SetSpan(100'000'000));
        EXPECT_TRUE(s.SetCenter(100'000'000));
        return r;
    }
    // At 100 MHz, halfway between the table's points, the correction is 10 dB; with the offset of
    // 10 dB the carrier's -40 is shown as -20 dBm.
    void applyChain(Session &s)
    {
        const QString table = tempPath(QStringLiteral("antenna.csv"));
        WriteFile(table, "MHz,dB\n50,5\n150,15\n");
        ASSERT_TRUE(s.loadCorrectionTable(table));
        s.setReferenceOffset(10);
        s.setLevelUnit(LevelUnit::dBm);
    }
};

TEST_F(CarrierScene, ReadsThroughTheChainInTracesMarkersAndRemote)
{
    RecordedSession &r = start();
    Session &s = r.session;
    applyChain(s);
    SessionInstrument remote(s);
    ASSERT_TRUE(singleSweep(r));
    const std::size_t at = IndexAt(s, 100);
    // The expected levels hold only at exactly 100 MHz, since the table's correction rises by 0.1
    // dB per MHz.
    ASSERT_NEAR(s.trace().Measurement.points[at].x, 100, 1e-6);
    EXPECT_NEAR(s.trace().Measurement.points[at].y, -40, 0.05) << "the trace keeps the analyzer's level";
    struct Case {
        LevelUnit unit;
        double shown;
    };
    // The unit changes without a new sweep, so each round reads the same stored trace anew. In
    // dBuV the carrier is -20 + 106.99 = 86.99; plain dB leaves the -20 as it is.
    for (const Case &c :
         {Case{LevelUnit::dBm, -20}, Case{LevelUnit::dBuV, 86.99}, Case{LevelUnit::dB, -20}}) {
        s.setLevelUnit(c.unit);
        EXPECT_NEAR(s.shownLevels(false)[at], c.shown, 0.05);
        const std::vector<MarkerRow> rows = s.markerRows();
        ASSERT_FALSE(rows.empty());
        EXPECT_NEAR(rows.front().mhz, 100, 1e-6);
        EXPECT_NEAR(rows.front().level, c.shown, 0.05);
        ASSERT_EQ(remote.liveLevels().size(), static_cast<qsizetype>(s.trace().size()));
        EXPECT_NEAR(remote.liveLevels()[static_cast<qsizetype>(at)], c.shown, 0.05);
        ASSERT_FALSE(remote.markers().isEmpty());
        EXPECT_NEAR(remote.markers().front().dB, c.shown, 0.05);
    }
    EXPECT_TRUE(s.annotation().contains(QStringLiteral("Offset +10.0 dB, tables: antenna.csv")))
        << s.annotation().toStdString();
}

// A remote client reads every point as the window shows it, over a span and in zero span (where
// each point is read at the center frequency), with a table, an offset and a unit in the chain.
TEST_F(CarrierScene, RemoteLevelsAreTheShownLevelsAtEveryPoint)
{
    RecordedSession &r = start();
    Session &s = r.session;
    applyChain(s);
    s.setLevelUnit(LevelUnit::dBuV);
    SessionInstrument remote(s);
    for (const std::int64_t span : {std::int64_t{100'000'000}, std::int64_t{0}}) {
        SCOPED_TRACE(span);
        ASSERT_TRUE(s.SetSpan(span));
        ASSERT_TRUE(singleSweep(r));
        const QList<double> levels = remote.liveLevels();
        const std::vector<TracePoint> &points = s.trace().Measurement.points;
        ASSERT_EQ(levels.size(), static_cast<qsizetype>(points.size()));
        // Both sides start from the same stored level, so the tolerance only has to cover
        // floating-point rounding and not the simulator's noise.
        for (std::size_t i = 0; i < points.size(); ++i)
            ASSERT_NEAR(levels[static_cast<qsizetype>(i)], s.shownLevel(points[i].x, points[i].y), 1e-9)
                << "point " << i;
    }
}

TEST_F(CarrierScene, LimitFailsAndPassesWithEvidenceOnlyForFailingSweeps)
{
    RecordedSession &r = start();
    Session &s = r.session;
    applyChain(s);
    SessionInstrument remote(s);
    const QString evidence = tempPath(QStringLiteral("evidence"));
    s.setEvidenceFolder(evidence);
    s.setLimitFailAction(LimitFailAction::KeepEvidence);
    // The session takes the evidence picture from this callback; no window is needed, and a small
    // filled image is enough for the chart.png checked below.
    s.setEvidencePicture([] {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::white);
        return picture;
    });
    struct Case {
        double limit;
        bool fails;
        const char *text;
        int folders; // evidence folders after the sweep
    };
    // The margin is limit minus shown level: -25 - (-20) = -5 fails and -15 - (-20) = +5 passes.
    // The folder counts add up over the rows, so the passing sweep in the middle must leave the
    // count at 1.
    const Case cases[] = {
        {-25, true, "FAIL -5.0 dB at 100.00 MHz", 1},
        {-15, false, "PASS +5.0 dB at 100.00 MHz", 1},
        {-25, true, "FAIL -5.0 dB at 100.00 MHz", 2},
    };
    for (const Case &c : cases) {
        s.setLimitLines({Flat(c.limit)});
        ASSERT_TRUE(singleSweep(r));
        ASSERT_EQ(s.limits().results().size(), 1u);
        const LimitResult &result = s.limits().results().front();
        EXPECT_EQ(result.failed(), c.fails) << c.limit;
        EXPECT_NEAR(result.worstMarginDb, c.fails ? -5 : 5, 0.05) << c.limit;
        EXPECT_NEAR(result.worstMhz, 100, 1e-6);
        EXPECT_EQ(result.text(s.limits().lines().front()), QString::fromLatin1(c.text));
        EXPECT_EQ(remote.limitResult(1).failed(), c.fails) << "the remote FAIL? reads the window's result";
        EXPECT_EQ(QDir(evidence).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), c.folders) << c.limit;
        const std::vector<MarkerRow> rows = s.markerRows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back().name, QStringLiteral("L1"));
        EXPECT_NEAR(rows.back().mhz, 100, 1e-6);
    }
    const QStringList folders = QDir(evidence).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(folders.isEmpty());
    // Either folder would do here, since both come from a sweep that failed the -25 dBm limit.
    const QDir first(QDir(evidence).filePath(folders.front()));
    for (const char *file : {"chart.png", "trace.csv", "limit-1.csv", "result.txt"})
        EXPECT_TRUE(first.exists(QString::fromLatin1(file))) << file;
    const QByteArray report = ReadAll(first.filePath(QStringLiteral("result.txt")));
    EXPECT_TRUE(report.contains("Limit 1 (flat): FAIL -5.0 dB at 100.00 MHz")) << report.constData();
    EXPECT_TRUE(report.contains("\"offset\":10")) << report.constData();
    EXPECT_EQ(ReadAll(first.filePath(QStringLiteral("limit-1.csv"))),
              QByteArray("MHz,dBm\n50,-25\n150,-25\n"));
    // The limit lines were replaced before each sweep, so this also shows that setting new lines
    // does not restart the counts.
    EXPECT_EQ(s.limitCountText(), QStringLiteral("Sweeps 3, failed 2"));
}

TEST_F(CarrierScene, StopRunOnAFailure)
{
    RecordedSession &r = start();
    Session &s = r.session;
    applyChain(s);
    s.setLimitLines({Flat(-25)});
    s.setLimitFailAction(LimitFailAction::StopRun);
    QSignalSpy tested(&s, &Session::limitsTested);
    s.ContinousSweep_Click();
    ASSERT_TRUE(s.running());
    // Nothing presses STOP here: the run can become idle only because the failed limit ends it.
    ASSERT_TRUE(waitIdle(r));
    EXPECT_FALSE(s.running());
    ASSERT_GE(tested.count(), 1);
    EXPECT_TRUE(tested.front().front().toBool());
    // The limit lies 5 dB under the shown carrier, so each sweep that was counted must also have
    // failed. The number of sweeps itself is left open.
    EXPECT_EQ(s.limits().failedSweeps(), s.limits().sweeps());
}

// Both pairs of files are written from the one sweep made at the start. A second sweep would bring
// other readings and the byte-for-byte comparison would no longer test the chain.
TEST_F(CarrierScene, TraceAndSettingsFilesKeepTheAnalyzersLevelsWhateverTheChain)
{
    RecordedSession &r = start();
    Session &s = r.session;
    ASSERT_TRUE(singleSweep(r));
    const QString plainTrace = tempPath(QStringLiteral("plain.csv"));
    const QString plainSettings = tempPath(QStringLiteral("plain.cfg"));
    ASSERT_TRUE(s.saveTrace(plainTrace, false));
    ASSERT_TRUE(s.WriteConfiguration(plainSettings));
    applyChain(s);
    s.setLevelUnit(LevelUnit::dBuV);
    s.setLimitLines({Flat(-25)});
    const QString chainTrace = tempPath(QStringLiteral("chain.csv"));
    const QString chainSettings = tempPath(QStringLiteral("chain.cfg"));
    ASSERT_TRUE(s.saveTrace(chainTrace, false));
    ASSERT_TRUE(s.WriteConfiguration(chainSettings));
    EXPECT_EQ(ReadAll(chainTrace), ReadAll(plainTrace));
    EXPECT_EQ(ReadAll(chainSettings), ReadAll(plainSettings));
}

TEST_F(CarrierScene, ARecordingFlagsFailingSweepsAndKeepsTheChainBesideTheAnalyzersLevels)
{
    RecordedSession &r = start();
    Session &s = r.session;
    applyChain(s);
    RecordingOptions options;
    options.target.path = tempPath(QStringLiteral("limits.sqlite"));
    QString error;
    ASSERT_TRUE(s.recorder().start(options, &error)) << error.toStdString();
    // The limit changes while the recording goes on, so a flag has to belong to its own sweep:
    // with the carrier shown at -20, these limits fail, pass and fail.
    for (const double limit : {-25.0, -15.0, -25.0}) {
        s.setLimitLines({Flat(limit)});
        ASSERT_TRUE(singleSweep(r));
    }
    s.recorder().stop();
    RecordingReader reader;
    ASSERT_TRUE(reader.open(options.target.path)) << reader.errorString().toStdString();
    const auto summary = reader.summary();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->sweeps, 3);
    EXPECT_EQ(summary->limitFailed, 2);
    ASSERT_TRUE(reader.begin());
    SweepRecord row;
    std::vector<bool> flags;
    while (reader.next(row)) {
        flags.push_back(row.limitFailed);
        EXPECT_EQ(AmplitudeChain::fromText(row.chain), s.chain());
        // The index comes from the session's current trace and fits the recorded rows because the
        // range and point count stayed the same. The row holds -40 and not the shown -20; the
        // chain is stored beside it as text.
        EXPECT_NEAR(row.levels[IndexAt(s, 100)], -40, 0.05);
    }
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true}));
}

TEST_F(AmplitudeLimits, ABadCorrectionTableIsRefusedByLineAndChangesNothing)
{
    RecordedSession &r = newSession();
    Session &s = r.session;
    const QString table = tempPath(QStringLiteral("bad.csv"));
    WriteFile(table, "MHz,dB\n50,5\n150;15\n");
    EXPECT_FALSE(s.loadCorrectionTable(table));
    EXPECT_TRUE(s.chain().tables().empty());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages.front().text,
              QStringLiteral("The correction table bad.csv was refused. Line 3: expected \"MHz,value\""));
    EXPECT_FALSE(s.loadCorrectionTable(tempPath(QStringLiteral("absent.csv"))));
    EXPECT_EQ(r.messages.back().text, QStringLiteral("Cannot read the correction table absent.csv"));
}

// The level fields are shown levels: a unit or offset change moves them and the axis with the levels
// (whole dB), a table does not; the settings file keeps the analyzer's levels through it all, and a
// file read back lands where the chain puts it.
TEST_F(AmplitudeLimits, UnitAndOffsetMoveTheLevelFieldsAndTheAxisWhileTheSettingsFileStaysPut)
{
    startSim();
    RecordedSession &r = newSession();
    Session &s = r.session;
    s.startUp(QString(), analyzerPort());
    ASSERT_TRUE(singleSweep(r));
    ASSERT_TRUE(s.setLevelRange(-10, -90));
    const QString plain = tempPath(QStringLiteral("plain.cfg"));
    ASSERT_TRUE(s.WriteConfiguration(plain));
    const QString table = tempPath(QStringLiteral("antenna.csv"));
    WriteFile(table, "MHz,dB\n50,5\n150,15\n");
    struct Case {
        const char *step;
        std::function<void(Session &)> change;
        int top;
        int bottom;
    };
    // The steps build on each other, so their order matters. From -10 and -90, dBuV adds 106.99,
    // rounded to 107, giving 97 and 17; the offset then gives 107 and 27, and going back to dBm
    // takes the 107 off again. An offset of 10.4 still counts as 10 whole dB, while -0.6 counts as
    // -1 and gives -11 and -91.
    const Case cases[] = {
        {"dBuV", [](Session &x) { x.setLevelUnit(LevelUnit::dBuV); }, 97, 17},
        {"offset +10", [](Session &x) { x.setReferenceOffset(10); }, 107, 27},
        {"a table", [&](Session &x) { ASSERT_TRUE(x.loadCorrectionTable(table)); }, 107, 27},
        {"dBm", [](Session &x) { x.setLevelUnit(LevelUnit::dBm); }, 0, -80},
        {"offset +10.4", [](Session &x) { x.setReferenceOffset(10.4); }, 0, -80},
        {"offset -0.6", [](Session &x) { x.setReferenceOffset(-0.6); }, -11, -91},
        {"dB, no offset",
         [](Session &x) {
             x.setLevelUnit(LevelUnit::dB);
             x.setReferenceOffset(0);
         },
         -10, -90},
    };
    for (const Case &c : cases) {
        c.change(s);
        EXPECT_EQ(s.state().maxLevel, c.top) << c.step;
        EXPECT_EQ(s.state().minLevel, c.bottom) << c.step;
        EXPECT_EQ(s.state().maxLevelBox, QString::number(c.top)) << c.step;
        EXPECT_EQ(s.view().yMaximum, c.top) << c.step << ": the axis moves at once";
        EXPECT_EQ(s.view().yMinimum, c.bottom) << c.step;
        const QString written = tempPath(QStringLiteral("chain.cfg"));
        ASSERT_TRUE(s.WriteConfiguration(written));
        EXPECT_EQ(ReadAll(written), ReadAll(plain)) << c.step;
    }
    s.setLevelUnit(LevelUnit::dBuV);
    // Moves the top away from its expected value first, so that the check below can pass only if
    // the file was really read back.
    s.setText(&SessionState::maxLevelBox, QStringLiteral("0"));
    s.ReadConfiguration(plain);
    EXPECT_EQ(s.state().maxLevel, -10 + 107) << "read back in the shown unit";
    EXPECT_EQ(s.state().minLevel, -90 + 107);
}

} // namespace
