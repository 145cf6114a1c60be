#include "SessionHarness.h"

#include "../device/FlawedReplies.h"

#include <utility>

namespace {

using namespace QV;
using namespace QV::sessiontest;
using QV::test::AllFlawCases;
using QV::test::FlawCase;

// Every reply of the run is damaged the same way: each still ends as one sweep, started once, and
// the run goes on with its next one. The damage is rodedu-sim's, on the wire.
class FlawedReplyRun : public SessionHarness, public ::testing::WithParamInterface<FlawCase> {
public:
    bool overPty() const override { return true; }
};

TEST_P(FlawedReplyRun, EverySweepEndsOnceStartedAndTheRunGoesOn)
{
    startSim(GetParam().simFlags(300));
    RecordedSession &s = newSession();
    s.session.startUp(QString(), analyzerPort());
    int starts = 0;
    std::vector<int> startsOfEachEnd;
    QObject::connect(&s.session, &Session::sweepStarted, &s.session, [&] { ++starts; });
    QObject::connect(&s.session, &Session::sweepEnded, &s.session,
                     [&] { startsOfEachEnd.push_back(std::exchange(starts, 0)); });

    s.session.ContinousSweep_Click();
    ASSERT_TRUE(sweeptest::WaitForSignal(
        &s.session, &Session::sweepEnded, [&] { return s.sweepsEnded >= 3 || s.sweepsFailed > 0; },
        kSweepTimeoutMs));
    EXPECT_EQ(s.sweepsFailed, 0);
    EXPECT_TRUE(s.session.running());
    s.session.ContinousSweep_Click();
    ASSERT_TRUE(waitIdle(s));
    EXPECT_GE(s.sweepsEnded, 3);
    EXPECT_EQ(startsOfEachEnd, std::vector<int>(startsOfEachEnd.size(), 1))
        << "a remote *OPC? waits for the end of the sweep that started";
    EXPECT_TRUE(s.messages.empty()) << s.messageTexts().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Flaws, FlawedReplyRun, ::testing::ValuesIn(AllFlawCases()),
                         [](const auto &param) { return param.param.name(); });

} // namespace
