#pragma once

#include "../integration/Simulator.h"

#include "app/Program.h"
#include "core/UserMessage.h"
#include "ui/window/Form1.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace QV::e2e {

// Generous limits so a broken build fails instead of hanging; nothing is measured against them.
inline constexpr int kSweepTimeoutMs = 20'000;
inline constexpr int kShortTimeoutMs = 10'000;

// One event of the simulator's --log file: "<ns> rx <line>" or "<ns> sweep-end".
struct SimEvent {
    std::int64_t ns = 0;
    bool sweepEnd = false;
    QString line; // the received command line for rx events
};

std::vector<SimEvent> ReadSimLog(const QString &path);
// The received command lines in order.
QStringList ReceivedCommands(const std::vector<SimEvent> &events);
QString lastCommand(const std::vector<SimEvent> &events);

bool WaitFor(const std::function<bool()> &condition, int timeoutMs = kSweepTimeoutMs);

// A window against its own rodedu-sim, with a fresh config home, recorded messages, a recorded
// exit, and a port dialog that is only counted.
class WindowHarness : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Starts rodedu-sim with exact, unpaced readings and a log, plus the given flags.
    QV::test::Simulator &startSim(const QStringList &flags = {});
    // remote: "[ADDR:]PORT" to serve remote clients on as well, empty for none.
    Form1 &startWindow(const QString &portName, const QString &remote = {});
    // Ends the window through File/Exit, which writes the last-settings file.
    void exitWindow();

    // Presses "Single" and waits for that sweep's end.
    bool singleSweep();
    // Waits until `count` more sweeps have ended.
    bool waitSweeps(int count, int timeoutMs = kSweepTimeoutMs);
    // The event loop still runs: a timer posted now fires.
    bool responsive();

    // Every point of the live trace holds the scene's level for the trace's current sweep.
    void expectTraceMatchesScene(const char *scene);
    double sceneLevel(const char *scene, double mhz) const;

    QStringList messageTexts() const;
    int countMessages(const QString &text) const;
    std::vector<SimEvent> simLog() const { return ReadSimLog(logPath_); }
    QString tempPath(const QString &name) const { return root_->filePath(name); }
    QString lastSettingsPath() const;

    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<QV::test::Simulator> sim_;
    std::unique_ptr<Program> program_;
    Form1 *form_ = nullptr;
    std::vector<UserMessage> shown_;
    int sweepsEnded_ = 0;
    int dialogsRequested_ = 0;
    int exitCode_ = -1;

private:
    QString logPath_;
};

} // namespace QV::e2e
