#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

namespace QV {

// Completed sweeps, how long the last one took as the user waits for it (from its scan's posting to
// its "}"), the rate of a run, and the annotation line of the last start.
class SweepStatistics {
public:
    // A scan was handed to the serial thread now.
    void scanPosted();
    // The oldest scan in flight ended without its sweep end.
    void scanFailed();
    // The oldest scan in flight brought its sweep end now (nowUtcMs).
    void sweepEnded(std::int64_t nowUtcMs);
    // A run begins: its rate counts its own sweep ends, not those of an earlier Single or run.
    void runStarted() { sweepEndsMs_.clear(); }
    // "RBW auto  Att auto  300 pts": the settings of the start just shown.
    void startShown(const QString &settings) { startSettings_ = settings; }

    int sweepsCompleted() const { return sweepsCompleted_; }
    // 0 before the first sweep end.
    double lastSweepSeconds() const { return lastSweepSeconds_; }
    // Sweeps per second over the last sweep ends; 0 with fewer than two.
    double rate() const;
    // When the scan now ending was posted, in UTC ms; nowMs when none is in flight.
    std::int64_t postedUtcMs(std::int64_t nowMs) const;
    // The start's settings and, once a sweep has ended, its duration: "... 300 pts  0.15 s".
    QString annotation(const QLocale &locale) const;

private:
    int sweepsCompleted_ = 0;
    double lastSweepSeconds_ = 0.0;
    QString startSettings_;
    std::vector<std::int64_t> sweepEndsMs_;
    // When each scan in flight was posted, oldest first.
    std::deque<std::int64_t> scanPostedNs_;
};

} // namespace QV
