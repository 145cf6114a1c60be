#pragma once

#include "Analyzer.h"
#include "device/AnalyzerLink.h"
#include "device/ScanDecoder.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace QV::sessiontest {

// The virtual analyzer's answers without a line: the scene and the replies of rodedu-sim, on one
// port name that only a stand-in link can open. It outlives the sessions that talk to it, so a
// fresh session finds the same analyzer, as a restarted program does.
struct StandInAnalyzer {
    explicit StandInAnalyzer(const QString &portName);

    QString portName;
    sim::Analyzer analyzer;
    // Every command line the analyzer received, in order, as rodedu-sim's log lists them.
    QStringList received;
    // Unplugged while the link reconnects: commands and scans do not reach it and fail without a
    // box, as the real link's do.
    bool away = false;
};

// An in-process analyzer link for the session's tests. Jobs run one at a time in the order they
// were posted, each in its own turn of the event loop; what a job reports reaches the session
// after the job, in order, with a job's messages before its callback, as over the serial thread.
// Only the stand-in analyzer's port opens; anything else fails as a missing port does. A failure
// text is shown once per intent. A lost port, a silent analyzer and capture are the real link's
// to show, over a pty.
class StandInLink : public AnalyzerLink {
    Q_OBJECT

public:
    explicit StandInLink(std::shared_ptr<StandInAnalyzer> analyzer, QObject *parent = nullptr);

    QStringList systemPortNames() const override { return {}; }
    void setPortName(const QString &name) override;
    QString portName() const override { return portName_; }
    // The stand-in answers "info" as rodedu-sim does but keeps no text of it.
    QString analyzerInfo() const override { return {}; }
    QString openPortName() const override { return open_ ? portName_ : QString(); }
    bool isOpen() const override { return open_; }
    bool reconnectingNow() const override { return analyzer_->away; }
    void beginIntent() override { ++intent_; }
    void setLogging(bool on) override { logging_ = on; }
    void setScale(double perdB, double zerodB) override;

    void Send(const QString &t, DoneCallback done = {}) override;
    void scan(std::int64_t startHz, std::int64_t stopHz, int points) override;
    void CheckSweeper(const QString &portName, FoundCallback done) override;
    void probePorts(const QStringList &names, ProgressCallback progress, PortsCallback done) override;
    void openPort(const QString &name, OpenCallback done) override;
    void closePort(DoneCallback done = {}) override;
    void capture() override;

private:
    using Job = std::function<void()>;

    void post(Job job);
    void runNext();
    // The session's side of a job's report, delivered once the job is over.
    void toWindow(std::function<void()> fn) { outbox_.push_back(std::move(fn)); }
    void logCommand(const QString &t);
    void report(const UserMessage &message);
    void sendFailed();
    bool ensureOpen();
    bool openLine();
    void closeLine();
    // The analyzer's answer to one line, as it received it.
    sim::Reply answer(const QString &line);

    std::shared_ptr<StandInAnalyzer> analyzer_;
    QString portName_;
    std::deque<std::pair<std::uint64_t, Job>> jobs_;
    std::vector<std::function<void()>> outbox_;
    bool running_ = false;
    bool scheduled_ = false;
    std::uint64_t intent_ = 0;
    std::uint64_t jobIntent_ = 0;
    QSet<QString> shown_;
    bool open_ = false;
    bool openShown_ = false; // the last state openChanged reported
    bool logging_ = false;
    ScanDecoder decoder_;
};

} // namespace QV::sessiontest
