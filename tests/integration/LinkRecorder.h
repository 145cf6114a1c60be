#pragma once

#include "device/DeviceLink.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace QV::test {

constexpr int kWaitMs = 20'000; // generous: only there so a broken link cannot hang the suite

// Everything a DeviceLink reported, in arrival order.
struct LinkRecorder {
    explicit LinkRecorder(DeviceLink &link)
    {
        QObject::connect(&link, &DeviceLink::scanBatch, &link, [this](const ScanBatch &b) {
            events.insert(events.end(), b.begin(), b.end());
            ++batches;
        });
        QObject::connect(&link, &DeviceLink::scanFailed, &link,
                         [this](ScanFailure why) { failures.push_back(why); });
        QObject::connect(&link, &DeviceLink::reconnecting, &link,
                         [this](const QString &name) { reconnectingNames.append(name); });
        QObject::connect(&link, &DeviceLink::reconnected, &link, [this] { ++reconnected; });
        QObject::connect(&link, &DeviceLink::logLines, &link,
                         [this](const LogLines &l) { log += l.toStringList(); });
        QObject::connect(&link, &DeviceLink::commandLogged, &link,
                         [this](const QString &l) { commands.append(l); });
        QObject::connect(&link, &DeviceLink::message, &link,
                         [this](const UserMessage &m) { messages.push_back(m); });
        QObject::connect(&link, &DeviceLink::captureProgress, &link,
                         [this](int n) { progress.push_back(n); });
        QObject::connect(&link, &DeviceLink::captureFinished, &link,
                         [this](const CaptureResult &r) { captures.push_back(r); });
    }

    int sweepEnds() const
    {
        int n = 0;
        for (const ScanEvent &e : events)
            n += e.kind == ScanEvent::Kind::SweepEnd;
        return n;
    }
    // Sweep ends and failures: each posted scan adds exactly one.
    int scanOutcomes() const { return sweepEnds() + static_cast<int>(failures.size()); }
    std::vector<double> levels() const
    {
        std::vector<double> out;
        for (const ScanEvent &e : events)
            if (e.kind == ScanEvent::Kind::Level)
                out.push_back(e.level);
        return out;
    }

    ScanBatch events;
    int batches = 0;
    std::vector<ScanFailure> failures;
    QStringList reconnectingNames;
    int reconnected = 0;
    QStringList log;
    QStringList commands;
    std::vector<UserMessage> messages;
    std::vector<int> progress;
    std::vector<CaptureResult> captures;
};

inline bool waitFor(const std::function<bool()> &done, int ms = kWaitMs)
{
    return QTest::qWaitFor(done, ms);
}

// A port path that no other test uses, so lock files of parallel tests never meet.
inline QString missingPort()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised tests carry "/" in their names.
    QString tail = QStringLiteral("%1-%2").arg(QString::fromLatin1(test->test_suite_name()),
                                               QString::fromLatin1(test->name()));
    tail.replace(QLatin1Char('/'), QLatin1Char('-'));
    return QStringLiteral("/nonexistent/rodedu-") + tail;
}

// Posts a scan and waits for its one outcome (sweep end or failure).
inline bool scanAndWait(DeviceLink &link, LinkRecorder &rec, std::int64_t start, std::int64_t stop,
                        int points)
{
    const int before = rec.scanOutcomes();
    link.scan(start, stop, points);
    return waitFor([&] { return rec.scanOutcomes() > before; });
}

// Sends t and waits until its job has ended.
inline bool sendAndWait(DeviceLink &link, const QString &t)
{
    auto done = std::make_shared<bool>(false);
    link.Send(t, [done] { *done = true; });
    return waitFor([done] { return *done; });
}

} // namespace QV::test
