/*
 * Shows recorded sweeps in the session, moving either by a jump or by one sweep at a time. A jump
 * refills the waterfall history and replaces the current sweep; a forward step or timer tick
 * appends the following one. While playing, each shown sweep arms a single-shot timer for its
 * successor, which is read ahead into next_. Pausing or jumping discards that read-ahead, so it
 * stays the successor of current_.
 */
#include "session/RecordingPlayer.h"

#include "session/Session.h"

#include <QFileInfo>

#include <algorithm>

namespace QV {

namespace {

// A seek refills the waterfall with at most this many readings, so it stays quick at 100,000 points.
constexpr std::int64_t historyReadings = 1'000'000;

const UserMessage OpenFailed(const QString &why)
{
    return {QStringLiteral("Open Recording"),
            QStringLiteral("The recording could not be opened: %1").arg(why), MessageIcon::Error};
}

} // namespace

RecordingPlayer::RecordingPlayer(Session &session, QObject *parent) : QObject(parent), session_(session)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RecordingPlayer::advance);
}

RecordingPlayer::~RecordingPlayer() = default;

bool RecordingPlayer::open(const QString &location)
{
    // A separate reader checks the location first, so a replay already running goes on untouched
    // if this one is refused.
    RecordingReader probe;
    if (!probe.open(location)) {
        session_.showMessage(OpenFailed(probe.errorString()));
        return false;
    }
    const auto summary = probe.summary();
    if (!summary || summary->sweeps == 0) {
        session_.showMessage(OpenFailed(summary ? QStringLiteral("it holds no sweep") : probe.errorString()));
        return false;
    }
    probe.close();
    pause();
    reader_.open(location);
    firstMs_ = summary->firstMs;
    lastMs_ = summary->lastMs;
    // For a database, the name drops the query after "?" and everything up to the last "@", so
    // credentials before it are not displayed.
    name_ = location.startsWith(u"postgres") ? location.section(u'?', 0, 0).section(u'@', -1)
                                             : QFileInfo(location).fileName();
    session_.beginReplay(name_);
    current_.reset();
    emit openChanged(true);
    seek(firstMs_);
    return true;
}

void RecordingPlayer::close()
{
    if (!current_)
        return;
    pause();
    current_.reset();
    next_.reset();
    reader_.close();
    session_.endReplay();
    emit openChanged(false);
}

void RecordingPlayer::showAt(const SweepRecord &record)
{
    // The waterfall ends at this sweep; the rows before it are filled without a peak search. Holds and
    // averaging start at the sweep sought, as at a fresh start.
    const int rows = static_cast<int>(
        std::clamp<std::int64_t>(historyReadings / std::max(record.points, 1), 1, std::max(historyRows_, 1)));
    // With 100,000 points a sweep, 1,000,000 / 100,000 gives 10 rows; with 1,000 points the
    // quotient 1,000 is cut to historyRows_, 500 by default.
    std::vector<SweepRecord> history = reader_.upTo(record, rows);
    if (history.empty())
        history.push_back(record);
    emit historyCleared();
    for (std::size_t i = 0; i + 1 < history.size(); ++i)
        session_.showReplayedSweep(history[i], i == 0, false);
    session_.showReplayedSweep(history.back(), true, true);
    current_ = std::move(history.back());
    next_.reset();
    emit positionChanged();
}

void RecordingPlayer::seek(std::int64_t ms)
{
    if (!reader_.isOpen())
        return;
    if (const auto r = reader_.seek(ms))
        showAt(*r);
    if (playing_)
        scheduleNext();
}

void RecordingPlayer::stepForward()
{
    pause();
    advance();
}

void RecordingPlayer::stepBack()
{
    pause();
    if (!current_)
        return;
    if (const auto r = reader_.before(*current_))
        showAt(*r);
}

void RecordingPlayer::advance()
{
    if (!current_)
        return;
    auto next = next_ ? std::move(next_) : reader_.after(*current_);
    // A moved-from optional still holds a value, so without this reset the next call would take an
    // emptied sweep.
    next_.reset();
    if (!next) {
        pause();
        return;
    }
    session_.showReplayedSweep(*next, false, true);
    current_ = std::move(next);
    emit positionChanged();
    if (playing_)
        scheduleNext();
}

void RecordingPlayer::scheduleNext()
{
    if (!current_)
        return;
    next_ = reader_.after(*current_);
    if (!next_) {
        pause();
        return;
    }
    // Indexed by Speed, so the order must match the enum; 0 marks Fastest and is tested before the
    // division.
    static constexpr int divisor[] = {1, 10, 100, 0};
    const int d = divisor[static_cast<int>(speed_)];
    const std::int64_t gap = std::max<std::int64_t>(0, next_->startMs - current_->startMs);
    // Sweeps 5,000 ms apart wait 50 ms at Hundred; a negative gap counts as 0, and waits are cut
    // at 3,600,000 ms.
    timer_.start(d == 0 ? 0 : static_cast<int>(std::min<std::int64_t>(gap / d, 3'600'000)));
}

void RecordingPlayer::play()
{
    if (!current_ || playing_)
        return;
    playing_ = true;
    emit playingChanged(true);
    scheduleNext();
}

void RecordingPlayer::pause()
{
    timer_.stop();
    next_.reset();
    if (!playing_)
        return;
    playing_ = false;
    emit playingChanged(false);
}

void RecordingPlayer::setSpeed(Speed speed)
{
    speed_ = speed;
    // Restarts the wait for the next sweep from now, with the full gap at the new speed.
    if (playing_)
        scheduleNext();
}

} // namespace QV
