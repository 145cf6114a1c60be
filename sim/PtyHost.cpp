/*
 * Puts the analyzer behind a pseudo terminal and plays its replies to the client on the slave
 * side. Run loops over one ppoll that waits for a signal, for input or for the due time of the
 * next piece; input goes to the analyzer, and one reply at a time is written back.
 * InstallSignalHandlers belongs before Run, as the loop learns of a stop signal through the pipe
 * made there. A hang-up closes the pty, and a new one follows after backAfter_ with a fresh
 * analyzer session.
 */
#include "PtyHost.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

using namespace std::chrono_literals;

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    // The interrupted code may be about to read errno, so it is put back. A failed write on a full
    // pipe does no harm, since a byte is already waiting there.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

timespec ToTimespec(std::chrono::nanoseconds duration)
{
    // ppoll refuses a negative time, which a deadline that has just passed would give.
    if (duration < 0ns)
        duration = 0ns;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

// With no client on the slave side the master reports a hang-up until the next open.
constexpr auto kAbsentPoll = 5ms;
// Long enough for a client to read what was written, short against any test's patience.
constexpr auto kHangUpGrace = 20ms;

} // namespace

PtyHost::PtyHost(Analyzer &analyzer, EventLog &log, std::string link, std::chrono::milliseconds backAfter)
    : analyzer_(analyzer), log_(log), link_(std::move(link)), backAfter_(backAfter)
{
}

PtyHost::~PtyHost()
{
    ClosePty();
}

bool PtyHost::InstallSignalHandlers()
{
    // Non-blocking, so the handler can never hang in its write. The byte is not read back out, so
    // the pipe stays readable and later waits see the stop as well.
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    return true;
}

bool PtyHost::OpenPty()
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("rodedu-sim: posix_openpt");
        if (master >= 0)
            close(master);
        return false;
    }
    std::array<char, 128> name{};
    if (ptsname_r(master, name.data(), name.size()) != 0) {
        std::perror("rodedu-sim: ptsname");
        close(master);
        return false;
    }
    // Raw on the slave side, so no byte of a scan reply or a capture is translated.
    const int slave = open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slave < 0 || tcgetattr(slave, &tio) != 0) {
        std::perror("rodedu-sim: slave");
        if (slave >= 0)
            close(slave);
        close(master);
        return false;
    }
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(slave, TCSANOW, &tio);
    // Having been opened and closed once, the slave side makes the master report a hang-up, which
    // ClientPresent relies on to tell that nobody is there yet.
    close(slave);
    // ReadInput reads until nothing is left and WriteDue may meet a full buffer; either would
    // block the loop otherwise.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
    clientPresent_ = false;

    if (!link_.empty()) {
        // A new name moved over the old one, so a client never sees the link missing or half made.
        const std::string temporary = link_ + ".new" + std::to_string(getpid());
        unlink(temporary.c_str());
        if (symlink(name.data(), temporary.c_str()) != 0 || rename(temporary.c_str(), link_.c_str()) != 0) {
            std::perror("rodedu-sim: link");
            unlink(temporary.c_str());
        }
    }
    // Printed even when the link could not be made, as the pty works without it. Flushed because
    // stdout may be a pipe, which is buffered.
    std::printf("%s\n", name.data());
    std::fflush(stdout);
    return true;
}

void PtyHost::ClosePty()
{
    // Makes a second call harmless, such as the destructor's after Run has already closed.
    if (master_ < 0)
        return;
    close(master_);
    master_ = -1;
    clientPresent_ = false;
    replyActive_ = false;
    hangUpAt_.reset();
    if (!link_.empty())
        unlink(link_.c_str());
}

bool PtyHost::ClientPresent() const
{
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, 0) < 0)
        return false;
    // Input counts as presence even together with a hang-up: a client that wrote and left at once
    // still has bytes to be read.
    return (fd.revents & POLLIN) || !(fd.revents & POLLHUP);
}

void PtyHost::ClientGone()
{
    // Whatever was still to be sent would go to nobody; a device's USB link drops it just so.
    clientPresent_ = false;
    replyActive_ = false;
    // Drops only the unfinished line; complete ones stay queued and are carried out by Run.
    analyzer_.ResetInput();
}

bool PtyHost::WaitForSignal(std::chrono::nanoseconds timeout)
{
    pollfd fd{g_signalPipe[0], POLLIN, 0};
    const timespec ts = ToTimespec(timeout);
    if (ppoll(&fd, 1, &ts, nullptr) > 0 && (fd.revents & POLLIN))
        stopping_ = true;
    return stopping_;
}

void PtyHost::ReadInput()
{
    std::array<std::uint8_t, 4096> buffer{};
    while (true) {
        const ssize_t n = read(master_, buffer.data(), buffer.size());
        if (n > 0) {
            for (const std::string &line :
                 analyzer_.Receive(std::span(buffer.data(), static_cast<std::size_t>(n))))
                log_.Write("rx", line);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // On Linux a master whose slave side has been closed fails to read with EIO instead of
        // returning 0.
        if (n == 0 || errno == EIO)
            ClientGone();
        return;
    }
}

void PtyHost::StartNextReply()
{
    // Loops because a reply without pieces, as from a silent analyzer, is finished at once and the
    // next line can be taken.
    while (!replyActive_ && analyzer_.HasPendingLine()) {
        reply_ = analyzer_.NextReply();
        replyStart_ = Clock::now();
        piece_ = 0;
        written_ = 0;
        replyActive_ = true;
        if (reply_.pieces.empty())
            FinishReply();
    }
}

void PtyHost::FinishReply()
{
    replyActive_ = false;
    if (reply_.hangUp)
        hangUpAt_ = Clock::now() + kHangUpGrace;
}

void PtyHost::WriteDue()
{
    while (replyActive_ && replyStart_ + reply_.pieces[piece_].at <= Clock::now()) {
        const Piece &piece = reply_.pieces[piece_];
        // Piece ends are offsets into the whole reply: if a piece ends at 64 and 40 bytes are out,
        // the next write asks for 24.
        const ssize_t n = write(master_, reply_.bytes.data() + written_, piece.end - written_);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EIO)
                ClientGone();
            return; // EAGAIN: the client has not read yet; poll says when it has
        }
        written_ += static_cast<std::size_t>(n);
        if (written_ < piece.end)
            continue;
        // Logged only once the piece has been written in full.
        if (piece.sweepEnd)
            log_.Write("sweep-end");
        if (++piece_ == reply_.pieces.size())
            FinishReply();
    }
}

// False means that the first pty could not be opened; later failures end the loop but still return
// true.
bool PtyHost::Run()
{
    if (!OpenPty())
        return false;
    while (!stopping_) {
        if (master_ < 0) {
            // Unplugged after a hang-up: back after a while under a new pty, behind the same link.
            if (WaitForSignal(backAfter_) || !OpenPty())
                break;
            analyzer_.NewSession();
            continue;
        }
        if (hangUpAt_ && Clock::now() >= *hangUpAt_) {
            ClosePty();
            continue;
        }
        if (!clientPresent_) {
            clientPresent_ = ClientPresent();
            if (!clientPresent_) {
                // Lines read before the client left still act on the analyzer; their answers go nowhere.
                while (analyzer_.HasPendingLine() && !hangUpAt_) {
                    // No grace time here, as nobody is reading. Lines still queued are dropped by
                    // NewSession.
                    if (analyzer_.NextReply().hangUp)
                        hangUpAt_ = Clock::now();
                }
                // A sleep that a signal can end. Polling the master instead would return at once
                // with its hang-up and spin.
                WaitForSignal(kAbsentPoll);
                continue;
            }
        }
        // Once a hang-up is set, no further reply is started.
        if (!hangUpAt_)
            StartNextReply();

        std::array<pollfd, 2> fds{{{g_signalPipe[0], POLLIN, 0}, {master_, POLLIN, 0}}};
        timespec timeout{};
        const timespec *timeoutPointer = nullptr;
        if (hangUpAt_) {
            timeout = ToTimespec(*hangUpAt_ - Clock::now());
            timeoutPointer = &timeout;
        } else if (replyActive_) {
            const Clock::time_point due = replyStart_ + reply_.pieces[piece_].at;
            const Clock::time_point now = Clock::now();
            if (due <= now) {
                // Asked for only when a piece is due; a writable master would otherwise wake the
                // loop again and again. With neither a reply nor a hang-up to wait for, there is
                // no timeout.
                fds[1].events |= POLLOUT;
            } else {
                timeout = ToTimespec(due - now);
                timeoutPointer = &timeout;
            }
        }
        if (ppoll(fds.data(), fds.size(), timeoutPointer, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("rodedu-sim: poll");
            break;
        }
        if (fds[0].revents & POLLIN)
            break;
        // Input goes before the hang-up, so a leaving client's last bytes are still read.
        if (fds[1].revents & POLLIN)
            ReadInput();
        else if (fds[1].revents & (POLLHUP | POLLERR))
            ClientGone();
        // Checked again because the steps above may have found the client gone and dropped the
        // reply.
        if (clientPresent_ && master_ >= 0 && replyActive_)
            WriteDue();
    }
    ClosePty();
    return true;
}

} // namespace sim
