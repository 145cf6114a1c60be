// What recording costs a run against rodedu-sim: the sweep rate and the program's share of a core
// with and without recording, in alternating halves of --seconds N (default 60), at --points N
// (default 100,000) at full speed, or with --paced at the simulator's own pace (2,000 readings/s).
// With --postgres URL: --stations N (default 4) sessions of --points N (default 10,000) at full
// speed, each recording into the server for --seconds; rows per second that reached the server.

#include "../ui/ProgramRun.h"

#include "device/DeviceLink.h"
#include "recording/RecordingSchema.h"
#include "session/SessionRecorder.h"
#include "ui/controls/ComboBox.h"

#include <QApplication>
#include <QSqlQuery>

#include <memory>

namespace {

using QV::bench::processCpuSeconds;
using QV::bench::runEventLoop;

// Totals over all stretches of one kind, with or without recording. Rates are taken from these
// sums, so a longer stretch weighs more than a shorter one.
struct Phase {
    double seconds = 0;
    double cpu = 0;
    int sweeps = 0;
};

// Keeps the event loop going for about ms milliseconds and adds what the run did in that time to
// the phase. It adds differences of running counters, so the same Phase can be passed again for a
// later stretch.
void Measure(QV::Session &session, int ms, Phase &phase)
{
    const int sweeps0 = session.sweepsCompleted();
    const double cpu0 = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    runEventLoop(ms);
    // The measured time, not ms, since the event loop can return later than asked.
    phase.seconds += static_cast<double>(clock.nsecsElapsed()) / 1e9;
    phase.cpu += processCpuSeconds() - cpu0;
    // Only completed sweeps count: one under way at a boundary belongs wholly to the stretch in
    // which it ends.
    phase.sweeps += session.sweepsCompleted() - sweeps0;
}

// Measures one uninterrupted run, switching only the recorder on and off. Returns 1 if the program
// does not connect, the run does not start or a recording cannot be opened.
int Overhead(int seconds, int points, bool paced)
{
    // Declared before the run, so the folder with the recordings is removed only after the program
    // that writes them is gone.
    const QTemporaryDir dir;
    QStringList sim;
    if (!paced)
        sim << QStringLiteral("--points-per-second") << QStringLiteral("0");
    QV::bench::ProgramRun run(sim);
    if (!run.connected())
        return 1;
    run.form().control<QV::ComboBox>(QStringLiteral("mPointsBox"))->setText(QString::number(points));
    if (!run.startRun())
        return 1;
    QV::SessionRecorder &recorder = run.session().recorder();
    Phase off;
    Phase on;
    // Alternating quarters, so a machine that gets busier during the run weighs on both sides.
    const int quarterMs = std::max(1, seconds * 250);
    // The order is off, on, off, on. With 60 seconds each stretch is 60 * 250 = 15,000 ms; with 0
    // it is still 1 ms.
    for (int round = 0; round < 2; ++round) {
        Measure(run.session(), quarterMs, off);
        QV::RecordingOptions options;
        options.target.path = dir.filePath(QStringLiteral("bench-%1.sqlite").arg(round));
        QString error;
        if (!recorder.start(options, &error)) {
            std::fprintf(stderr, "cannot record: %s\n", qPrintable(error));
            return 1;
        }
        Measure(run.session(), quarterMs, on);
        // Starting and stopping the recorder lie outside both measurements, so opening and closing
        // the file does not show in either phase.
        recorder.stop();
    }
    const double rateOff = off.sweeps / off.seconds;
    const double rateOn = on.sweeps / on.seconds;
    // Percent of one core: 3 s of processor time in 30 s is 10 %. Busy threads on several cores
    // can take it above 100.
    const double cpuOff = 100.0 * off.cpu / off.seconds;
    const double cpuOn = 100.0 * on.cpu / on.seconds;
    std::printf("recording overhead, %d points %s, %d s in alternating quarters (%s)\n",
                run.form().session().trace().size(), paced ? "at the simulator's pace" : "at full speed",
                seconds, qPrintable(QGuiApplication::platformName()));
    // The ratio is printed as 0 when no sweep was completed without recording, which avoids
    // dividing by zero.
    std::printf("sweep rate: %.2f per second without recording, %.2f with (%.1f %%, target >= 95)\n", rateOff,
                rateOn, rateOff > 0 ? 100.0 * rateOn / rateOff : 0.0);
    std::printf(
        "cpu share: %.2f %% of one core without recording, %.2f %% with: %+.2f points (target <= %.1f)\n",
        cpuOff, cpuOn, cpuOn - cpuOff, paced ? 0.5 : 3.0);
    std::printf("messages: %d\n", run.messages());
    // The targets are only printed; missing them does not change the exit code.
    return 0;
}

// One headless session on its own simulator, recording into the server as one station.
struct Station {
    // Members are destroyed in reverse order, so the session and its link go before the simulator
    // they talk to. Keep sim first.
    std::unique_ptr<QV::test::Simulator> sim;
    std::unique_ptr<QV::Session> session;
};

// Brings up all stations, starts recording and sweeping on each, waits for rows on the server,
// then compares row and sweep counts across the measured time. Returns 2 for an unsuitable URL, 1
// if a station or the server does not get going.
int Postgres(const QString &url, int stations, int points, int seconds)
{
    QString error;
    const auto target = QV::ParseRecordingTarget(url, &error);
    if (!target || target->backend != QV::RecordingBackend::Postgres) {
        std::fprintf(stderr, "--postgres needs a postgresql:// URL\n");
        return 2;
    }
    // One spool folder shared by all stations. It is declared before them, so it still exists
    // while their sessions are destroyed.
    const QTemporaryDir spools;
    std::vector<Station> all;
    for (int i = 0; i < stations; ++i) {
        Station s;
        s.sim = std::make_unique<QV::test::Simulator>(
            QStringList{QStringLiteral("--points-per-second"), QStringLiteral("0")});
        s.session = std::make_unique<QV::Session>(std::make_unique<QV::DeviceLink>());
        s.session->startUp(QString(), s.sim->path(), true);
        all.push_back(std::move(s));
    }
    // The wait runs the event loop, which the connections need to make progress. The 30 s are for
    // all stations together.
    if (!QTest::qWaitFor(
            [&] {
                return std::all_of(all.begin(), all.end(),
                                   [](const Station &s) { return s.session->portOpen(); });
            },
            30'000)) {
        std::fprintf(stderr, "the sessions did not connect to rodedu-sim\n");
        return 1;
    }
    for (int i = 0; i < stations; ++i) {
        QV::Session &session = *all[static_cast<std::size_t>(i)].session;
        session.setChoice(&QV::SessionState::mPointsBox, QString::number(points));
        session.recorder().setSpoolFolder(spools.path());
        QV::RecordingOptions options;
        options.target = *target;
        // Stations are bench0, bench1 and so on. The counting query below selects by this prefix,
        // so the two must change together.
        options.target.station = QStringLiteral("bench%1").arg(i);
        if (!session.recorder().start(options, &error)) {
            std::fprintf(stderr, "cannot record: %s\n", qPrintable(error));
            return 1;
        }
        session.ContinousSweep_Click();
    }
    // Counts the rows of all bench stations over a connection of its own, opened for each call.
    // Gives -1 if the database cannot be opened or queried, which the wait below treats like an
    // empty table and tries again.
    const auto serverRows = [&] {
        qint64 rows = -1;
        {
            // The inner block ends the query and the database handle before removeDatabase, as Qt
            // requires that nothing still uses a connection when it is removed.
            auto db = QV::OpenRecordingDatabase(*target, QStringLiteral("bench-count"), &error);
            QSqlQuery q(db ? *db : QSqlDatabase());
            if (db && q.exec(QStringLiteral("SELECT count(*) FROM sweeps WHERE station LIKE 'bench%'")) &&
                q.next())
                rows = q.value(0).toLongLong();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-count"));
        return rows;
    };
    // From the first rows on, so the start-up is not part of the figure.
    if (!QTest::qWaitFor([&] { return serverRows() > 0; }, 60'000)) {
        std::fprintf(stderr, "no rows reached the server\n");
        return 1;
    }
    // The table can hold rows of earlier runs under the same station names, so only the increase
    // from here counts.
    const qint64 rows0 = serverRows();
    const auto sweepsMade = [&] {
        int sweeps = 0;
        for (const Station &s : all)
            sweeps += s.session->sweepsCompleted();
        return sweeps;
    };
    const int sweeps0 = sweepsMade();
    QElapsedTimer clock;
    clock.start();
    // The sessions live on this thread, so their sweeps go on only while its event loop runs.
    runEventLoop(seconds * 1000);
    const qint64 rows = serverRows() - rows0;
    const int sweeps = sweepsMade() - sweeps0;
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // The click that started the sweeping also ends it. The recorders are stopped only after the
    // sessions have stopped sweeping, or after 30 s.
    for (Station &s : all)
        s.session->ContinousSweep_Click();
    (void)QTest::qWaitFor(
        [&] {
            return std::none_of(all.begin(), all.end(),
                                [](const Station &s) { return s.session->sweeping(); });
        },
        30'000);
    for (Station &s : all)
        s.session->recorder().stop();
    std::printf("postgresql: %d stations of %d points at full speed, %d s\n", stations, points, seconds);
    // Each level counts as 4 bytes: 10 rows a second of 10,000 points are 0.4 MB/s.
    std::printf("rows sustained: %.1f per second on the server (%.2f MB/s of levels)\n", rows / elapsed,
                rows * points * 4.0 / elapsed / 1e6);
    std::printf("sweeps made: %.1f per second by the %d stations\n", sweeps / elapsed, stations);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QV::bench::BenchEnvironment environment;
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    // The index is -1 without the option; otherwise the URL is the argument right after it.
    const qsizetype pg = args.indexOf(QStringLiteral("--postgres"));
    const int seconds = QV::bench::intArgument(args, QStringLiteral("--seconds"), 60);
    const int stations = QV::bench::intArgument(args, QStringLiteral("--stations"), 4);
    const bool paced = args.contains(QStringLiteral("--paced"));
    const int points =
        QV::bench::intArgument(args, QStringLiteral("--points"), pg >= 0 ? 10'000 : (paced ? 300 : 100'000));
    // Refuses negative numbers, and --postgres as the last argument, so that args.at(pg + 1) below
    // stays in range.
    if (seconds < 0 || points < 0 || stations < 0 || (pg >= 0 && pg + 1 >= args.size())) {
        std::fprintf(
            stderr,
            "usage: record_overhead_bench [--seconds N] [--points N] [--paced]\n"
            "       record_overhead_bench --postgres URL [--stations N] [--points N] [--seconds N]\n");
        return 2;
    }
    // With --postgres the stations always run at full speed, and --paced has no effect.
    if (pg >= 0)
        return Postgres(args.at(pg + 1), stations, points, seconds);
    return Overhead(seconds, points, paced);
}
