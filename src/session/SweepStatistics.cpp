/*
 * Measures sweeps with two clocks: a steady one for the scans in flight and the caller's UTC
 * milliseconds for the sweep ends. Posted scans wait in a queue, and each end or failure takes off
 * the oldest, so these must be reported in the order of posting.
 */
#include "session/SweepStatistics.h"

#include <chrono>

namespace QV {

namespace {

// The rate follows the last sweep ends only, so a change of settings soon shows in it.
constexpr std::size_t kRateWindow = 32;

// Only differences between two of these values mean anything; setting the system clock does not
// affect them.
std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void SweepStatistics::scanPosted()
{
    scanPostedNs_.push_back(NowNs());
}

void SweepStatistics::scanFailed()
{
    if (!scanPostedNs_.empty())
        scanPostedNs_.pop_front();
}

void SweepStatistics::sweepEnded(std::int64_t nowUtcMs)
{
    ++sweepsCompleted_;
    sweepEndsMs_.push_back(nowUtcMs);
    if (sweepEndsMs_.size() > kRateWindow)
        sweepEndsMs_.erase(sweepEndsMs_.begin());
    if (!scanPostedNs_.empty()) {
        lastSweepSeconds_ = static_cast<double>(NowNs() - scanPostedNs_.front()) / 1e9;
        scanPostedNs_.pop_front();
    }
}

std::int64_t SweepStatistics::postedUtcMs(std::int64_t nowMs) const
{
    // Call this before sweepEnded(), which removes the queue entry it reads.
    if (scanPostedNs_.empty())
        return nowMs;
    return nowMs - (NowNs() - scanPostedNs_.front()) / 1'000'000;
}

double SweepStatistics::rate() const
{
    if (sweepEndsMs_.size() < 2)
        return 0.0;
    const double ms = static_cast<double>(sweepEndsMs_.back() - sweepEndsMs_.front());
    // N ends enclose N - 1 sweeps: ends at 0, 500 and 1000 ms give 2 per second. A UTC clock set
    // back can make the span zero or negative, which yields 0.
    return ms > 0 ? 1000.0 * static_cast<double>(sweepEndsMs_.size() - 1) / ms : 0.0;
}

QString SweepStatistics::annotation(const QLocale &locale) const
{
    if (startSettings_.isEmpty())
        return {};
    if (lastSweepSeconds_ <= 0.0)
        return startSettings_;
    return startSettings_ + QStringLiteral("  %1 s").arg(locale.toString(lastSweepSeconds_, 'f', 2));
}

} // namespace QV
