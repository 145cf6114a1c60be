#pragma once

#include "Simulator.h"
#include "device/DeviceLink.h"
#include "session/Session.h"

#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace QV::sweeptest {

// The same fork/exec launcher as the device tests: QProcess would hide the child from TSan.
using SimProcess = QV::test::Simulator;

// A line of the simulator's --log file: "<ns> rx <line>" or "<ns> sweep-end".
struct SimEvent {
    std::int64_t ns = 0;
    QString kind;
    QString text;
};

inline std::vector<SimEvent> ReadSimLog(const QString &path)
{
    std::vector<SimEvent> events;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return events;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() < 2)
            continue;
        SimEvent e;
        e.ns = parts[0].toLongLong();
        e.kind = parts[1];
        e.text = parts.mid(2).join(QLatin1Char(' '));
        events.push_back(e);
    }
    return events;
}

// The command lines the simulator received, in order.
inline QStringList ReceivedCommands(const QString &logPath)
{
    QStringList lines;
    for (const SimEvent &e : ReadSimLog(logPath)) {
        if (e.kind == QLatin1String("rx"))
            lines << e.text;
    }
    return lines;
}

// Runs a nested event loop until `done` holds, checking it whenever `sender` emits `signal`; false
// when `timeoutMs` passed first.
template <typename Sender, typename Signal>
bool WaitForSignal(const Sender *sender, Signal signal, const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    });
    timeout.start(timeoutMs);
    loop.exec();
    return done();
}

// For what no signal reports (a line in the simulator's log): checked every 10 ms.
inline bool WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QTimer poll;
    poll.start(10);
    return WaitForSignal(&poll, &QTimer::timeout, done, timeoutMs);
}

// Where a run is stopped: at the "{" of its Nth sweep (N sweeps in all) or after its Nth sweep end
// (the sweep chained there still runs, N + 1 in all).
enum class StopAt { SweepStart, SweepEnd };

// A session on the simulator's port driven as a user does: "Run", then "STOP" at the Nth sweep start
// or end, then the wait for the "resume" that closes the run.
class SweepChain {
public:
    // The trace has `points` points from the start, so the first sweep is not a deferred rebuild.
    SweepChain(const QString &port, const QString &logPath, const QString &points = QStringLiteral("300"))
        : session(std::make_unique<DeviceLink>()), logPath_(logPath)
    {
        QObject::connect(&session, &Session::message, &session, [this](const UserMessage &m) {
            messages.push_back(m.caption + QStringLiteral(": ") + m.text);
        });
        QObject::connect(&session, &Session::sweepStarted, &session, [this] {
            if (++sweepStarts == target_ && stopAt_ == StopAt::SweepStart)
                session.ContinousSweep_Click();
        });
        QObject::connect(&session, &Session::sweepEnded, &session, [this] {
            if (++sweepEnds == target_ && stopAt_ == StopAt::SweepEnd)
                session.ContinousSweep_Click();
        });
        (void)session.setChoice(&SessionState::mPointsBox, points);
        session.startUp(QString(), port);
    }

    // True when the run came to its "resume" within the timeout.
    bool run(int sweeps, StopAt stopAt, int timeoutMs)
    {
        target_ = sweeps;
        stopAt_ = stopAt;
        session.ContinousSweep_Click();
        if (!session.running())
            return false;
        const bool over = WaitForSignal(
            &session, &Session::stateChanged, [this] { return !session.running() && !session.sweeping(); },
            timeoutMs);
        return over && WaitUntil(
                           [this] {
                               const QStringList lines = ReceivedCommands(logPath_);
                               return !lines.isEmpty() && lines.back() == QLatin1String("resume");
                           },
                           timeoutMs);
    }

    Session session;
    int sweepStarts = 0;
    int sweepEnds = 0;
    QStringList messages;

private:
    QString logPath_;
    int target_ = 0;
    StopAt stopAt_ = StopAt::SweepStart;
};

} // namespace QV::sweeptest
