#pragma once

#include "FakeInstrument.h"
#include "remote/ScpiClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <memory>
#include <span>

namespace QV::test {

// Lines run through ScpiClients over a FakeInstrument, the event loop spun until they finish.
struct ClientFixture {
    FakeInstrument fake;
    ScpiHub hub{fake};

    struct Client {
        std::unique_ptr<ScpiClient> client;
        QByteArray output;
    };
    std::vector<std::unique_ptr<Client>> clients;

    Client &add()
    {
        auto c = std::make_unique<Client>();
        c->client = std::make_unique<ScpiClient>(hub);
        Client *raw = c.get();
        QObject::connect(raw->client.get(), &ScpiClient::output, raw->client.get(),
                         [raw](const QByteArray &line) { raw->output += line; });
        clients.push_back(std::move(c));
        return *raw;
    }

    static bool spinUntil(const std::function<bool()> &done, int timeoutMs = 20'000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    // Starts a line on c without waiting for it.
    static void start(Client &c, const QByteArray &line)
    {
        c.output.clear();
        c.client->execute(line);
    }

    // Runs a line to its end and returns its answer line without the LF.
    static QByteArray run(Client &c, const QByteArray &line)
    {
        start(c, line);
        if (!spinUntil([&] { return c.client->idle(); }))
            return "<still running>";
        QByteArray out = c.output;
        if (out.endsWith('\n'))
            out.chop(1);
        return out;
    }

    static QByteArray nextError(Client &c) { return run(c, ":SYST:ERR?"); }

    // A line of a conversation: what it answers, and the first error it queues.
    struct Step {
        const char *line;
        const char *answer; // the answer line without its LF
        const char *error;  // the first queued error afterwards, as :SYST:ERR? answers it (prefix)
    };

    // The steps in order on a new client: each sees what the steps before it changed.
    void runSteps(std::span<const Step> steps)
    {
        auto &c = add();
        for (const Step &s : steps) {
            EXPECT_EQ(run(c, s.line), QByteArray(s.answer)) << s.line;
            EXPECT_TRUE(nextError(c).startsWith(s.error)) << s.line;
            run(c, "*CLS");
        }
    }
};

} // namespace QV::test
