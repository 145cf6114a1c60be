#include "analysis/LimitTest.h"

#include "sweep/TraceStore.h"

#include <algorithm>
#include <cmath>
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

void TestLimit(const LimitLine &line, std::span<const double> points, std::span<const double> shownLevels,
               LevelUnit shownUnit, bool logAxis, LimitResult &r)
{
    std::vector<int> failing = std::move(r.failing);
    r = {};
    const std::size_t n = points.size();
    const std::size_t m = line.points.size();
    if (m < kMinLimitPoints || n == 0 || shownLevels.size() != n)
        return;
    // Written without a branch on the verdict: a noisy trace near its limit would mispredict it.
    failing.resize(n);
    std::size_t failed = 0;
    const double toLine = Info(line.unit).fromDbm - Info(shownUnit).fromDbm;
    const double sign = line.type == LimitType::Upper ? 1.0 : -1.0;
    const bool logF = line.logFrequency || logAxis;
    double worst = std::numeric_limits<double>::infinity();
    const double first = line.points.front().mhz;
    const double last = line.points.back().mhz;
    const auto take = [&](std::size_t i, double limit) {
        const double level = shownLevels[i];
        if (std::isnan(level))
            return;
        const double margin = sign * (limit - (level + toLine));
        ++r.tested;
        failing[failed] = static_cast<int>(i);
        failed += margin < 0 ? 1 : 0;
        if (margin < worst) {
            worst = margin;
            r.worstMhz = points[i];
            r.worstLevel = level;
        }
    };
    // Segment by segment over rising frequencies, so a point costs a multiply and an add; a point
    // on a break frequency takes the lower of the values there.
    std::size_t i = 0;
    while (i < n && !(points[i] >= first))
        ++i;
    for (std::size_t k = 0; k + 1 < m && i < n; ++k) {
        const TablePoint &a = line.points[k];
        const TablePoint &b = line.points[k + 1];
        const bool lastSegment = k + 2 == m;
        const double slope = b.mhz > a.mhz ? (b.value - a.value) / (b.mhz - a.mhz) : 0.0;
        const bool logSlope = logF && a.mhz > 0 && a.value != b.value && b.mhz > a.mhz;
        const double perLog = logSlope ? (b.value - a.value) / std::log(b.mhz / a.mhz) : 0.0;
        for (; i < n && (points[i] < b.mhz || (lastSegment && points[i] == b.mhz)); ++i) {
            const double x = points[i];
            if (x < a.mhz)
                break; // frequencies that fall: the rest goes point by point
            if (x == a.mhz || x == b.mhz) {
                take(i, *line.limitAt(x, logAxis));
                continue;
            }
            take(i, logSlope ? a.value + perLog * std::log(x / a.mhz) : a.value + slope * (x - a.mhz));
        }
    }
    // Whatever the segments did not reach (a trace whose frequencies do not rise) goes point by point.
    for (; i < n; ++i) {
        if (points[i] > last)
            continue;
        if (const std::optional<double> limit = line.limitAt(points[i], logAxis))
            take(i, *limit);
    }
    failing.resize(failed);
    r.failing = std::move(failing);
    if (r.tested == 0)
        return;
    r.worstMarginDb = worst;
    const double lowestMhz = *std::min_element(points.begin(), points.end());
    const double highestMhz = *std::max_element(points.begin(), points.end());
    // A step of a point's width is still coverage: the trace's points stand for their bins.
    const double slack = n > 1 ? (highestMhz - lowestMhz) / double(n - 1) : 0.0;
    const bool covers = lowestMhz <= first + slack && highestMhz >= last - slack;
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
    bool failed = false;
    bool tested = false;
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        if (!lines_[k].enabled) {
            results_[k] = {};
            continue;
        }
        tested = true;
        TestLimit(lines_[k], points, shownLevels, shownUnit, logAxis, results_[k]);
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
    mhz_.resize(points.size());
    levels_.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        mhz_[i] = points[i].x;
        levels_[i] = points[i].y;
    }
    if (relative) {
        shown_ = levels_;
        return testSweep(mhz_, shown_, LevelUnit::dB, logAxis);
    }
    chain.shownLevels(mhz_, levels_, shown_);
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
