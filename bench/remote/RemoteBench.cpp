// Round trips of a real TCP client against the SCPI server, the server on its own thread with its
// own event loop, as the session's thread would run it.
#include "FakeInstrument.h"
#include "ScpiBenchClient.h"
#include "remote/ScpiFormat.h"
#include "remote/ScpiServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kTracePoints = 100'000;
constexpr int kTimeoutMs = 30'000;

class ServerThread {
public:
    // Blocks until the new thread has released the semaphore, which happens after m_port is
    // written, so port() needs no lock. A failed listen leaves m_port at 0, and the client's
    // connection attempt then reports the failure.
    ServerThread()
    {
        QSemaphore ready;
        m_thread.reset(QThread::create([this, &ready] {
            // The instrument and server are made in the thread whose event loop serves them. The
            // server holds a reference to the instrument, so the instrument is declared first and
            // destroyed last.
            QV::FakeInstrument fake;
            fake.setPoints(kTracePoints);
            fake.completeSweepNow();
            QV::ScpiServer server(fake);
            QString error;
            if (server.listen(QHostAddress::LocalHost, 0, &error))
                m_port = server.serverPort();
            ready.release();
            QEventLoop loop;
            loop.exec();
        }));
        m_thread->start();
        ready.acquire();
    }
    ~ServerThread()
    {
        // quit() ends the local QEventLoop too, so the lambda returns and destroys the server on
        // its own thread before wait() comes back.
        m_thread->quit();
        m_thread->wait();
    }
    quint16 port() const { return m_port; }

private:
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
};

ServerThread &server()
{
    // Started by the first client that asks for the port, then shared by the later round-trip
    // benchmarks.
    static ServerThread s;
    return s;
}

struct Client : QV::bench::ScpiBenchClient {
    Client() : ScpiBenchClient(kTimeoutMs) {}
    bool open() { return ScpiBenchClient::open(server().port()); }
};

void roundTrips(benchmark::State &state, const QByteArray &setup, const QByteArray &query)
{
    Client c;
    if (!c.open()) {
        state.SkipWithError("cannot connect");
        return;
    }
    // Waiting for the *OPC? answer keeps the format change out of the timing and its reply out of
    // the first measured answer.
    if (!setup.isEmpty())
        c.ask(setup + ";*OPC?");
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray a = c.ask(query);
        if (a.isEmpty()) {
            state.SkipWithError("no answer");
            return;
        }
        bytes += a.size();
    }
    state.SetBytesProcessed(bytes);
}

void BM_IdnRoundTrip(benchmark::State &state)
{
    roundTrips(state, {}, "*IDN?");
}
void BM_Trace100kReal32(benchmark::State &state)
{
    roundTrips(state, ":FORM REAL,32", ":TRAC?");
}
void BM_Trace100kAscii(benchmark::State &state)
{
    roundTrips(state, ":FORM ASC", ":TRAC?");
}

// Building the ASCII answer of a 100,000-point trace, as the server does once per sweep: levels
// as the analyzer's readings give them (raw / 32 - 128 over a noisy floor), or as averaging
// leaves them.
void BM_FormatAscii100k(benchmark::State &state)
{
    std::vector<double> levels(kTracePoints);
    std::uint32_t noise = 12345;
    for (int i = 0; i < kTracePoints; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives every run the same
        // levels.
        noise = noise * 1664525u + 1013904223u;
        // The raw value runs from 400 to 559, so readings lie between -115.5 and -110.53125 in
        // steps of 1/32.
        const double reading = (400 + (noise >> 24) % 160) / 32.0 - 128.0;
        // Argument 1 divides by 1, 2 and 3 in turn, giving fractions that don't end: -115.46875 /
        // 3 is -38.48958...
        levels[static_cast<std::size_t>(i)] = state.range(0) == 0 ? reading : reading / (1 + i % 3);
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray text = QV::FormatValues(levels, 3, QV::ScpiFormat::Ascii, false);
        benchmark::DoNotOptimize(text.constData());
        bytes += text.size();
    }
    state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_FormatAscii100k)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_IdnRoundTrip)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Trace100kReal32)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Trace100kAscii)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before any benchmark runs, since the sockets and event loops rely on it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
