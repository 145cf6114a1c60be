/*
 * Plays the link to the analyzer by passing commands to a simulated analyzer in the same process.
 * Requests only queue a job through post(); runNext() then runs one job per event-loop turn and
 * delivers the gathered reports after the job has ended. Results therefore follow the order of the
 * requests, and a caller sees none without a running event loop. The port name and the open state
 * carry over from one job to the next, so what a command meets depends on the jobs before it.
 */
#include "StandInLink.h"

#include "device/ByteSource.h"
#include "device/ScanRing.h"

#include <QMetaObject>

#include <algorithm>
#include <cstring>

namespace QV::sessiontest {

namespace {

// Without noise the levels of a sweep are repeatable and can be compared with the scene, and
// without pacing a test does not wait for points.
sim::Options ExactAndUnpaced()
{
    sim::Options options;
    options.noiseDb = 0.0;
    options.pointsPerSecond = 0.0;
    return options;
}

// A reply's bytes as the port would hand them over.
class ReplySource : public ByteSource {
public:
    // Holds a reference, not a copy, so the reply must outlive the source; in scan() both are
    // locals of the same job.
    explicit ReplySource(const std::vector<std::uint8_t> &bytes) : bytes_(bytes) {}

    std::int64_t bytesAvailable() override { return static_cast<std::int64_t>(bytes_.size() - at_); }
    std::int64_t read(std::uint8_t *data, std::int64_t maxSize) override
    {
        // Hands over the smaller of what is left and what is asked: 10 bytes read with a maxSize
        // of 4 come as 4, 4, 2 and then 0. maxSize must not be negative, as the cast would turn it
        // into a huge count.
        const auto n = std::min<std::size_t>(bytes_.size() - at_, static_cast<std::size_t>(maxSize));
        std::memcpy(data, bytes_.data() + at_, n);
        at_ += n;
        return static_cast<std::int64_t>(n);
    }

private:
    const std::vector<std::uint8_t> &bytes_;
    std::size_t at_ = 0;
};

} // namespace

StandInAnalyzer::StandInAnalyzer(const QString &name) : portName(name), analyzer(ExactAndUnpaced()) {}

StandInLink::StandInLink(std::shared_ptr<StandInAnalyzer> analyzer, QObject *parent)
    : AnalyzerLink(parent), analyzer_(std::move(analyzer))
{
}

// Stamps the job with the intent in force at the call, which may have changed by the time the job
// runs. A job posted while another is running schedules nothing here, because the end of runNext()
// sees to it.
void StandInLink::post(Job job)
{
    jobs_.emplace_back(intent_, std::move(job));
    if (!scheduled_ && !running_) {
        scheduled_ = true;
        QMetaObject::invokeMethod(this, &StandInLink::runNext, Qt::QueuedConnection);
    }
}

void StandInLink::runNext()
{
    scheduled_ = false;
    if (jobs_.empty())
        return;
    auto [intent, job] = std::move(jobs_.front());
    jobs_.pop_front();
    // A new intent starts with an empty set of shown messages, so report() can raise a text again
    // that the previous intent had already shown.
    if (intent != jobIntent_) {
        jobIntent_ = intent;
        shown_.clear();
    }
    running_ = true;
    job();
    running_ = false;
    // The reports are moved out first, because delivering one can lead to new entries in outbox_
    // while the loop is still going. running_ is already false, so a callback that posts a job can
    // schedule the next turn.
    std::vector<std::function<void()>> reports;
    reports.swap(outbox_);
    for (const auto &deliver : reports)
        deliver();
    if (!jobs_.empty() && !scheduled_) {
        scheduled_ = true;
        QMetaObject::invokeMethod(this, &StandInLink::runNext, Qt::QueuedConnection);
    }
}

// The name is set at once and again in the queue, since a probe or an open queued earlier changes
// portName_ when it runs and would otherwise have the last word.
void StandInLink::setPortName(const QString &name)
{
    portName_ = name;
    post([this, name] { portName_ = name; });
}

// Not queued, so a scan still waiting in the queue is decoded with the new scale.
void StandInLink::setScale(double perdB, double zerodB)
{
    decoder_.setScale(perdB, zerodB);
}

void StandInLink::logCommand(const QString &t)
{
    const QString sent = QStringLiteral(">>") + t;
    // logging_ is captured when the command runs, so switching it before delivery does not affect
    // this line.
    toWindow([this, sent, logged = logging_] {
        if (logged)
            emit logLines(LogLines(QStringList{sent}));
        emit commandLogged(sent);
    });
}

// Within one intent a text is shown once, so three commands that fail alike give one message.
// Under intent 0 each message goes through.
void StandInLink::report(const UserMessage &m)
{
    if (jobIntent_ != 0) {
        if (shown_.contains(m.text))
            return;
        shown_.insert(m.text);
    }
    toWindow([this, m] { emit message(m); });
}

void StandInLink::sendFailed()
{
    report({QStringLiteral("Error"), QStringLiteral("Error sending command to Rodedu"), MessageIcon::None});
}

// The port opens only if its name equals the analyzer's. openChanged is raised only when the state
// differs from the one last announced, so a failed attempt on a closed line makes no signal.
bool StandInLink::openLine()
{
    open_ = portName_ == analyzer_->portName;
    if (open_ != openShown_) {
        openShown_ = open_;
        toWindow([this, open = open_] { emit openChanged(open); });
    }
    return open_;
}

void StandInLink::closeLine()
{
    open_ = false;
    if (openShown_) {
        openShown_ = false;
        toWindow([this] { emit openChanged(false); });
    }
}

// A line that is open stays as it is, even if portName_ has changed since; the new name counts
// only at the next opening.
bool StandInLink::ensureOpen()
{
    return open_ || openLine();
}

sim::Reply StandInLink::answer(const QString &line)
{
    analyzer_->received << line;
    return analyzer_->analyzer.Answer(line.toStdString());
}

// `done` follows whether the command was answered, failed or was skipped, so it tells that the job
// is over, not that the command arrived.
void StandInLink::Send(const QString &t, DoneCallback done)
{
    post([this, t, done = std::move(done)] {
        logCommand(t);
        if (analyzer_->away) {
            // Not sent, and not reported: the link is busy getting the analyzer back.
        } else if (ensureOpen()) {
            (void)answer(t);
        } else {
            sendFailed();
            closeLine();
        }
        if (done)
            toWindow(done);
    });
}

// Each scan ends in one signal, either scanFailed or scanBatch. With the analyzer away it fails
// without an error message, while a port that does not open reports one first.
void StandInLink::scan(std::int64_t startHz, std::int64_t stopHz, int points)
{
    post([this, startHz, stopHz, points] {
        const QString command = QStringLiteral("scanraw %1 %2 %3").arg(startHz).arg(stopHz).arg(points);
        logCommand(command);
        if (analyzer_->away) {
            toWindow([this] { emit scanFailed(ScanFailure::PortLost); });
            return;
        }
        if (!ensureOpen()) {
            sendFailed();
            closeLine();
            toWindow([this] { emit scanFailed(ScanFailure::NotSent); });
            return;
        }
        const sim::Reply reply = answer(command);
        ReplySource source(reply.bytes);
        // The ring is smaller than a long scan's reply: it is filled and read in turns.
        auto ring = std::make_unique<ScanRing>();
        // The decoder is kept between scans, so its state from the last reply is cleared first.
        decoder_.reset();
        ScanBatch batch;
        do {
            ring->Buffer_Fill(source);
            decoder_.decode(*ring, batch, nullptr);
        } while (source.bytesAvailable() > 0);
        toWindow([this, batch = std::move(batch)] { emit scanBatch(batch); });
    });
}

// Gives 1 if the port opens and 0 otherwise. An empty name leaves the line and the port name
// alone; a failed check leaves the line closed under the name tried.
void StandInLink::CheckSweeper(const QString &name, FoundCallback done)
{
    post([this, name, done = std::move(done)] {
        int found = 0;
        if (!name.isEmpty()) {
            closeLine();
            portName_ = name;
            if (openLine()) {
                (void)answer(QStringLiteral("info"));
                found = 1;
            }
        }
        if (done)
            toWindow([done, found] { done(found); });
    });
}

// Each attempt closes the line of the one before, so the link ends up on the last name: a missing
// port followed by the real one leaves it open, the reverse order closed.
void StandInLink::probePorts(const QStringList &names, ProgressCallback progress, PortsCallback done)
{
    post([this, names, progress = std::move(progress), done = std::move(done)] {
        QStringList found;
        const int total = static_cast<int>(names.size());
        for (int i = 0; i < total; ++i) {
            closeLine();
            portName_ = names.at(i);
            if (openLine()) {
                (void)answer(QStringLiteral("info"));
                found << names.at(i);
            }
            if (progress)
                toWindow([progress, i, total] { progress(i + 1, total); });
        }
        if (done)
            toWindow([done, found] { done(found); });
    });
}

void StandInLink::openPort(const QString &name, OpenCallback done)
{
    post([this, name, done = std::move(done)] {
        closeLine();
        portName_ = name;
        QString failure;
        // "Mockup" counts as a success although no line is opened, so open_ stays false.
        if (name != QLatin1String("Mockup") && !openLine())
            failure = QStringLiteral("No such file or directory");
        if (done)
            toWindow([done, failure] { done(failure.isEmpty(), failure); });
    });
}

void StandInLink::closePort(DoneCallback done)
{
    post([this, done = std::move(done)] {
        closeLine();
        if (done)
            toWindow(done);
    });
}

// Queued like the other requests, so the failure arrives after the jobs before it and not inside
// the call.
void StandInLink::capture()
{
    post([this] {
        toWindow([this] {
            emit captureFinished(
                CaptureResult{false,
                              {},
                              {QStringLiteral("Error"), QStringLiteral("No capture from a stand-in analyzer"),
                               MessageIcon::Error}});
        });
    });
}

} // namespace QV::sessiontest
