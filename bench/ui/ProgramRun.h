#pragma once

// The real program, built as main() builds it, connected to a rodedu-sim of its own: shared by the
// wall-clock window benches.

#include "../../tests/integration/Simulator.h"

#include "app/Program.h"
#include "session/Session.h"
#include "ui/window/Form1.h"
#include "ui/window/MessagePresenter.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace QV::bench {

// One numeric field ("VmRSS:", "voluntary_ctxt_switches:") of a /proc status file.
inline double statusField(const QString &path, const char *key)
{
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    // /proc files report a size of 0, so they are read whole rather than line by line to an end.
    const QByteArray prefix(key);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).simplified().split(' ').value(0).toDouble();
    }
    return 0.0;
}

// A "VmRSS:" style line of /proc/self/status in MB.
inline double statusMb(const char *key)
{
    return statusField(QStringLiteral("/proc/self/status"), key) / 1024.0;
}

// The main thread's status file; the main thread's id is the process id.
inline QString mainThreadStatus()
{
    return QStringLiteral("/proc/self/task/%1/status").arg(getpid());
}

// utime + stime of every thread of the process, in seconds, from /proc/self/stat.
inline double processCpuSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray text = stat.readAll();
    // The command name may hold spaces; the fields are counted from after its closing parenthesis.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Each thread of the process by name: its time on a core (ns, from schedstat) and its voluntary
// context switches, the times it slept and was woken.
struct ThreadTimes {
    QString name;
    double cpuNs = 0;
    double wakeups = 0;
};

inline std::map<QString, ThreadTimes> threadTimes()
{
    std::map<QString, ThreadTimes> threads; // by thread id
    for (const QString &tid :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = QStringLiteral("/proc/self/task/") + tid;
        QFile comm(dir + QStringLiteral("/comm"));
        QFile schedstat(dir + QStringLiteral("/schedstat"));
        if (!comm.open(QIODevice::ReadOnly) || !schedstat.open(QIODevice::ReadOnly))
            continue;
        ThreadTimes t;
        t.name = QString::fromUtf8(comm.readAll()).trimmed();
        t.cpuNs = schedstat.readAll().split(' ').value(0).toDouble();
        t.wakeups = statusField(dir + QStringLiteral("/status"), "voluntary_ctxt_switches:");
        threads[tid] = t;
    }
    return threads;
}

// One line per thread that took at least 0.01 % of a core between the two readings.
inline void printThreadShares(const std::map<QString, ThreadTimes> &before,
                              const std::map<QString, ThreadTimes> &after, double seconds)
{
    for (const auto &[tid, t] : after) {
        const auto was = before.find(tid);
        const double cpuNs = t.cpuNs - (was != before.end() ? was->second.cpuNs : 0.0);
        const double wakeups = t.wakeups - (was != before.end() ? was->second.wakeups : 0.0);
        const double share = 100.0 * cpuNs / 1e9 / seconds;
        if (share >= 0.01)
            std::printf("thread %s: %.2f %% of one core, %.1f wake-ups per second\n", qPrintable(t.name),
                        share, wakeups / seconds);
    }
}

inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// "--name N" from the command line, fallback when absent; -1 when given but not a positive number.
inline int intArgument(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype i = args.indexOf(name);
    if (i < 0)
        return fallback;
    bool ok = false;
    const int value = args.value(i + 1).toInt(&ok);
    return ok && value > 0 ? value : -1;
}

// Runs the event loop for ms. QTest::qWait is no use for the figures: it sleeps 10 ms between
// passes, which both wakes the thread 100 times a second and holds events back.
inline void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window's platform is the caller's (xcb under xvfb-run), offscreen when none was set.
inline void defaultToOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// What every window bench sets up before its QApplication: offscreen unless a platform was asked
// for, and a configuration folder of its own, so the user's settings are neither read nor written.
class BenchEnvironment {
public:
    BenchEnvironment()
    {
        defaultToOffscreen();
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

private:
    QTemporaryDir config_;
};

class ProgramRun {
public:
    // simArguments go to rodedu-sim; remote is ProgramOptions::remote ("0" serves on a free port).
    explicit ProgramRun(const QStringList &simArguments, const QString &remote = {}) : sim_(simArguments)
    {
        if (sim_.path().isEmpty()) {
            std::fprintf(stderr, "rodedu-sim did not start\n");
            return;
        }
        ProgramOptions options;
        options.portName = sim_.path();
        options.remote = remote;
        program_ = std::make_unique<Program>(options);
        Form1 &form = *program_->window();
        form.messages().setSink([this](const UserMessage &m) {
            // The first start's missing last-settings file is expected; anything else is reported.
            if (m.caption != QStringLiteral("Error in reading configuration")) {
                ++messages_;
                std::fprintf(stderr, "message: %s: %s\n", qPrintable(m.caption), qPrintable(m.text));
            }
        });
        form.setPortDialog([](Form1 &) {});
        form.setExitHandler([](int) {});
        program_->start();
        form.show();
    }
    ~ProgramRun()
    {
        if (program_ && program_->session().running()) {
            program_->session().ContinousSweep_Click();
            // Lets the sweep in flight end with its "resume" before the window goes.
            (void)QTest::qWaitFor([this] { return !program_->session().sweeping(); }, 30'000);
        }
    }
    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    // A port given on the command line opens with the first sweep: one "Single" connects the
    // window. False (with the reason on stderr) when the simulator or the connection failed.
    bool connected(int timeoutMs = 30'000)
    {
        if (!program_)
            return false;
        const int before = session().sweepsCompleted();
        session().SingleSweep_Click();
        if (!QTest::qWaitFor([&] { return session().sweepsCompleted() > before && !session().sweeping(); },
                             timeoutMs) ||
            !session().portOpen()) {
            std::fprintf(stderr, "the window did not connect to rodedu-sim\n");
            return false;
        }
        return true;
    }

    Program &program() { return *program_; }
    Form1 &form() { return *program_->window(); }
    Session &session() { return program_->session(); }
    int messages() const { return messages_; }

    void showWaterfall(bool on)
    {
        form().menuAction(QStringLiteral("waterfallToolStripMenuItem"))->setChecked(on);
    }

    // Starts a run and waits out its first sweep (and the rebuild to a new point count).
    bool startRun(int firstSweepTimeoutMs = 60'000)
    {
        const int before = session().sweepsCompleted();
        session().ContinousSweep_Click();
        if (!QTest::qWaitFor([&] { return session().sweepsCompleted() > before; }, firstSweepTimeoutMs)) {
            std::fprintf(stderr, "no sweep ended within %d s\n", firstSweepTimeoutMs / 1000);
            return false;
        }
        return true;
    }

private:
    test::Simulator sim_;
    std::unique_ptr<Program> program_;
    int messages_ = 0;
};

} // namespace QV::bench
