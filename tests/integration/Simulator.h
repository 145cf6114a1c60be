#pragma once

#include "../PathFromTest.h"

#include <QString>
#include <QStringList>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace QV::test {

// One rodedu-sim process for one test: started with the given flags, killed at the end.
// Started with fork/exec rather than QProcess, whose raw clone() ThreadSanitizer cannot follow.
class Simulator {
public:
    explicit Simulator(const QStringList &arguments = {})
    {
        std::vector<std::string> args{pathFromTest(RODEDU_SIM_PATH)};
        for (const QString &a : arguments)
            args.push_back(a.toStdString());
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        if (pipe(out) != 0)
            return;
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // A test that dies without its destructors (a sanitizer halting it) must not leave the
            // simulator behind holding ctest's output pipe open.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        stdout_ = out[0];
        path_ = QString::fromStdString(readLine());
    }
    ~Simulator()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stdout_ >= 0)
            close(stdout_);
    }
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    // The pty slave's path, the first line the simulator prints.
    QString path() const { return path_; }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    std::string readLine()
    {
        std::string line;
        char c = 0;
        pollfd fd{stdout_, POLLIN, 0};
        while (poll(&fd, 1, 10'000) > 0 && read(stdout_, &c, 1) == 1 && c != '\n')
            line.push_back(c);
        return line;
    }

    pid_t pid_ = -1;
    int stdout_ = -1;
    QString path_;
};

} // namespace QV::test
