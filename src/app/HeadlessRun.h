#pragma once

#include <QObject>
#include <QTimer>

namespace QV {

class Session;

// The headless program's own run: a continuous run as soon as the analyzer is connected (when no
// remote client is there to start one), and the end after a given time, once the sweep in flight
// and the recording are complete.
class HeadlessRun : public QObject {
    Q_OBJECT

public:
    explicit HeadlessRun(Session &session, QObject *parent = nullptr);

    // Starts a continuous run now or when the port opens, and again after each reconnect.
    void runContinuously();
    // Ends the program with exit code 0 after seconds.
    void endAfter(double seconds);

private:
    void startRunIfIdle();
    void finish();
    void finishWhenIdle();

    Session &session_;
    QTimer duration_;
    QTimer lastSweepDeadline_;
    bool continuous_ = false;
    bool ending_ = false;
};

} // namespace QV
