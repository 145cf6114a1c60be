// Export throughput, heatmap time and seek time on generated recordings in /tmp. The 1 GB recording
// is made once and kept (RODEDU_BENCH_REC_MB sets another size); the rows are made of 1,000-point
// sweeps, 10 a second, a noise floor with a few carriers.
#include "device/DeviceLink.h"
#include "recording/RecordingReader.h"
#include "recording/RecordingSchema.h"
#include "recording/RecordingTarget.h"
#include "session/RecordingPlayer.h"
#include "session/Session.h"
#include "tools/RecCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

namespace {

constexpr int points = 1000;
// Start of the first sweep in milliseconds. Sweep s starts at t0 + 100 * s, and the seek
// benchmarks draw their times from the same range.
constexpr std::int64_t t0 = 1'766'297'692'000;

// Makes `sweeps` rows unless the file is already there from an earlier run with the same count.
QString Recording(const QString &name, std::int64_t sweeps)
{
    // The count is part of the name and is compared with the rows found, so a file left half
    // written is made again. A change to what the rows contain is not noticed: delete the old
    // files after one.
    const QString path =
        QDir::temp().filePath(QStringLiteral("rodedu-bench-%1-%2.sqlite").arg(name).arg(sweeps));
    {
        // The block closes the reader before the file is removed and written anew.
        QV::RecordingReader reader;
        if (reader.open(path) && reader.count() == sweeps)
            return path;
    }
    QFile::remove(path);
    // A write-ahead log left by the old database must not lie beside the new one, where SQLite
    // would look for it.
    QFile::remove(path + QStringLiteral("-wal"));
    std::fprintf(stderr, "recording_bench: writing %lld sweeps to %s\n", static_cast<long long>(sweeps),
                 qPrintable(path));
    {
        // The query and the database handle have to be gone before removeDatabase below, hence the
        // block.
        QV::RecordingTarget target;
        target.path = path;
        QString error;
        auto db = QV::OpenRecordingDatabase(target, QStringLiteral("bench-writer"), &error);
        if (!db || !QV::RecordingSchema::prepareForWriting(*db, QV::RecordingBackend::Sqlite, {}, &error))
            std::abort();
        QSqlQuery insert(*db);
        insert.prepare(QV::RecordingSchema::insertSweepStatement(QV::RecordingBackend::Sqlite));
        std::mt19937 random(7);
        std::normal_distribution<float> noise(-100.0f, 3.0f);
        QV::SweepRecord r;
        r.station = QStringLiteral("bench");
        r.startHz = 88'000'000;
        r.stopHz = 108'000'000;
        r.points = points;
        r.rbw = r.attenuation = r.averaging = QStringLiteral("auto");
        r.levels.resize(points);
        db->transaction();
        for (std::int64_t s = 0; s < sweeps; ++s) {
            // Points 0, 97, ... 970 are the carriers, 11 in a sweep. Their level rises by 0.1 dB a
            // sweep from -40 to -35.1 and starts over every 50 sweeps; the other points are noise.
            for (int i = 0; i < points; ++i)
                r.levels[static_cast<std::size_t>(i)] =
                    (i % 97 == 0) ? -40.0f + 0.1f * (s % 50) : noise(random);
            r.startMs = t0 + s * 100;
            r.endMs = r.startMs + 90;
            QV::RecordingSchema::bindSweep(insert, r);
            insert.exec();
            // Commits in groups of 20,000 rows: a transaction for every row would be slow, and a
            // single one would span the whole file. Of 36,000 rows, the last 16,000 are committed
            // after the loop.
            if (s % 20'000 == 19'999) {
                db->commit();
                db->transaction();
            }
        }
        db->commit();
        db->close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-writer"));
    return path;
}

// The default of 1024 gives 1,024,000,000 / 4,060 = 252,216 sweeps. The export and both seek
// benchmarks use this count and the same name, so they share one file.
std::int64_t LargeSweeps()
{
    const qint64 mb = qEnvironmentVariableIsSet("RODEDU_BENCH_REC_MB")
                          ? qEnvironmentVariableIntValue("RODEDU_BENCH_REC_MB")
                          : 1024;
    // Each row holds its levels and about 60 bytes besides.
    return mb * 1'000'000 / (points * 4 + 60);
}

// Times whole exports from a reader opened beforehand. The rate is that of the text written, not
// of the recording read.
void BM_Export(benchmark::State &state)
{
    const QString rec = Recording(QStringLiteral("large"), LargeSweeps());
    const QString out = QDir::temp().filePath(QStringLiteral("rodedu-bench-export.csv"));
    QV::RecordingReader reader;
    if (!reader.open(rec)) {
        state.SkipWithError("no recording");
        return;
    }
    QV::ToolOptions options;
    options.input = rec;
    options.output = out;
    options.format = state.range(0) == 0 ? QStringLiteral("rtl_power") : QStringLiteral("csv");
    qint64 bytes = 0;
    for (auto _ : state) {
        QString why;
        if (QV::RunExport(reader, options, why) != QV::ExitOk) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        // Summed over the iterations, because the counter divides the total by the whole measured
        // time.
        bytes += QFileInfo(out).size();
    }
    state.counters["output_MB_per_s"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
    state.counters["recording_MB"] = static_cast<double>(QFileInfo(rec).size()) / 1e6;
    QFile::remove(out);
}
// Argument 0 is rtl_power; any other value would export csv.
BENCHMARK(BM_Export)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Its recording has a fixed length and a name of its own, so RODEDU_BENCH_REC_MB does not affect
// it.
void BM_HeatmapHour(benchmark::State &state)
{
    // One hour of 1,000-point sweeps at 10 a second.
    const QString rec = Recording(QStringLiteral("hour"), 36'000);
    const QString out = QDir::temp().filePath(QStringLiteral("rodedu-bench-heatmap.png"));
    QV::RecordingReader reader;
    if (!reader.open(rec)) {
        state.SkipWithError("no recording");
        return;
    }
    QV::ToolOptions options;
    options.input = rec;
    options.output = out;
    for (auto _ : state) {
        QString why;
        if (QV::RunHeatmap(reader, options, why) != QV::ExitOk) {
            state.SkipWithError(qPrintable(why));
            return;
        }
    }
    QFile::remove(out);
}
BENCHMARK(BM_HeatmapHour)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Seek(benchmark::State &state)
{
    const std::int64_t sweeps = LargeSweeps();
    const QString rec = Recording(QStringLiteral("large"), sweeps);
    QV::RecordingReader reader;
    if (!reader.open(rec)) {
        state.SkipWithError("no recording");
        return;
    }
    // The fixed seed gives the same sequence of times in each run, so results can be compared.
    std::mt19937_64 random(3);
    // Both bounds are included, so a time can fall into the 10 ms between two sweeps or just after
    // the last one. The seek has to return a sweep there too, or the benchmark stops with an
    // error.
    std::uniform_int_distribution<std::int64_t> when(t0, t0 + sweeps * 100);
    for (auto _ : state) {
        const auto r = reader.seek(when(random));
        benchmark::DoNotOptimize(r);
        if (!r || r->points != points) {
            state.SkipWithError("seek found nothing");
            return;
        }
    }
}
BENCHMARK(BM_Seek)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

// A seek in the window's replay: the sweep sought and the waterfall rows before it (500 at 1,000
// points) through the session, as the slider does it; the chart's paint is not in it.
void BM_ReplaySeek(benchmark::State &state)
{
    const std::int64_t sweeps = LargeSweeps();
    const QString rec = Recording(QStringLiteral("large"), sweeps);
    QV::Session session(std::make_unique<QV::DeviceLink>());
    // A path in the temporary folder, so the session is not pointed at the port of a real
    // analyzer.
    session.device().setPortName(QDir::temp().filePath(QStringLiteral("rodedu-bench-no-port")));
    session.startUp(QString());
    // The player works on the session, so it is declared after it and closed before the session
    // shuts down.
    QV::RecordingPlayer player(session);
    if (!player.open(rec)) {
        state.SkipWithError("no recording");
        return;
    }
    // With 1 and 500 rows in turn, the difference between the two results shows what filling the
    // waterfall adds to a seek.
    player.setHistoryRows(static_cast<int>(state.range(0)));
    std::mt19937_64 random(5);
    std::uniform_int_distribution<std::int64_t> when(t0, t0 + sweeps * 100);
    for (auto _ : state)
        player.seek(when(random));
    player.close();
    session.shutDown();
}
BENCHMARK(BM_ReplaySeek)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the application object, which picks its platform when constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
