#pragma once

#include "../integration/sweep_chain_harness.h"
#include "StandInLink.h"

#include "core/UserMessage.h"
#include "session/Session.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Readable values in the failure messages of QString comparisons.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace QV::sessiontest {

// Generous limits so a broken build fails instead of hanging; nothing is measured against them.
inline constexpr int kSweepTimeoutMs = 20'000;

// A session with what it reported: its messages, sweep ends and failures, port dialog requests.
class RecordedSession {
public:
    explicit RecordedSession(std::unique_ptr<AnalyzerLink> link);

    Session session;
    std::vector<UserMessage> messages;
    int sweepsEnded = 0;
    int sweepsFailed = 0;
    int portDialogs = 0;

    int countMessages(const QString &text) const;
    QStringList messageTexts() const;
};

// Each test has its own temporary folder, analyzer and sessions; a session made later is a fresh
// start of the program. The analyzer is the stand-in, in process, unless overPty() asks for
// rodedu-sim on a pseudo-terminal and the real serial link.
class SessionHarness : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    virtual bool overPty() const { return false; }

    // The analyzer with exact, unpaced readings: rodedu-sim (plus the given flags) or the stand-in.
    void startSim(const QStringList &flags = {});
    // The port the analyzer answers on.
    QString analyzerPort() const;
    // A session not yet started, on the missing port until it is given one.
    RecordedSession &newSession();

    // Presses "Single" and waits for that sweep's end.
    bool singleSweep(RecordedSession &s);
    // Waits until no run and no scan is going on.
    bool waitIdle(RecordedSession &s);
    // Waits until every job posted so far has ended and its messages have arrived ("info" goes out).
    bool drain(RecordedSession &s);

    // Every point of the live trace holds the scene's level for the trace's current sweep.
    void expectTraceMatchesScene(const Session &s, const char *scene);

    // The command lines the analyzer received, in order.
    QStringList received() const;
    QString tempPath(const QString &name) const { return root_->filePath(name); }
    // A port name that cannot be opened, unique to the test.
    QString missingPort() const { return tempPath(QStringLiteral("no-such-port")); }

    std::unique_ptr<QTemporaryDir> root_;
    std::unique_ptr<QV::test::Simulator> sim_;
    std::shared_ptr<StandInAnalyzer> standIn_;
    std::vector<std::unique_ptr<RecordedSession>> sessions_;

private:
    QString logPath_;
};

// The x of the points held by the first `count` marker slots, in slot order.
std::vector<double> MarkedFrequencies(const TraceStore &trace, int count);

} // namespace QV::sessiontest
