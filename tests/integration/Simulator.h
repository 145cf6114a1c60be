#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace QV::test {

// One rodedu-sim process for one test: started with the given flags, killed at the end.
class Simulator {
public:
    explicit Simulator(const QStringList &arguments = {})
    {
        process_.setProgram(QStringLiteral(RODEDU_SIM_PATH));
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10'000))
            return;
        // The first line it prints is the pty slave's path.
        while (!process_.canReadLine() && process_.waitForReadyRead(10'000)) {
        }
        path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    ~Simulator()
    {
        process_.kill();
        process_.waitForFinished(10'000);
    }
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    QString path() const { return path_; }
    bool running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
    QString path_;
};

} // namespace QV::test
