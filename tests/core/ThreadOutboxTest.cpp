#include "core/ThreadOutbox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace QV {
namespace {

constexpr int kWaitMs = 20'000; // generous: only there so a lost wake-up cannot hang the suite

// The first closure opens a nested event loop, as a modal message box does; the later closures
// must still run inside it, in order. A lost wake-up leaves the nested loop waiting for its timeout.
struct NestedCase {
    const char *name;
    bool postLaterFromAnotherThread; // false: the later closures are already queued behind the first
};

void PrintTo(const NestedCase &c, std::ostream *os)
{
    *os << c.name;
}

class OutboxNestedLoop : public ::testing::TestWithParam<NestedCase> {};

TEST_P(OutboxNestedLoop, LaterClosuresRunInsideTheNestedLoopInOrder)
{
    ThreadOutbox outbox;
    std::vector<int> ran;
    bool nestedTimedOut = false;
    bool finished = false;
    std::thread poster;
    QEventLoop nested;
    const auto later = [&](int n) {
        return [&, n] {
            ran.push_back(n);
            if (n == 3)
                nested.quit();
        };
    };

    outbox.post([&] {
        ran.push_back(1);
        if (GetParam().postLaterFromAnotherThread) {
            poster = std::thread([&] {
                outbox.post(later(2));
                outbox.post(later(3));
            });
        }
        QTimer::singleShot(kWaitMs, &nested, [&] {
            nestedTimedOut = true;
            nested.quit();
        });
        nested.exec();
        finished = true;
    });
    if (!GetParam().postLaterFromAnotherThread) {
        outbox.post(later(2));
        outbox.post(later(3));
    }

    QEventLoop outer;
    QTimer::singleShot(kWaitMs * 2, &outer, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &outer, [&] {
        if (finished)
            outer.quit();
    });
    poll.start(5);
    outer.exec();
    if (poster.joinable())
        poster.join();

    EXPECT_TRUE(finished);
    EXPECT_FALSE(nestedTimedOut) << "a wake-up was lost while the nested loop ran";
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));

    // After the nested loop the outbox still delivers.
    bool after = false;
    outbox.post([&] { after = true; });
    QEventLoop last;
    QTimer::singleShot(kWaitMs, &last, &QEventLoop::quit);
    outbox.post([&] { last.quit(); });
    last.exec();
    EXPECT_TRUE(after);
}

// A closure may end the program's link, and with it the outbox, from inside a modal box (a logout
// while the port dialog is open); the pass that ran it must not touch the outbox afterwards, and
// what was queued behind it goes with the outbox.
TEST(ThreadOutbox, ClosureThatDeletesTheOutboxEndsThePass)
{
    auto *outbox = new ThreadOutbox;
    bool laterRan = false;
    bool deleted = false;
    outbox->post([&] {
        delete outbox;
        deleted = true;
    });
    outbox->post([&] { laterRan = true; });

    QEventLoop loop;
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (deleted)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    // One more turn, so a pass still running over the freed outbox would show here.
    QCoreApplication::processEvents();

    EXPECT_TRUE(deleted);
    EXPECT_FALSE(laterRan);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutboxNestedLoop,
                         ::testing::Values(NestedCase{"queuedBehind", false},
                                           NestedCase{"postedMeanwhile", true}),
                         [](const auto &param) { return std::string(param.param.name); });

// Closures posted quietly wait for the next wake-up, which runs them first, in order; with
// nothing else posted, wakeForQuiet() delivers them.
TEST(OutboxQuiet, QuietClosuresRunWithTheNextWakeUpInOrder)
{
    ThreadOutbox outbox;
    std::vector<int> ran;
    std::thread poster([&] {
        outbox.postQuietly([&] { ran.push_back(1); });
        outbox.postQuietly([&] { ran.push_back(2); });
    });
    poster.join();
    EXPECT_TRUE(outbox.quietWaiting());
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.empty()) << "a quiet closure woke the window";

    QEventLoop loop;
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    outbox.post([&] {
        ran.push_back(3);
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(outbox.quietWaiting());

    outbox.postQuietly([&] {
        ran.push_back(4);
        loop.quit();
    });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    outbox.wakeForQuiet();
    loop.exec();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    outbox.wakeForQuiet(); // nothing waiting: no wake-up, nothing runs twice
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), 4u);
}

} // namespace
} // namespace QV
