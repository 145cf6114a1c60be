#include "analysis/LimitTest.h"

#include "sweep/TraceStore.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace QV {

QString LimitResult::text(const LimitLine &line) const
{
    const QString range =
        QStringLiteral("%1-%2 MHz").arg(line.firstMhz(), 0, 'f', 2).arg(line.lastMhz(), 0, 'f', 2);
    if (verdict == LimitVerdict::NotTested && line.points.size() < kMinLimitPoints)
        return QStringLiteral("NOT TESTED: a line needs at least two points");
    if (verdict == LimitVerdict::NotTested)
        return QStringLiteral("NOT TESTED: the trace does not cover ") + range;
    const QString margin = QStringLiteral("%1%2 dB at %3 MHz")
                               .arg(worstMarginDb >= 0 ? "+" : "")
                               .arg(worstMarginDb, 0, 'f', 1)
                               .arg(worstMhz, 0, 'f', 2);
    switch (verdict) {
    case LimitVerdict::Pass:
        return QStringLiteral("PASS ") + margin;
    case LimitVerdict::Fail:
        return QStringLiteral("FAIL ") + margin;
    default:
        return QStringLiteral("INCOMPLETE ") + margin + QStringLiteral(", the trace does not cover ") + range;
    }
}

namespace {

void Frequencies(const std::vector<TracePoint> &points, std::vector<double> &mhz)
{
    mhz.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        mhz[i] = points[i].x;
}

} // namespace

LimitResult TestLimit(const LimitLine &line, const std::vector<TracePoint> &points,
                      const std::vector<double> &shownLevels, LevelUnit shownUnit, bool logAxis)
{
    std::vector<double> mhz;
    Frequencies(points, mhz);
    return TestLimit(line, mhz, shownLevels, shownUnit, logAxis);
}

LimitResult TestLimit(const LimitLine &line, std::span<const double> points,
                      std::span<const double> shownLevels, LevelUnit shownUnit, bool logAxis)
{
    LimitResult r;
    TestLimit(line, points, shownLevels, shownUnit, logAxis, r);
    return r;
}

namespace {

// Rising frequencies: each point's margin, stretch by stretch of the line (each found by a binary
// search, each a loop without a branch); the points exactly at a line point take the line's value
// there (the lower at a step). Points outside the line get NaN.
void MarginsRising(const LimitLine &line, std::span<const double> x, std::span<const double> levels,
                   double toLine, double sign, bool logAxis, double *margin)
{
    constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    const std::vector<TablePoint> &p = line.points;
    const bool logF = line.logFrequency || logAxis;
    const auto from = [&](std::size_t i, double f) {
        return static_cast<std::size_t>(std::lower_bound(x.begin() + i, x.end(), f) - x.begin());
    };
    std::size_t i = from(0, p.front().mhz);
    std::fill(margin, margin + i, kNone);
    for (std::size_t k = 0; k < p.size(); ++k) {
        const TablePoint &a = p[k];
        const double atA = i < x.size() && x[i] == a.mhz ? *line.limitAt(a.mhz, logAxis) : 0.0;
        for (; i < x.size() && x[i] == a.mhz; ++i)
            margin[i] = sign * (atA - (levels[i] + toLine));
        if (k + 1 == p.size())
            break;
        const TablePoint &b = p[k + 1];
        if (!(b.mhz > a.mhz))
            continue;
        const std::size_t end = from(i, b.mhz);
        if (logF && a.mhz > 0 && a.value != b.value) {
            const double perLog = (b.value - a.value) / std::log(b.mhz / a.mhz);
            for (; i < end; ++i)
                margin[i] = sign * (a.value + perLog * std::log(x[i] / a.mhz) - (levels[i] + toLine));
        } else {
            const double slope = (b.value - a.value) / (b.mhz - a.mhz);
            const double base = a.value - slope * a.mhz - toLine;
            for (; i < end; ++i)
                margin[i] = sign * (base + slope * x[i] - levels[i]);
        }
    }
    std::fill(margin + i, margin + x.size(), kNone);
}

} // namespace

void TestLimit(const LimitLine &line, std::span<const double> points, std::span<const double> shownLevels,
               LevelUnit shownUnit, bool logAxis, LimitResult &r)
{
    TestLimit(line, points, shownLevels, shownUnit, logAxis, std::is_sorted(points.begin(), points.end()), r);
}

void TestLimit(const LimitLine &line, std::span<const double> points, std::span<const double> shownLevels,
               LevelUnit shownUnit, bool logAxis, bool ascending, LimitResult &r)
{
    std::vector<int> failing = std::move(r.failing);
    std::vector<double> margins = std::move(r.margins);
    r = {};
    const std::size_t n = points.size();
    if (line.points.size() < kMinLimitPoints || n == 0 || shownLevels.size() != n) {
        r.failing = std::move(failing);
        r.margins = std::move(margins);
        r.failing.clear();
        r.margins.clear();
        return;
    }
    const double toLine = Info(line.unit).fromDbm - Info(shownUnit).fromDbm;
    const double sign = line.type == LimitType::Upper ? 1.0 : -1.0;
    if (ascending) {
        margins.resize(n);
        MarginsRising(line, points, shownLevels, toLine, sign, logAxis, margins.data());
    } else {
        margins.assign(n, std::numeric_limits<double>::quiet_NaN());
        std::size_t cursor = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (const std::optional<double> limit = line.limitAt(points[i], logAxis, cursor))
                margins[i] = sign * (*limit - (shownLevels[i] + toLine));
        }
    }
    // One pass without a branch on the verdict, which a noisy trace near its limit would mispredict:
    // a mask of the failing points per 64, so a point costs a few comparisons and a failing one a
    // bit scan. NaN (outside the line, or no reading) fails every comparison.
    const double *m = margins.data();
    int tested = 0;
    std::size_t failed = 0;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Four running minima, so no comparison waits on the one before.
    double low0 = kInf, low1 = kInf, low2 = kInf, low3 = kInf;
    const auto one = [&](double v, std::size_t bit, std::uint64_t &mask, double &low) {
        tested += v == v ? 1 : 0;
        mask |= static_cast<std::uint64_t>(v < 0) << bit;
        low = v < low ? v : low;
    };
    failing.resize(n);
    for (std::size_t base = 0; base < n; base += 64) {
        const std::size_t count = std::min<std::size_t>(64, n - base);
        const double *block = m + base;
        std::uint64_t mask = 0;
        std::size_t j = 0;
        for (; j + 4 <= count; j += 4) {
            one(block[j], j, mask, low0);
            one(block[j + 1], j + 1, mask, low1);
            one(block[j + 2], j + 2, mask, low2);
            one(block[j + 3], j + 3, mask, low3);
        }
        for (; j < count; ++j)
            one(block[j], j, mask, low0);
        for (; mask != 0; mask &= mask - 1)
            failing[failed++] = static_cast<int>(base + static_cast<std::size_t>(std::countr_zero(mask)));
    }
    const std::array<double, 4> lowest{low0, low1, low2, low3};
    failing.resize(failed);
    r.failing = std::move(failing);
    r.tested = tested;
    if (tested > 0) {
        const double worst = std::min(std::min(lowest[0], lowest[1]), std::min(lowest[2], lowest[3]));
        const std::size_t at = static_cast<std::size_t>(std::find(m, m + n, worst) - m);
        r.worstMarginDb = worst;
        r.worstMhz = points[at];
        r.worstLevel = shownLevels[at];
    }
    r.margins = std::move(margins);
    if (tested == 0)
        return;
    const double first = line.points.front().mhz;
    const double last = line.points.back().mhz;
    const auto [low, high] = ascending ? std::pair{points.front(), points.back()}
                                       : std::pair{*std::min_element(points.begin(), points.end()),
                                                   *std::max_element(points.begin(), points.end())};
    // A step of a point's width is still coverage: the trace's points stand for their bins.
    const double slack = n > 1 ? (high - low) / double(n - 1) : 0.0;
    const bool covers = low <= first + slack && high >= last - slack;
    r.verdict = !r.failing.empty() ? LimitVerdict::Fail
                : covers           ? LimitVerdict::Pass
                                   : LimitVerdict::Incomplete;
}

bool LimitTest::testSweep(const std::vector<TracePoint> &points, const std::vector<double> &shownLevels,
                          LevelUnit shownUnit, bool logAxis)
{
    Frequencies(points, mhz_);
    return testSweep(mhz_, shownLevels, shownUnit, logAxis);
}

bool LimitTest::testSweep(std::span<const double> points, std::span<const double> shownLevels,
                          LevelUnit shownUnit, bool logAxis)
{
    results_.resize(lines_.size());
    const bool ascending = std::is_sorted(points.begin(), points.end());
    bool failed = false;
    bool tested = false;
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        if (!lines_[k].enabled) {
            results_[k] = {};
            continue;
        }
        tested = true;
        TestLimit(lines_[k], points, shownLevels, shownUnit, logAxis, ascending, results_[k]);
        failed = failed || results_[k].failed();
    }
    lastFailed_ = failed;
    if (tested) {
        ++sweeps_;
        if (failed)
            ++failedSweeps_;
    }
    return failed;
}

bool LimitTest::testTrace(const std::vector<TracePoint> &points, const AmplitudeChain &chain, bool relative,
                          bool logAxis)
{
    // One pass over the wide trace points; the rest runs over plain arrays.
    if (relative) {
        AmplitudeChain().shownLevels(points, mhz_, shown_);
        return testSweep(mhz_, shown_, LevelUnit::dB, logAxis);
    }
    chain.shownLevels(points, mhz_, shown_);
    return testSweep(mhz_, shown_, chain.unit(), logAxis);
}

bool LimitTest::anyEnabled() const
{
    for (const LimitLine &l : lines_) {
        if (l.enabled)
            return true;
    }
    return false;
}

void LimitTest::resetCounts()
{
    sweeps_ = 0;
    failedSweeps_ = 0;
}

void LimitTest::clearResults()
{
    results_.clear();
    lastFailed_ = false;
}

} // namespace QV
