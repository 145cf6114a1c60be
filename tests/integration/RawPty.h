#pragma once

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace QV::test {

// A bare pseudo-terminal: the link opens the slave, the test plays the analyzer on the master and
// sees the exact bytes on the line.
class RawPty {
public:
    RawPty()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        slave_ = QString::fromLocal8Bit(ptsname(master_));
        termios t{};
        tcgetattr(master_, &t);
        cfmakeraw(&t); // no echo or line editing before the link opens the slave
        tcsetattr(master_, TCSANOW, &t);
    }
    ~RawPty()
    {
        if (master_ >= 0)
            close(master_);
    }
    RawPty(const RawPty &) = delete;
    RawPty &operator=(const RawPty &) = delete;

    QString slavePath() const { return slave_; }

    // Reads until n bytes have come or the time is up.
    QByteArray read(int n, int timeoutMs = 10'000)
    {
        QByteArray out;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{master_, POLLIN, 0};
            if (poll(&fd, 1, 10) <= 0 || !(fd.revents & POLLIN)) {
                // POLLHUP while the slave is not open yet: wait for the link to open it.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            char buf[256];
            const ssize_t got = ::read(master_, buf, std::min<qsizetype>(sizeof buf, n - out.size()));
            if (got > 0)
                out.append(buf, got);
        }
        return out;
    }

    // Reads until the bytes read so far end with tail or the time is up.
    bool readUntil(const QByteArray &tail, int timeoutMs = 10'000)
    {
        QByteArray seen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!seen.endsWith(tail) && std::chrono::steady_clock::now() < deadline)
            seen += read(1, 100);
        return seen.endsWith(tail);
    }

    // Writes that find the line full write less, or nothing, instead of blocking.
    void setNonBlocking() { fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK); }

    void write(const QByteArray &bytes) { (void)!::write(master_, bytes.constData(), bytes.size()); }

    // The cable pulled: the far side of the link's slave goes away for good.
    void hangUp()
    {
        if (master_ >= 0)
            close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    QString slave_;
};

} // namespace QV::test
