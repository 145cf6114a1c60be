/*
 * Covers the three ways a DeviceLink is pointed at a port: CheckSweeper for one name, probePorts
 * for a list and openPort without identification. Each test starts simulators that answer
 * properly, late or without the identifying word, and adds a port name that does not exist.
 * Results arrive through callbacks, so the tests store them in shared optionals and wait until
 * those are filled. Besides the result, they check which port name the link keeps and whether it
 * stays open.
 */
#include "LinkRecorder.h"
#include "Simulator.h"

#include <QSerialPort>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace QV::test {
namespace {

int checkSweeper(DeviceLink &link, const QString &name)
{
    // Shared with the callback, so an answer that arrives after the wait has timed out still
    // writes to live memory. A timeout gives -1, which no case expects, and so stays distinct from
    // 0 for "not found".
    auto result = std::make_shared<std::optional<int>>();
    link.CheckSweeper(name, [result](int found) { *result = found; });
    return waitFor([result] { return result->has_value(); }) ? **result : -1;
}

struct ProbeCase {
    const char *name;
    QStringList simFlags; // empty name below: no simulator
    // When false, the probe goes to missingPort() and simFlags is not used.
    bool useSimulator;
    int found;
    std::vector<UserMessage> messages;
    bool openAfterwards;
};

class CheckSweeperCases : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(CheckSweeperCases, IdentifiesTheAnalyzerByItsInfoAnswer)
{
    const ProbeCase &c = GetParam();
    std::unique_ptr<Simulator> sim;
    QString name = missingPort();
    if (c.useSimulator) {
        sim = std::make_unique<Simulator>(c.simFlags);
        name = sim->path();
    }
    DeviceLink link;
    LinkRecorder rec(link);
    EXPECT_EQ(checkSweeper(link, name), c.found);
    EXPECT_EQ(rec.messages, c.messages);
    EXPECT_EQ(link.isOpen(), c.openAfterwards);
    // The link takes on the probed name even when the probe fails.
    EXPECT_EQ(link.portName(), name);
}

const UserMessage kNotFound{"Error", "No Rodedu found", MessageIcon::None};

// The "not found" message belongs to ports that open but do not identify themselves, and these are
// closed again. A port that cannot be opened gives 0 with no message.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckSweeperCases,
    ::testing::Values(ProbeCase{"answers", {}, true, 1, {}, true},
                      ProbeCase{"answersWithoutTheWord", {"--no-id"}, true, 0, {kNotFound}, false},
                      // 150 ms is later than this probe looks (100 ms after the write).
                      ProbeCase{"answersTooLate", {"--info-delay", "150"}, true, 0, {kNotFound}, false},
                      ProbeCase{"noSuchPort", {}, false, 0, {}, false}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(Discovery, EmptyNameIsRefusedWithoutTouchingThePort)
{
    DeviceLink link;
    LinkRecorder rec(link);
    // The name from before the call is the reference: unlike a failed probe of a real name, an
    // empty one must leave it unchanged.
    const QString before = link.portName();
    EXPECT_EQ(checkSweeper(link, QString()), 0);
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(link.portName(), before);
}

// The same 150 ms delay that makes CheckSweeper give up is accepted here, so probePorts waits
// longer for an answer.
TEST(Discovery, DialogProbeFindsALateAnalyzerAndSkipsBadPorts)
{
    Simulator late({"--info-delay", "150"});
    Simulator other({"--no-id"});
    DeviceLink link;
    LinkRecorder rec(link);
    std::vector<std::pair<int, int>> steps;
    auto found = std::make_shared<std::optional<QStringList>>();
    link.probePorts(
        {missingPort(), late.path(), other.path()},
        [&steps](int done, int total) { steps.emplace_back(done, total); },
        [found](const QStringList &names) { *found = names; });
    ASSERT_TRUE(waitFor([found] { return found->has_value(); }));
    EXPECT_EQ(**found, QStringList{late.path()});
    // Progress counts ports tried, not ports found: the missing one gives step 1 of 3 as well.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_TRUE(rec.messages.empty()) << "the dialog's probes fail silently";
    EXPECT_TRUE(link.isOpen()) << "left open on the last port that opened";
    EXPECT_EQ(link.portName(), other.path());
}

TEST(Discovery, OpenPortReportsTheFailureOrLeavesMockupClosed)
{
    Simulator sim;
    // Another program's hold on a port, as a terminal program or a second instance keeps it.
    Simulator held;
    // QSerialPort opens a port for exclusive use. The holder lives until the end of the test, so
    // the port is still taken when its case comes up.
    QSerialPort holder(held.path());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    DeviceLink link;
    struct OpenCase {
        QString name;
        bool ok;
        QString failurePrefix;
        bool open;
    };
    const OpenCase cases[] = {
        {sim.path(), true, {}, true},
        {missingPort(), false, QStringLiteral("QSerialPort::DeviceNotFoundError: "), false},
        {held.path(), false, held.path() + QStringLiteral(" is in use by another program"), false},
        {QStringLiteral("Mockup"), true, {}, false},
    };
    // The cases share one link and their order matters: the first leaves a port open, and the
    // second then shows that a failed open does not leave the earlier port open.
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto result = std::make_shared<std::optional<std::pair<bool, QString>>>();
        link.openPort(c.name, [result](bool ok, const QString &text) { *result = std::pair(ok, text); });
        ASSERT_TRUE(waitFor([result] { return result->has_value(); }));
        EXPECT_EQ((*result)->first, c.ok);
        EXPECT_TRUE((*result)->second.startsWith(c.failurePrefix)) << (*result)->second.toStdString();
        // Failures other than the held port end with the name in brackets; the text for the held
        // port begins with the name instead.
        if (!c.ok && c.name != held.path()) {
            EXPECT_TRUE((*result)->second.endsWith("(" + c.name + ")"));
        }
        EXPECT_EQ(link.isOpen(), c.open);
        EXPECT_EQ(link.portName(), c.name);
    }
    // After "Mockup" every command fails to open the port.
    LinkRecorder rec(link);
    // The recorder is created after the loop, so the single message counted here comes from this
    // command.
    ASSERT_TRUE(sendAndWait(link, QStringLiteral("pause")));
    EXPECT_EQ(rec.messages.size(), 1u);
}

} // namespace
} // namespace QV::test
