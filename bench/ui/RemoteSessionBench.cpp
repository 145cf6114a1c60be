// Remote control of the real program (Program with a remote server on a free port) against
// rodedu-sim at full speed: the time from ":INIT" to the answer of "*OPC?" for a 300-point sweep
// beside the same sweep started by "Single" (Session::SingleSweep_Click to sweepEnded), in
// alternating blocks; then "*IDN?", "*RST", a 300-point ":READ:TRACe?" and a 100,000-point ":TRACe?"
// as REAL,32 and ASCII (an answer whose text is built, and repeats that reuse it). The client runs on a
// thread of its own with blocking reads while the window's thread serves it.

#include "../remote/ScpiBenchClient.h"
#include "ProgramRun.h"

#include <QApplication>
#include <QThread>

#include <chrono>
#include <functional>

namespace {

constexpr int kTimeoutMs = 60'000;
constexpr int kBlocks = 10;
constexpr int kPerBlock = 20;

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Client : QV::bench::ScpiBenchClient {
    Client() : ScpiBenchClient(kTimeoutMs) {}
    // Median milliseconds of n round trips of query; -1 when an answer did not come.
    double median(const QByteArray &query, int n)
    {
        std::vector<double> ms;
        for (int k = 0; k < n; ++k) {
            const auto t0 = Clock::now();
            if (ask(query).isEmpty())
                return -1.0;
            ms.push_back(msSince(t0));
        }
        return QV::bench::percentile(ms, 0.5);
    }
};

// Runs job on a thread of its own while this thread's event loop serves the program.
void onClientThread(const std::function<void()> &job)
{
    std::unique_ptr<QThread> thread(QThread::create(job));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
}

} // namespace

int main(int argc, char **argv)
{
    const QV::bench::BenchEnvironment environment;
    QApplication app(argc, argv);

    QV::bench::ProgramRun run({QStringLiteral("--points-per-second"), QStringLiteral("0")},
                              QStringLiteral("0"));
    if (!run.connected())
        return 1;
    const quint16 port = run.program().remotePort();
    if (port == 0) {
        std::fprintf(stderr, "the program serves no remote port\n");
        return 1;
    }
    QV::Session &session = run.session();

    // The client thread owns its socket; it is made and ended there.
    std::unique_ptr<Client> client;
    bool failed = false;
    onClientThread([&] {
        client = std::make_unique<Client>();
        failed = !client->open(port) || client->ask(":SWE:POIN 300;*OPC?").isEmpty();
    });
    if (failed) {
        std::fprintf(stderr, "the remote client could not connect or set 300 points\n");
        return 1;
    }

    std::vector<double> single;
    std::vector<double> remote;
    for (int block = 0; block <= kBlocks; ++block) {
        // Block 0 warms both paths up and is left out.
        const bool kept = block > 0;
        for (int k = 0; k < kPerBlock; ++k) {
            QEventLoop loop;
            Clock::time_point t0;
            double ms = -1.0;
            const auto c = QObject::connect(&session, &QV::Session::sweepEnded, &loop, [&] {
                ms = msSince(t0);
                loop.quit();
            });
            QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
            t0 = Clock::now();
            session.SingleSweep_Click();
            loop.exec();
            QObject::disconnect(c);
            if (ms < 0.0) {
                std::fprintf(stderr, "a Single sweep did not end\n");
                return 1;
            }
            if (kept)
                single.push_back(ms);
        }
        onClientThread([&] {
            for (int k = 0; k < kPerBlock && !failed; ++k) {
                const auto t0 = Clock::now();
                failed = client->ask(":INIT;*OPC?").trimmed() != "1";
                if (kept)
                    remote.push_back(msSince(t0));
            }
        });
        if (failed) {
            std::fprintf(stderr, "\":INIT;*OPC?\" was not answered with 1\n");
            return 1;
        }
    }

    double idn = -1.0, real32 = -1.0, ascii = -1.0, asciiFirst = -1.0, rst = -1.0, read300 = -1.0;
    qsizetype real32Bytes = 0, asciiBytes = 0;
    onClientThread([&] {
        idn = client->median("*IDN?", 200);
        rst = client->median("*RST;*OPC?", 50);
        client->ask(":SWE:POIN 300;*OPC?");
        read300 = client->median(":READ:TRAC?", 50);
        if (client->ask(":SWE:POIN 100000;:INIT;*OPC?").trimmed() != "1")
            return;
        // An ASCII answer built and sent: the text is made once per sweep and format, so a
        // binary answer in between makes the next ASCII one build it again.
        std::vector<double> first;
        for (int k = 0; k < 20; ++k) {
            if (client->ask(":FORM REAL,32;:TRAC?").isEmpty())
                return;
            const auto t0 = Clock::now();
            if (client->ask(":FORM ASC;:TRAC?").isEmpty())
                return;
            first.push_back(msSince(t0));
        }
        asciiFirst = QV::bench::percentile(first, 0.5);
        client->ask(":FORM REAL,32;*OPC?");
        real32Bytes = client->ask(":TRAC?").size();
        real32 = client->median(":TRAC?", 20);
        client->ask(":FORM ASC;*OPC?");
        asciiBytes = client->ask(":TRAC?").size();
        ascii = client->median(":TRAC?", 10);
        client.reset();
    });

    const double singleMedian = QV::bench::percentile(single, 0.5);
    const double remoteMedian = QV::bench::percentile(remote, 0.5);
    std::printf("300-point sweep at full speed, %zu of each, alternating blocks of %d\n", single.size(),
                kPerBlock);
    std::printf("Single to sweepEnded, median: %.3f ms\n", singleMedian);
    std::printf(":INIT to the answer of *OPC?, median: %.3f ms\n", remoteMedian);
    std::printf("remote over Single: %.3f ms (target <= 1)\n", remoteMedian - singleMedian);
    std::printf("*IDN? round trip, median: %.3f ms (target <= 0.3)\n", idn);
    std::printf(":TRACe? 100,000 points REAL,32, median: %.3f ms (%lld bytes, target <= 10)\n", real32,
                static_cast<long long>(real32Bytes));
    std::printf(":TRACe? 100,000 points ASCII, median: %.3f ms (%lld bytes, target <= 3)\n", ascii,
                static_cast<long long>(asciiBytes));
    std::printf(":TRACe? 100,000 points ASCII, text built, median: %.3f ms (target <= 3)\n", asciiFirst);
    std::printf("*RST round trip, median: %.3f ms\n", rst);
    std::printf(":READ:TRACe? 300 points, median: %.3f ms\n", read300);
    std::printf("messages: %d\n", run.messages());
    return 0;
}
