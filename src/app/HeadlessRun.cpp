/*
 * Drives a session without a window: starts continuous sweeping when the port opens and ends the
 * program once a time limit has passed. The end comes in two steps. The duration timer marks the
 * run as ending and stops continuous sweeping; the exit then waits until no sweep is in flight, or
 * for the deadline timer.
 */
#include "app/HeadlessRun.h"

#include "device/DeviceLink.h"
#include "session/Session.h"
#include "session/SessionRecorder.h"

#include <QCoreApplication>

#include <cmath>

namespace QV {

namespace {

// A sweep in flight that takes longer than this after the end was due is left unfinished.
constexpr int kLastSweepWaitMs = 30'000;

} // namespace

HeadlessRun::HeadlessRun(Session &session, QObject *parent) : QObject(parent), session_(session)
{
    duration_.setSingleShot(true);
    duration_.setTimerType(Qt::PreciseTimer);
    connect(&duration_, &QTimer::timeout, this, &HeadlessRun::finish);
    lastSweepDeadline_.setSingleShot(true);
    lastSweepDeadline_.setInterval(kLastSweepWaitMs);
    connect(&lastSweepDeadline_, &QTimer::timeout, this, [] { QCoreApplication::exit(0); });
    connect(&session_.device(), &DeviceLink::openChanged, this, [this](bool open) {
        if (open)
            startRunIfIdle();
    });
    connect(&session_, &Session::sweepEnded, this, &HeadlessRun::finishWhenIdle);
    connect(&session_, &Session::sweepFailed, this, &HeadlessRun::finishWhenIdle);
}

void HeadlessRun::runContinuously()
{
    continuous_ = true;
    startRunIfIdle();
}

void HeadlessRun::endAfter(double seconds)
{
    duration_.start(static_cast<int>(std::lround(seconds * 1000.0)));
}

void HeadlessRun::startRunIfIdle()
{
    // The handler called below also stops a run, as finish() uses it, so it must not be called
    // while a sweep is going.
    if (!continuous_ || ending_ || !session_.portOpen() || session_.sweeping())
        return;
    session_.ContinousSweep_Click();
}

void HeadlessRun::finish()
{
    // Set first, so that a port reopening during the wait starts no new run and finishWhenIdle()
    // may act.
    ending_ = true;
    if (session_.running())
        session_.ContinousSweep_Click();
    lastSweepDeadline_.start();
    // With no sweep in flight there may be no further signal to wait for, so the check is made at
    // once.
    finishWhenIdle();
}

void HeadlessRun::finishWhenIdle()
{
    if (!ending_ || session_.sweeping())
        return;
    session_.recorder().stop();
    QCoreApplication::exit(0);
}

} // namespace QV
