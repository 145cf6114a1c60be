#pragma once

#include "recording/RecordingReader.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>

namespace QV {

class Session;

// Plays a recording into a session: one sweep at a time in time order, at the recording's own pace
// times a speed, or as fast as the event loop goes; seeks by time through the recording's index.
class RecordingPlayer : public QObject {
    Q_OBJECT

public:
    enum class Speed { Real, Ten, Hundred, Fastest };

    explicit RecordingPlayer(Session &session, QObject *parent = nullptr);
    ~RecordingPlayer() override;

    // Starts a replay at the recording's first sweep; false (with a message shown) when the file is
    // no readable recording or holds no sweep, and the session stays as it was.
    bool open(const QString &location);
    // Back to live use.
    void close();
    bool isOpen() const { return current_.has_value(); }
    QString name() const { return name_; }

    std::int64_t firstMs() const { return firstMs_; }
    std::int64_t lastMs() const { return lastMs_; }
    const SweepRecord *current() const { return current_ ? &*current_ : nullptr; }

    // Shows the sweep at or after ms (else the last one), with the waterfall rows before it.
    void seek(std::int64_t ms);
    void stepForward();
    void stepBack();
    void play();
    void pause();
    bool playing() const { return playing_; }
    void setSpeed(Speed speed);
    Speed speed() const { return speed_; }
    // How many sweeps before the shown one a seek fills into the waterfall, at most.
    void setHistoryRows(int rows) { historyRows_ = rows; }

signals:
    // A seek is about to fill the waterfall from scratch.
    void historyCleared();
    void positionChanged();
    void playingChanged(bool playing);
    void openChanged(bool open);

private:
    void showAt(const SweepRecord &record);
    void advance();
    void scheduleNext();

    Session &session_;
    RecordingReader reader_;
    QString name_;
    std::optional<SweepRecord> current_;
    std::optional<SweepRecord> next_;
    std::int64_t firstMs_ = 0;
    std::int64_t lastMs_ = 0;
    QTimer timer_;
    bool playing_ = false;
    Speed speed_ = Speed::Real;
    int historyRows_ = 500;
};

} // namespace QV
