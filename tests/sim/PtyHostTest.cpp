/*
 * Runs the rodedu-sim program as a child process and talks to it over its pseudo-terminal,
 * covering what needs a real line: raw bytes, hang-ups, the symlink, the log and the exit status.
 * SimProcess starts the program and reads the pty paths it prints; Client opens such a path and
 * collects bytes until an expected text arrives. A test therefore takes a path with NextLine
 * before it opens a client, and calls Stop before it looks at what the program leaves behind.
 * Waiting here takes real time, so the reads have time limits.
 */
#include "../PathFromTest.h"
#include "ReplyDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program; it is handed on so that the child gets the test's
// environment.
extern char **environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The real rodedu-sim, started with its arguments; stopped with SIGTERM at the end of the test.
class SimProcess {
public:
    // Takes the arguments by value because it puts the program's path in front and needs writable
    // strings for argv.
    explicit SimProcess(std::vector<std::string> arguments)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        arguments.insert(arguments.begin(), QV::test::pathFromTest(RODEDU_SIM_PATH));
        std::vector<char *> argv;
        // These pointers reach into the strings, so the arguments must not change between here and
        // the spawn.
        for (std::string &a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout becomes the pipe's write end, and the child does not keep the read
        // end.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // posix_spawn returns an error number instead of setting -1, and the pid is then
        // unspecified, so it is reset to mean "not running".
        if (posix_spawn(&pid_, arguments.front().c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // While the parent held this end open, reading would not see an end of file after the
        // simulator exits.
        close(out[1]);
        stdout_ = fdopen(out[0], "r");
    }

    ~SimProcess()
    {
        // The simulator is stopped before its pipe is closed, so it does not write to a pipe
        // without a reader.
        Stop();
        if (stdout_)
            std::fclose(stdout_);
    }

    // The next line of the simulator's stdout (a pty path), or empty after 10 s.
    std::string NextLine()
    {
        pollfd fd{fileno(stdout_), POLLIN, 0};
        if (pid_ < 0 || poll(&fd, 1, 10'000) <= 0)
            return {};
        char line[256] = {};
        if (!std::fgets(line, sizeof line, stdout_))
            return {};
        std::string text(line);
        // fgets keeps the newline, and a path that still had it could not be opened.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // Exit status after SIGTERM, -1 when it did not end cleanly.
    int Stop()
    {
        // A second call returns the stored status, so a test may stop the simulator itself and
        // leave the destructor nothing to do.
        if (pid_ < 0)
            return status_;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 1000 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(10ms);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::FILE *stdout_ = nullptr;
};

// A client with plain POSIX calls, as any serial program opens a port.
class Client {
public:
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, whose hang-up could
    // end the test with SIGHUP.
    explicit Client(const std::string &path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY))
    {
        termios tio{};
        if (fd_ >= 0 && tcgetattr(fd_, &tio) == 0) {
            // Raw mode turns off echo, line buffering and the translation of CR and LF, any of
            // which would spoil binary scan data.
            cfmakeraw(&tio);
            tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~Client()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool IsOpen() const { return fd_ >= 0; }

    void Write(const std::string &text)
    {
        ASSERT_EQ(write(fd_, text.data(), text.size()), ssize_t(text.size()));
    }

    // Reads until `until` has arrived after `from` bytes of what was read, the line hangs up, or the
    // patience runs out.
    std::vector<std::uint8_t> ReadUntil(const std::string &until, std::size_t from = 0,
                                        std::chrono::milliseconds patience = 10s)
    {
        std::vector<std::uint8_t> bytes;
        const auto deadline = Clock::now() + patience;
        while (Clock::now() < deadline) {
            // Searching all the bytes so far finds a text split between two reads. The min keeps
            // the start inside the vector while fewer than `from` bytes have come.
            const std::string tail(bytes.begin() + std::min(from, bytes.size()), bytes.end());
            if (tail.find(until) != std::string::npos)
                break;
            pollfd fd{fd_, POLLIN, 0};
            // Short waits let the loop look at the deadline again; a quiet 100 ms is not the end.
            if (poll(&fd, 1, 100) <= 0)
                continue;
            std::uint8_t buffer[65536];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            // On Linux, reading a pty whose other side has closed fails with an error instead of
            // returning 0, so both count as a hang-up.
            if (n <= 0) {
                hungUp_ = true;
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }
    bool HungUp() const { return hungUp_; }

private:
    int fd_;
    bool hungUp_ = false;
};

std::string TempPath(const std::string &name)
{
    // The process id keeps test programs running side by side off each other's files.
    return (std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))).string();
}

std::string AsText(const std::vector<std::uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(PtyHost, ServesOneClientAfterAnotherOverARawLine)
{
    const std::string log = TempPath("rodedu-sim-log");
    // A log left under the same process id would mix its events with this run's.
    std::filesystem::remove(log);
    SimProcess sim({"--points-per-second", "0", "--noise", "0", "--log", log});
    const std::string path = sim.NextLine();
    ASSERT_TRUE(path.starts_with("/dev/pts/")) << path;
    {
        // The block closes this client before the next one opens the same path, so the pty has to
        // survive its client.
        Client client(path);
        ASSERT_TRUE(client.IsOpen());
        client.Write("info\r\n");
        const std::string text = AsText(client.ReadUntil("ch>"));
        EXPECT_TRUE(text.starts_with("info\r\n")) << text;
        EXPECT_NE(text.find("Rodedu"), std::string::npos);
    }
    {
        Client client(path);
        ASSERT_TRUE(client.IsOpen());
        // More than 300,000 bytes come back, several times the read buffer, so the reply is put
        // together from many reads.
        client.Write("scanraw 0 300000000 100000\r\n");
        const auto bytes = client.ReadUntil("ch>", 30);
        const auto scan = simtest::DecodeScan(bytes);
        ASSERT_TRUE(scan.ok) << "no byte may be translated on the way";
        EXPECT_EQ(scan.raw.size(), 100'000u);
        EXPECT_EQ(scan.after, "ch> ");
    }
    // The simulator is stopped before the log is read, so the log is complete.
    EXPECT_EQ(sim.Stop(), 0);
    std::ifstream in(log);
    std::vector<std::string> events;
    // Drops everything up to the first space and compares the rest. A line without a space stays
    // whole, since npos + 1 wraps to 0.
    for (std::string line; std::getline(in, line);)
        events.push_back(line.substr(line.find(' ') + 1));
    EXPECT_EQ(events, (std::vector<std::string>{"rx info", "rx scanraw 0 300000000 100000", "sweep-end"}));
    std::filesystem::remove(log);
}

TEST(PtyHost, HangUpRemovesTheLinkAndTheAnalyzerComesBackBehindIt)
{
    const std::string link = TempPath("rodedu-sim-link");
    SimProcess sim(
        {"--link", link, "--hangup-after", "200", "--back-after", "100", "--points-per-second", "0"});
    const std::string first = sim.NextLine();
    ASSERT_FALSE(first.empty());
    // The link must already be in place when the path is printed, because it is read right after.
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), first);
    {
        Client client(link);
        ASSERT_TRUE(client.IsOpen());
        client.Write("scanraw 0 300000000 300\r\n");
        // The whole reply would be 931 bytes and is cut at 200, so the prompt does not come and
        // the hang-up ends the read.
        const auto bytes = client.ReadUntil("ch>");
        EXPECT_EQ(bytes.size(), 200u);
        EXPECT_TRUE(client.HungUp());
    }
    // Waiting for the new path first means the link is not opened while it is away.
    const std::string second = sim.NextLine();
    ASSERT_FALSE(second.empty()) << "a fresh pty after the hang-up";
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), second);
    {
        Client client(link);
        ASSERT_TRUE(client.IsOpen());
        client.Write("scanraw 0 300000000 300\r\n");
        EXPECT_TRUE(simtest::DecodeScan(client.ReadUntil("ch>", 30)).ok) << "the hang-up does not fire again";
    }
    EXPECT_EQ(sim.Stop(), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link)) << "the link goes with the simulator";
}

TEST(PtyHost, AStalledReplyEndsThereAndTheNextCommandIsAnsweredWhole)
{
    SimProcess sim({"--stall-after", "100", "--points-per-second", "0"});
    Client client(sim.NextLine());
    ASSERT_TRUE(client.IsOpen());
    client.Write("scanraw 0 300000000 300\r\n");
    // Nothing more comes, so read for a while and take what arrived.
    const auto stalled = client.ReadUntil("ch>", 0, 500ms);
    EXPECT_EQ(stalled.size(), 100u);
    // A stall leaves the line open, which is why the same client can send the next command.
    EXPECT_FALSE(client.HungUp());
    client.Write("info\r\n");
    const std::string text = AsText(client.ReadUntil("ch>"));
    // Had the rest of the cut scan only been held back, it would turn up here before the echo.
    EXPECT_TRUE(text.starts_with("info\r\n")) << text;
    EXPECT_TRUE(text.ends_with("ch> "));
}

} // namespace
