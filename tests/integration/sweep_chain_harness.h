#pragma once

#include "Simulator.h"
#include "device/DeviceLink.h"
#include "sweep/SweepController.h"
#include "sweep/TraceStore.h"

#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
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

// The window's part of a continuous run, without a window: commands go to the real serial thread,
// its batches are applied with AddPoint, and every sweep end goes through dataEnd. After `sweeps`
// sweep ends it presses "STOP" and waits for the "resume" exchange.
class SweepChain {
public:
    explicit SweepChain(const QString &port)
    {
        link.setPortName(port);
        QObject::connect(&link, &DeviceLink::scanBatch, &context_,
                         [this](const ScanBatch &batch) { apply(batch); });
        QObject::connect(&link, &DeviceLink::scanFailed, &context_,
                         [this] { applyEffects(controller.scanFailed()); });
        QObject::connect(&link, &DeviceLink::message, &context_, [this](const UserMessage &m) {
            messages.push_back(m.caption + QStringLiteral(": ") + m.text);
        });
    }

    // True when the run came to its "resume" within the timeout.
    bool run(int sweeps, int timeoutMs)
    {
        target_ = sweeps;
        QTimer::singleShot(timeoutMs, &loop_, &QEventLoop::quit);
        applyEffects(controller.ContinousSweep_Click(settings));
        loop_.exec();
        return finished_;
    }

    TraceStore store;
    SweepController controller{store};
    SweepSettings settings;
    DeviceLink link;
    int sweepEnds = 0;
    QStringList messages;

private:
    void apply(const ScanBatch &batch)
    {
        for (const ScanEvent &event : batch) {
            switch (event.kind) {
            case ScanEvent::Kind::SweepStart:
                controller.sweepStarted();
                break;
            case ScanEvent::Kind::Level:
                store.AddPoint(event.level, controller.accumulationContext(settings.logarithmic, false));
                break;
            case ScanEvent::Kind::SweepEnd:
                if (++sweepEnds == target_)
                    applyEffects(controller.ContinousSweep_Click(settings));
                settings.portOpen = link.isOpen();
                applyEffects(controller.dataEnd(settings));
                break;
            }
        }
    }

public:
    // Posts the effects' commands, the scan as a typed job, as one user action.
    void applyEffects(const SweepEffects &effects)
    {
        link.beginIntent();
        if (effects.message)
            messages.push_back(effects.message->caption + QStringLiteral(": ") + effects.message->text);
        for (const QString &command : effects.commands) {
            if (command == QLatin1String("resume")) {
                link.Send(command, [this] {
                    finished_ = true;
                    loop_.quit();
                });
            } else {
                link.Send(command);
            }
        }
        if (effects.scan)
            link.scan(effects.scan->startHz, effects.scan->stopHz, effects.scan->points);
    }

private:
    QObject context_;
    QEventLoop loop_;
    int target_ = 0;
    bool finished_ = false;
};

} // namespace QV::sweeptest
