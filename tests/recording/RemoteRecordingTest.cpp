/*
 * Drives the headless program over a local TCP socket as a remote user would, and checks which
 * names a client may give a recording. The program runs on a simulated analyzer, and Client
 * connects to the port it prints. Refused names come first, each leaving an error code and no
 * recording; then an accepted name goes through two sweeps and a stop, and the file is opened to
 * count its rows.
 */
#include "../integration/Simulator.h"
#include "HeadlessRecorder.h"

#include <QDir>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace QV {
namespace {

using test::HeadlessRecorder;
using test::RecordingFileReader;
using test::Simulator;

constexpr int kDeadlineMs = 30'000;

// A remote client of the headless program, one line out, one line back.
class Client {
public:
    explicit Client(quint16 port) { socket_.connectToHost(QStringLiteral("127.0.0.1"), port); }
    bool connected() { return socket_.waitForConnected(kDeadlineMs); }
    void send(const QByteArray &line)
    {
        socket_.write(line + '\n');
        socket_.flush();
    }
    // Answers are matched to lines by order alone, so each answer must be read before the next
    // query goes out. The deadline applies to each wait for data, not to the whole answer.
    QByteArray query(const QByteArray &line)
    {
        send(line);
        while (!socket_.canReadLine()) {
            if (!socket_.waitForReadyRead(kDeadlineMs))
                return "<no answer>";
        }
        return socket_.readLine().trimmed();
    }
    // The first error code the client's queue holds, and the queue cleared.
    int error()
    {
        const QByteArray answer = query(":SYST:ERR?");
        // The *OPC? gives the clear an answer to wait for, so the queue is empty before the next
        // line is sent.
        query("*CLS;*OPC?");
        return answer.left(answer.indexOf(',')).toInt();
    }

private:
    QTcpSocket socket_;
};

TEST(RemoteRecording, ClientsNameARecordingOnlyByAPlainFileName)
{
    QTemporaryDir dir;
    Simulator sim;
    HeadlessRecorder app(dir.filePath(QStringLiteral("config")), sim.path(),
                         {QStringLiteral("--remote"), "0"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.process().canReadLine(); }, kDeadlineMs))
        << app.errors().toStdString();
    // Asked for port 0, the program takes a free one and prints it as its first line.
    const quint16 port = static_cast<quint16>(app.process().readLine().trimmed().toUInt());
    Client client(port);
    ASSERT_TRUE(client.connected());
    const QString folder = dir.filePath(QStringLiteral("config/Zoraruva/Zirevizi/recordings"));

    struct Case {
        QByteArray line;
        int error;
    };
    const Case refused[] = {
        {R"(:MMEMory:RECord:STARt "../outside.sqlite")", -257},
        {R"(:MMEM:REC:STAR "/tmp/absolute.sqlite")", -257},
        {R"(:MMEM:REC:STAR "sub/dir.sqlite")", -257},
        {R"(:MMEM:REC:STAR "..")", -257},
        {R"(:MMEM:REC:STAR "")", -257},
        {R"(:MMEM:REC:STAR "back\\slash")", -257},
        {":MMEM:REC:STAR unquoted", -104},
        {":MMEM:REC:STAR", -109},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.line.toStdString());
        client.send(c.line);
        EXPECT_EQ(client.error(), c.error);
        EXPECT_EQ(client.query(":MMEM:REC?"), "0");
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("outside.sqlite"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute.sqlite")));

    client.send(R"(:MMEM:REC:STAR "survey")");
    EXPECT_EQ(client.error(), 0);
    EXPECT_EQ(client.query(":MMEM:REC:STAT?"), "1");
    client.send(R"(:MMEM:REC:STAR "second")");
    EXPECT_EQ(client.error(), -200) << "one recording at a time";
    // Each *OPC? answers once its sweep is over, so both rows are due before the stop.
    EXPECT_EQ(client.query(":INIT;*OPC?"), "1");
    EXPECT_EQ(client.query(":INIT;*OPC?"), "1");
    client.send(":MMEM:REC:STOP");
    EXPECT_EQ(client.query(":MMEM:REC?"), "0");
    EXPECT_EQ(client.query(":MMEM:REC:COUN?"), "2");
    EXPECT_EQ(client.error(), 0);

    // The client gave no suffix; the program adds .sqlite.
    RecordingFileReader reader(QDir(folder).filePath(QStringLiteral("survey.sqlite")));
    ASSERT_TRUE(reader.readable());
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM sweeps")).toInt(), 2);
}

} // namespace
} // namespace QV
