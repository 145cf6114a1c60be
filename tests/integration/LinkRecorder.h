#pragma once

#include "device/DeviceLink.h"

#include <QTest>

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
        QObject::connect(&link, &DeviceLink::scanAbandoned, &link, [this] { ++abandoned; });
        QObject::connect(&link, &DeviceLink::portLost, &link, [this] { ++lost; });
        QObject::connect(&link, &DeviceLink::logLines, &link, [this](const QStringList &l) { log += l; });
        QObject::connect(&link, &DeviceLink::commandLogged, &link,
                         [this](const QString &l) { commands.append(l); });
        QObject::connect(&link, &DeviceLink::message, &link,
                         [this](const DeviceMessage &m) { messages.push_back(m); });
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
    int abandoned = 0;
    int lost = 0;
    QStringList log;
    QStringList commands;
    std::vector<DeviceMessage> messages;
    std::vector<int> progress;
    std::vector<CaptureResult> captures;
};

inline bool waitFor(const std::function<bool()> &done, int ms = kWaitMs)
{
    return QTest::qWaitFor(done, ms);
}

// Sends t and waits until its job has ended.
inline bool sendAndWait(DeviceLink &link, const QString &t)
{
    auto done = std::make_shared<bool>(false);
    link.Send(t, [done] { *done = true; });
    return waitFor([done] { return *done; });
}

} // namespace QV::test
