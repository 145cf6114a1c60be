// Every file the program writes is replaced only after a complete write: a failing write, here a
// file size limit in a forked child, leaves the old file byte for byte and names the system's reason.
#include "storage/PictureFile.h"
#include "storage/SettingsCodec.h"
#include "storage/TraceCsv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace QV {
namespace {

using WriteFunction = std::function<StorageResult(const QString &path)>;

struct Writer {
    const char *name;
    WriteFunction write;
};

StorageResult Picture(const QString &path, int type)
{
    QImage image(320, 240, QImage::Format_RGB888);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            image.setPixel(x, y, qRgb(x & 0xFF, y, (x * y) & 0xFF));
    const QString error = SaveScreenImage(image, path, type);
    return {error.isEmpty(), error};
}

const std::vector<Writer> &Writers()
{
    static const std::vector<Writer> writers{
        {"settings",
         [](const QString &path) {
             SettingsRecord record;
             record.portName = QStringLiteral("/dev/serial/by-id/usb-analyzer-if00");
             record.centerHz = -12'345'678;
             return WriteConfiguration(path, record);
         }},
        {"trace csv",
         [](const QString &path) {
             TraceStore store;
             store.Measurement.points.resize(1000);
             store.Storage.points.resize(1000);
             for (std::size_t i = 0; i < 1000; ++i) {
                 store.Measurement.points[i].x = 100.0 + 0.123456789 * static_cast<double>(i);
                 store.Measurement.points[i].y = -80.0 - 0.001 * static_cast<double>(i);
             }
             return WriteData(path, store, false);
         }},
        {"jpeg", [](const QString &path) { return Picture(path, 0); }},
        {"bmp", [](const QString &path) { return Picture(path, 1); }},
        {"gif", [](const QString &path) { return Picture(path, 2); }},
    };
    return writers;
}

QByteArray Contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot open>";
    return file.readAll();
}

void Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Runs write in a forked child that may not write any file past `limit` bytes; a write beyond it
// fails with EFBIG, as a full disk fails with ENOSPC, instead of killing the child.
StorageResult WriteUnderFileSizeLimit(rlim_t limit, const QString &path, const WriteFunction &write)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {true, QStringLiteral("pipe failed")};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        rlimit fileSize{};
        getrlimit(RLIMIT_FSIZE, &fileSize);
        fileSize.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &fileSize);
        std::signal(SIGXFSZ, SIG_IGN);
        const StorageResult result = write(path);
        const QByteArray reply = QByteArray(result.ok ? "1" : "0") + result.description.toUtf8();
        const ssize_t sent = ::write(pipeFds[1], reply.constData(), static_cast<std::size_t>(reply.size()));
        _exit(sent == reply.size() ? 0 : 1);
    }
    close(pipeFds[1]);
    QByteArray reply;
    char chunk[512];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        reply.append(chunk, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writing child failed";
    if (reply.isEmpty())
        return {true, QStringLiteral("no reply from the child")};
    return {reply.startsWith('1'), QString::fromUtf8(reply.mid(1))};
}

TEST(SafeWrite, FailedWriteLeavesTheOldFileAndNamesTheReason)
{
    const QByteArray old = "the good old file\r\n" + QByteArray(300, 'o');
    for (const Writer &writer : Writers()) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString whole = dir.filePath("whole");
        ASSERT_TRUE(writer.write(whole).ok);
        const qint64 size = QFileInfo(whole).size();
        ASSERT_GT(size, 64);
        const QString target = dir.filePath("target");
        Put(target, old);

        // Half the file gets through before the limit stops it, as on a disk that fills up.
        const StorageResult result =
            WriteUnderFileSizeLimit(static_cast<rlim_t>(size / 2), target, writer.write);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.description.toStdString(), std::strerror(EFBIG));
        EXPECT_EQ(Contents(target), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"target", "whole"}))
            << "no temporary file is left behind";
    }
}

TEST(SafeWrite, SuccessfulWriteReplacesALongerFileWhole)
{
    for (const Writer &writer : Writers()) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        const QString whole = dir.filePath("whole");
        ASSERT_TRUE(writer.write(whole).ok);
        const QString target = dir.filePath("target");
        Put(target, QByteArray(1'000'000, 'x'));
        const StorageResult result = writer.write(target);
        ASSERT_TRUE(result.ok) << result.description.toStdString();
        EXPECT_EQ(Contents(target), Contents(whole));
    }
}

TEST(SafeWrite, NewFilesGetTheUsualPermissionsAndOldOnesKeepTheirs)
{
    const mode_t previous = umask(022);
    for (const Writer &writer : Writers()) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        const QString fresh = dir.filePath("fresh");
        ASSERT_TRUE(writer.write(fresh).ok);
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0644u);

        const QString own = dir.filePath("own");
        Put(own, "old");
        ASSERT_EQ(chmod(QFile::encodeName(own).constData(), 0640), 0);
        ASSERT_TRUE(writer.write(own).ok);
        ASSERT_EQ(stat(QFile::encodeName(own).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0640u);
    }
    umask(previous);
}

// A full device of the test's own where it may make one, so that a writer which wrongly replaces it
// cannot take the system's /dev/full with it; without that right /dev cannot be written into either.
QString FullDevice(const QTemporaryDir &dir)
{
    const QString own = dir.filePath("full");
    if (mknod(QFile::encodeName(own).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        return own;
    return QStringLiteral("/dev/full");
}

TEST(SafeWrite, DevicesAndFifosAreWrittenInPlaceAndStayWhatTheyAre)
{
    for (const Writer &writer : Writers()) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        const QString whole = dir.filePath("whole");
        ASSERT_TRUE(writer.write(whole).ok);

        // A full device fails with its own reason and stays a device.
        const QString device = FullDevice(dir);
        const StorageResult full = writer.write(device);
        EXPECT_FALSE(full.ok);
        EXPECT_EQ(full.description.toStdString(), std::strerror(ENOSPC));
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(device).constData(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));

        // A FIFO hands every byte to its reader and stays a FIFO. The reading end is opened first, for
        // reading and writing, so the writer's open never waits and the reader can be woken below.
        const QString fifo = dir.filePath("fifo");
        const QByteArray fifoName = QFile::encodeName(fifo);
        ASSERT_EQ(mkfifo(fifoName.constData(), 0600), 0);
        const int fd = ::open(fifoName.constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        const qsizetype expected = Contents(whole).size();
        QByteArray received;
        std::thread reader([&] {
            char chunk[4096];
            while (received.size() < expected) {
                const ssize_t n =
                    ::read(fd, chunk, std::min<std::size_t>(sizeof chunk, expected - received.size()));
                if (n <= 0)
                    break;
                received.append(chunk, n);
            }
        });
        const StorageResult piped = writer.write(fifo);
        const bool stillFifo = stat(fifoName.constData(), &info) == 0 && S_ISFIFO(info.st_mode);
        if (!piped.ok || !stillFifo) {
            // Nothing more is coming: fill the reader up so it ends, with bytes that cannot match.
            const QByteArray filler(expected, '\xA5');
            (void)!::write(fd, filler.constData(), static_cast<std::size_t>(filler.size()));
        }
        reader.join();
        ::close(fd);
        EXPECT_TRUE(stillFifo);
        EXPECT_TRUE(piped.ok) << piped.description.toStdString();
        EXPECT_EQ(received, Contents(whole));
    }
}

} // namespace
} // namespace QV
