#include "recording/RecordingWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace QV {
namespace {

constexpr int kDeadlineMs = 20'000;

SweepRecord Row(int n, int points = 50)
{
    SweepRecord r;
    r.station = QStringLiteral("bench");
    r.startMs = 1'800'000'000'000 + 100LL * n;
    r.endMs = r.startMs + 90;
    r.startHz = 1'000'000;
    r.stopHz = 2'000'000;
    r.points = points;
    r.rbw = QStringLiteral("auto");
    r.attenuation = QStringLiteral("0");
    r.averaging = QStringLiteral("Off");
    r.levels.resize(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i)
        r.levels[static_cast<std::size_t>(i)] = static_cast<float>(-100 + (n * 7 + i) % 60);
    return r;
}

RecordingOptions FileOptions(const QString &path)
{
    RecordingOptions o;
    o.target.path = path;
    o.description.programVersion = QStringLiteral("test");
    return o;
}

// Reads a recording through a connection of its own, as another program would.
struct Reader {
    explicit Reader(const QString &path)
    {
        RecordingTarget target;
        target.path = path;
        QString error;
        if (auto opened = OpenRecordingDatabase(target, name, &error))
            db = *opened;
        readable = db.isValid() && RecordingSchema::prepareForReading(db, RecordingBackend::Sqlite, &error);
    }
    ~Reader()
    {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QVariant scalar(const QString &statement)
    {
        QSqlQuery q(db);
        return q.exec(statement) && q.next() ? q.value(0) : QVariant();
    }
    std::vector<SweepRecord> rows()
    {
        std::vector<SweepRecord> out;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT %1 FROM sweeps ORDER BY id").arg(RecordingSchema::sweepColumns()));
        while (q.next())
            out.push_back(RecordingSchema::readSweep(q));
        return out;
    }
    const QString name = QStringLiteral("reader");
    QSqlDatabase db;
    bool readable = false;
};

TEST(RecordingWriter, RowsAreCommittedWhileTheRecordingGoesOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("live.sqlite"));
    RecordingWriter writer(FileOptions(path));
    for (int n = 0; n < 3; ++n)
        writer.append(Row(n));
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer.status().sweeps == 3; }, kDeadlineMs));
    Reader reader(path);
    ASSERT_TRUE(reader.readable);
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM sweeps")).toInt(), 3);
}

TEST(RecordingWriter, FinishLeavesEveryRowInOrderInASoundFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("done.sqlite"));
    std::vector<SweepRecord> sent;
    {
        RecordingWriter writer(FileOptions(path));
        for (int n = 0; n < 500; ++n) {
            sent.push_back(Row(n, 1 + n % 300));
            writer.append(sent.back());
        }
        writer.finish();
        EXPECT_EQ(writer.status().sweeps, 500);
        EXPECT_FALSE(writer.failed());
    }
    Reader reader(path);
    ASSERT_TRUE(reader.readable);
    EXPECT_EQ(reader.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    std::vector<SweepRecord> read = reader.rows();
    ASSERT_EQ(read.size(), sent.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        sent[i].id = static_cast<std::int64_t>(i + 1);
        ASSERT_EQ(read[i], sent[i]) << i;
    }
}

TEST(RecordingWriter, SplitsIntoNumberedFilesPastTheSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.sqlite"));
    RecordingOptions options = FileOptions(path);
    options.maxFileBytes = 200'000;
    options.commitMs = 1;
    RecordingWriter writer(options);
    // 40 kB of levels a row: each commit is waited for, so each file ends at the first commit past the size.
    for (int n = 0; n < 12; ++n) {
        writer.append(Row(n, 10'000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return writer.status().sweeps == n + 1; }, kDeadlineMs));
    }
    writer.finish();
    int total = 0;
    int files = 0;
    for (int n = 1; QFile::exists(NumberedRecordingPath(path, n)); ++n) {
        Reader reader(NumberedRecordingPath(path, n));
        ASSERT_TRUE(reader.readable) << n;
        const int rows = reader.scalar(QStringLiteral("SELECT count(*) FROM sweeps")).toInt();
        EXPECT_GT(rows, 0) << n;
        total += rows;
        ++files;
    }
    EXPECT_EQ(total, 12);
    EXPECT_GE(files, 2);
}

// Rows committed so far in every file of a split recording, as another program reads them.
int CommittedRows(const QString &path)
{
    int rows = 0;
    for (int n = 1; QFile::exists(NumberedRecordingPath(path, n)); ++n)
        rows += Reader(NumberedRecordingPath(path, n))
                    .scalar(QStringLiteral("SELECT count(*) FROM sweeps"))
                    .toInt();
    return rows;
}

std::int64_t BytesOnDisk(const QString &path)
{
    std::int64_t bytes = 0;
    for (int n = 1; QFile::exists(NumberedRecordingPath(path, n)); ++n) {
        const QString file = NumberedRecordingPath(path, n);
        bytes += QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
    }
    return bytes;
}

// The size shown and the size a file is split at are what the recording holds, not a journal that
// grows to many times its rows before it is folded into the file. Each row is its own commit, as
// in a run whose sweeps take longer than the commit interval.
TEST(RecordingWriter, TheJournalStaysSmallBesideTheRows)
{
    struct Case {
        const char *name;
        int points;
        int rows;
        std::int64_t maxFileBytes;
    };
    const Case cases[] = {{"monitoringRun", 300, 300, 0}, {"splitByTheSize", 10'000, 200, 8'000'000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rec.sqlite"));
        RecordingOptions options = FileOptions(path);
        options.maxFileBytes = c.maxFileBytes;
        options.commitMs = 1;
        RecordingWriter writer(options);
        std::int64_t largest = 0;
        for (int n = 0; n < c.rows; ++n) {
            writer.append(Row(n, c.points));
            ASSERT_TRUE(QTest::qWaitFor([&] { return CommittedRows(path) == n + 1; }, kDeadlineMs));
            largest = std::max(largest, BytesOnDisk(path));
        }
        writer.finish();
        std::int64_t closedBytes = 0;
        int files = 0;
        for (int n = 1; QFile::exists(NumberedRecordingPath(path, n)); ++n) {
            const std::int64_t size = QFileInfo(NumberedRecordingPath(path, n)).size();
            if (c.maxFileBytes > 0 && QFile::exists(NumberedRecordingPath(path, n + 1))) {
                EXPECT_GT(size, c.maxFileBytes / 2) << "file " << n << " was split far below the size";
            }
            closedBytes += size;
            ++files;
        }
        EXPECT_GE(files, c.maxFileBytes > 0 ? 2 : 1);
        EXPECT_LT(largest, closedBytes + 4 * 1024 * 1024) << "the journal outgrew the rows";
    }
}

// The recording stops with one message naming the reason; every committed row stays readable.
// A server that takes each connection and drops it at once, counting them on a thread of its own,
// so that a test thread held up in a wait cannot hold it up too.
class DroppingServer {
public:
    DroppingServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&at), size) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&at), &size) != 0)
            return;
        port_ = ntohs(at.sin_port);
        thread_ = std::thread([this] {
            for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0;) {
                ++accepted;
                ::close(c);
            }
        });
    }
    ~DroppingServer()
    {
        ::shutdown(fd_, SHUT_RDWR); // ends the accept
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }

    std::atomic<int> accepted{0};

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Rows for a server that cannot be reached wait in the spool for the next recording. The stop
// tries no connection of its own then: against a host that does not answer, each try holds the
// program for the whole connect timeout.
TEST(RecordingWriter, AStopWhileTheServerIsAwayLeavesTheRowsInTheSpoolWithoutAnotherTry)
{
    QTemporaryDir dir;
    DroppingServer server;
    ASSERT_NE(server.port(), 0);
    QString error;
    const auto target = ParseRecordingTarget(
        QStringLiteral("postgresql://rodedu@127.0.0.1:%1/survey").arg(server.port()), &error);
    ASSERT_TRUE(target) << error.toStdString();
    RecordingOptions options;
    options.target = *target;
    options.spoolPath = dir.filePath(QStringLiteral("spool.sqlite"));
    options.description.programVersion = QStringLiteral("test");
    options.commitMs = 1;
    RecordingWriter writer(options);
    QSignalSpy reach(&writer, &RecordingWriter::serverChanged);
    writer.append(Row(0));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !reach.isEmpty() && writer.status().sweeps == 1; }, kDeadlineMs));
    EXPECT_FALSE(reach.at(0).at(0).toBool());
    const int tried = server.accepted;
    EXPECT_GE(tried, 1);
    writer.finish();
    EXPECT_EQ(server.accepted, tried);
    EXPECT_EQ(writer.status().waiting, 1);
}

TEST(RecordingWriter, AFileThatCannotBeOpenedStopsWithTheReason)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Case {
        QString path;
        const char *reason;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("missing/r.sqlite")), "does not exist"},
        {dir.path(), "is a folder"},
        {dir.filePath(QStringLiteral("plain/r.sqlite")), "is not a folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        RecordingWriter writer(FileOptions(c.path));
        QSignalSpy failed(&writer, &RecordingWriter::failedWith);
        writer.append(Row(0));
        ASSERT_TRUE(failed.wait(kDeadlineMs));
        writer.finish();
        ASSERT_EQ(failed.size(), 1);
        const QString reason = failed.at(0).at(0).toString();
        EXPECT_TRUE(reason.startsWith(QStringLiteral("Recording stopped: cannot write ") + c.path))
            << reason.toStdString();
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
    }
}

// A small file system of its own, mounted for one test (needs root). The system calls, not the mount
// program: a fork while the writer's thread runs is what the thread checker cannot follow.
class SmallDisk {
public:
    SmallDisk(const QString &folder, const QString &options) : folder_(QFile::encodeName(folder))
    {
        mounted_ = geteuid() == 0 && ::mount("tmpfs", folder_.constData(), "tmpfs", 0,
                                             QFile::encodeName(options).constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    void remountReadOnly()
    {
        ::mount(nullptr, folder_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
    }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

TEST(RecordingWriter, AFullDiskStopsTheRecordingOnceAndKeepsTheFileReadable)
{
    QTemporaryDir dir;
    SmallDisk disk(dir.path(), QStringLiteral("size=1m"));
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    const QString path = dir.filePath(QStringLiteral("full.sqlite"));
    RecordingOptions options = FileOptions(path);
    options.commitMs = 1;
    RecordingWriter writer(options);
    QSignalSpy failed(&writer, &RecordingWriter::failedWith);
    int n = 0;
    // 40 kB a row: the disk is full after a few dozen.
    while (failed.isEmpty() && n < 200) {
        writer.append(Row(n++, 10'000));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !failed.isEmpty() || writer.status().sweeps == n; }, kDeadlineMs));
    }
    for (int more = 0; more < 5; ++more)
        writer.append(Row(n++, 10'000));
    writer.finish();
    ASSERT_EQ(failed.size(), 1);
    const QString reason = failed.at(0).at(0).toString();
    EXPECT_TRUE(reason.contains(QLatin1String("the disk is full"))) << reason.toStdString();
    Reader reader(path);
    ASSERT_TRUE(reader.readable);
    EXPECT_EQ(reader.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM sweeps")).toInt(), writer.status().sweeps);
    EXPECT_GT(writer.status().sweeps, 0);
}

// Rows handed over faster than they are committed (here: all before the first commit is due) must
// not wait for one transaction larger than the disk, which would lose every one of them.
TEST(RecordingWriter, RowsThatPileUpAreCommittedInPiecesSoAFullDiskKeepsTheFirst)
{
    QTemporaryDir dir;
    SmallDisk disk(dir.path(), QStringLiteral("size=2m"));
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    const QString path = dir.filePath(QStringLiteral("piled.sqlite"));
    RecordingOptions options = FileOptions(path);
    options.commitMs = 600'000;
    RecordingWriter writer(options);
    QSignalSpy failed(&writer, &RecordingWriter::failedWith);
    // 100 rows of 40 kB: twice the disk.
    for (int n = 0; n < 100; ++n)
        writer.append(Row(n, 10'000));
    writer.finish();
    ASSERT_EQ(failed.size(), 1);
    Reader reader(path);
    ASSERT_TRUE(reader.readable);
    EXPECT_EQ(reader.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM sweeps")).toInt(), writer.status().sweeps);
    EXPECT_GT(writer.status().sweeps, 0);
}

TEST(RecordingWriter, AReadOnlyDiskStopsTheRecordingWithTheReason)
{
    QTemporaryDir dir;
    SmallDisk disk(dir.path(), QStringLiteral("size=1m"));
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    disk.remountReadOnly();
    const QString path = dir.filePath(QStringLiteral("ro.sqlite"));
    RecordingWriter writer(FileOptions(path));
    QSignalSpy failed(&writer, &RecordingWriter::failedWith);
    writer.append(Row(0));
    ASSERT_TRUE(failed.wait(kDeadlineMs));
    writer.finish();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().contains(QLatin1String("read-only")))
        << failed.at(0).at(0).toString().toStdString();
}

} // namespace
} // namespace QV
