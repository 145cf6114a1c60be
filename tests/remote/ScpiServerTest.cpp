#include "remote/ScpiServer.h"
#include "FakeInstrument.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using QV::FakeInstrument;
using QV::ScpiServer;

bool spinUntil(const std::function<bool()> &done, int timeoutMs = 60'000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A remote client on the same event loop as the server.
struct Peer {
    QTcpSocket socket;
    QByteArray received;

    void dial(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool open(quint16 port)
    {
        dial(port);
        return spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    void send(const QByteArray &bytes) { socket.write(bytes); }
    // The next answer line without its LF, or "<none>" when none came.
    QByteArray line()
    {
        if (!spinUntil(
                [&] { return received.contains('\n') || socket.state() != QAbstractSocket::ConnectedState; }))
            return "<none>";
        const qsizetype lf = received.indexOf('\n');
        if (lf < 0)
            return "<none>";
        QByteArray l = received.left(lf);
        received.remove(0, lf + 1);
        return l;
    }
    QByteArray ask(const QByteArray &query)
    {
        send(query + '\n');
        return line();
    }
    bool closedByServer()
    {
        return spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }
};

struct ServerFixture : ::testing::Test {
    FakeInstrument fake;
    ScpiServer server{fake};
    quint16 port = 0;

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0, &error)) << error.toStdString();
        port = server.serverPort();
        ASSERT_NE(port, 0);
    }

    std::unique_ptr<Peer> connectPeer()
    {
        auto p = std::make_unique<Peer>();
        EXPECT_TRUE(p->open(port));
        return p;
    }
};

const QByteArray kIdn = "Zoraruva,Rodedu,0,1.0.9500.100";

TEST_F(ServerFixture, PortInUseIsRefusedWithAClearMessage)
{
    FakeInstrument other;
    ScpiServer second(other);
    QString error;
    EXPECT_FALSE(second.listen(QHostAddress::LocalHost, port, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("127.0.0.1:%1").arg(port))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("in use"), Qt::CaseInsensitive)) << error.toStdString();
}

TEST_F(ServerFixture, EightClientsAtOnceEachWithItsOwnErrorsAndTheNinthRefused)
{
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < ScpiServer::kMaxClients; ++i) {
        peers.push_back(connectPeer());
        ASSERT_EQ(peers.back()->ask("*IDN?"), kIdn) << i;
    }
    EXPECT_EQ(server.clientCount(), 8);

    // The server may close it before this side has even seen it connected.
    Peer ninth;
    ninth.dial(port);
    EXPECT_TRUE(ninth.closedByServer());
    EXPECT_EQ(server.clientCount(), 8);
    EXPECT_TRUE(ninth.received.isEmpty());

    // Error queues are per client; the output format is the instrument's, as on a bench.
    peers[0]->send(":FOO\n:FORM REAL\n");
    EXPECT_EQ(peers[1]->ask(":SYST:ERR?"), "0,\"No error\"");
    EXPECT_EQ(peers[1]->ask(":FORM?"), "REAL,32");
    EXPECT_TRUE(peers[0]->ask(":SYST:ERR?").startsWith("-113,"));
    EXPECT_EQ(peers[0]->ask(":FORM?"), "REAL,32");
    EXPECT_EQ(peers[1]->ask("*RST;*OPC?"), "1");
    EXPECT_EQ(peers[0]->ask(":FORM?"), "ASC");

    // A client that leaves frees its place.
    peers[3]->socket.disconnectFromHost();
    ASSERT_TRUE(spinUntil([&] { return server.clientCount() == 7; }));
    Peer late;
    ASSERT_TRUE(late.open(port));
    EXPECT_EQ(late.ask("*IDN?"), kIdn);
}

TEST_F(ServerFixture, GarbageAndFloodHarmNobodyElse)
{
    fake.sweepMs = 5;
    auto bystander = connectPeer();
    ASSERT_EQ(bystander->ask(":INIT:CONT ON;:INIT:CONT?"), "1");

    auto garbage = connectPeer();
    QByteArray bytes(256 * 1024, '\0');
    auto *random = QRandomGenerator::global();
    for (char &b : bytes)
        b = static_cast<char>(random->bounded(256));
    // Lines short enough to be lines: a LF at least every 4 KiB.
    for (qsizetype i = 4000; i < bytes.size(); i += 4000)
        bytes[i] = '\n';
    garbage->send(bytes + "\n");
    auto flood = connectPeer();
    QByteArray lines;
    for (int i = 0; i < 20'000; ++i)
        lines += "*IDN?\n";
    flood->send(lines);

    const int sweepsBefore = fake.sweepsStarted;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bystander->ask("*IDN?"), kIdn) << i;
    EXPECT_TRUE(spinUntil([&] { return fake.sweepsStarted >= sweepsBefore + 3; }));

    // The garbage only cost its sender syntax errors; the flood is answered line for line.
    EXPECT_TRUE(garbage->ask(":SYST:ERR?").startsWith("-10")); // -102 mostly, -113 for some
    int answers = 0;
    ASSERT_TRUE(spinUntil([&] { return flood->received.count('\n') >= 20'000; }));
    for (const QByteArray &l : flood->received.split('\n')) {
        if (!l.isEmpty()) {
            EXPECT_EQ(l, kIdn);
            ++answers;
        }
    }
    EXPECT_EQ(answers, 20'000);
}

TEST_F(ServerFixture, AClientThatDoesNotReadIsNotReadEither)
{
    ASSERT_EQ(connectPeer()->ask(":SWE:POIN 100000;:INIT;*OPC?"), "1");
    constexpr int requests = 60;
    // The same requests as separate lines and as one line of many queries.
    for (const bool oneLine : {false, true}) {
        auto hoarder = connectPeer();
        // Stop taking answers in: the kernel's buffers fill, then the server's backlog.
        hoarder->socket.setReadBufferSize(1);
        QObject::disconnect(&hoarder->socket, &QTcpSocket::readyRead, nullptr, nullptr);
        QByteArrayList queries(requests, ":TRAC?");
        hoarder->send(queries.join(oneLine ? ";" : "\n") + "\n");

        // Ten sweeps take at least ten turns of the event loop, each of which would let an
        // unbounded server run another batch of the hoarder's queries.
        const int readsBefore = fake.traceReads;
        fake.sweepMs = 5;
        auto bystander = connectPeer();
        ASSERT_EQ(bystander->ask(":INIT:CONT ON;*IDN?"), kIdn);
        const int sweepsBefore = fake.sweepsStarted;
        ASSERT_TRUE(spinUntil([&] { return fake.sweepsStarted >= sweepsBefore + 10; }));
        EXPECT_EQ(bystander->ask(":ABOR;*IDN?"), kIdn);
        EXPECT_GT(fake.traceReads - readsBefore, 0) << oneLine;
        EXPECT_LT(fake.traceReads - readsBefore, requests / 2) << oneLine;

        // Reading again lets the rest through, every answer whole and in order.
        hoarder->socket.setReadBufferSize(0);
        QObject::connect(&hoarder->socket, &QTcpSocket::readyRead, &hoarder->socket,
                         [&] { hoarder->received += hoarder->socket.readAll(); });
        hoarder->received += hoarder->socket.readAll();
        ASSERT_TRUE(spinUntil([&] { return hoarder->received.count('\n') >= (oneLine ? 1 : requests); }));
        hoarder->received.chop(1);
        const QList<QByteArray> answers = hoarder->received.split(oneLine ? ';' : '\n');
        ASSERT_EQ(answers.size(), requests) << oneLine;
        for (int i = 0; i < requests; ++i)
            ASSERT_EQ(answers[i].count(','), 99'999) << oneLine << " " << i;
    }
}

TEST_F(ServerFixture, LineLimitIs64KiB)
{
    auto peer = connectPeer();
    // Trailing blanks are allowed, so this is a full-size line that must be served.
    QByteArray longest = "*IDN?" + QByteArray(ScpiServer::kMaxLineBytes - 5, ' ');
    EXPECT_EQ(peer->ask(longest), kIdn);

    auto other = connectPeer();
    peer->send(QByteArray(ScpiServer::kMaxLineBytes + 10, 'A'));
    EXPECT_EQ(peer->line(), "-102,\"Syntax error; line longer than 65536 bytes\"");
    EXPECT_TRUE(peer->closedByServer());
    EXPECT_EQ(other->ask("*IDN?"), kIdn);

    // The same with a LF that comes too late.
    auto late = connectPeer();
    late->send(QByteArray(ScpiServer::kMaxLineBytes + 1, ' ') + "\n");
    EXPECT_TRUE(late->line().startsWith("-102,"));
    EXPECT_TRUE(late->closedByServer());
}

TEST_F(ServerFixture, ClientsThatLeaveMidAnswerOrMidWaitHarmNobody)
{
    fake.sweepMs = 30;
    auto stayer = connectPeer();
    ASSERT_EQ(stayer->ask(":SWE:POIN 100000;:INIT;*OPC?"), "1");
    {
        auto leaver = connectPeer();
        leaver->send(":TRAC?;:TRAC?;:TRAC?;:TRAC:X?\n:TRAC?\n");
        ASSERT_TRUE(spinUntil([&] { return !leaver->received.isEmpty(); }));
        leaver->socket.abort();
    }
    {
        auto waiter = connectPeer();
        waiter->send(":INIT;*OPC?;:TRAC?\n");
        ASSERT_TRUE(spinUntil([&] { return fake.sweepInFlight(); }));
        waiter->socket.abort();
    }
    {
        auto capturer = connectPeer();
        capturer->send(":HCOP:SDUM:DATA?\n");
        capturer->socket.abort();
    }
    ASSERT_TRUE(spinUntil([&] { return server.clientCount() == 1 && !fake.sweepInFlight(); }));
    EXPECT_EQ(stayer->ask(":INIT;*OPC?;*IDN?"), "1;" + kIdn);
    EXPECT_TRUE(stayer->ask(":HCOP:SDUM:DATA?").startsWith("#"));
}

} // namespace
