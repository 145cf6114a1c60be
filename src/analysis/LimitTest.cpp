#include "analysis/LimitTest.h"

#include "sweep/TraceStore.h"

#include <cmath>
#include <limits>

namespace QV {

QString LimitResult::text(const LimitLine &line) const
{
    const QString range =
        QStringLiteral("%1-%2 MHz").arg(line.firstMhz(), 0, 'f', 2).arg(line.lastMhz(), 0, 'f', 2);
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

LimitResult TestLimit(const LimitLine &line, const std::vector<TracePoint> &points,
                      const std::vector<double> &shownLevels, LevelUnit shownUnit, bool logAxis)
{
    LimitResult r;
    if (line.points.empty() || points.empty() || shownLevels.size() != points.size())
        return r;
    const double toLine = Info(line.unit).fromDbm - Info(shownUnit).fromDbm;
    const double sign = line.type == LimitType::Upper ? 1.0 : -1.0;
    double worst = std::numeric_limits<double>::infinity();
    double lowestMhz = std::numeric_limits<double>::infinity();
    double highestMhz = -lowestMhz;
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double mhz = points[i].x;
        lowestMhz = std::min(lowestMhz, mhz);
        highestMhz = std::max(highestMhz, mhz);
        const double level = shownLevels[i];
        if (std::isnan(level))
            continue;
        const std::optional<double> limit = line.limitAt(mhz, logAxis, cursor);
        if (!limit)
            continue;
        const double margin = sign * (*limit - (level + toLine));
        ++r.tested;
        if (margin < 0)
            r.failing.push_back(static_cast<int>(i));
        if (margin < worst) {
            worst = margin;
            r.worstMhz = mhz;
            r.worstLevel = level;
        }
    }
    if (r.tested == 0)
        return r;
    r.worstMarginDb = worst;
    // A step of a point's width is still coverage: the trace's points stand for their bins.
    const double slack = points.size() > 1 ? (highestMhz - lowestMhz) / double(points.size() - 1) : 0.0;
    const bool covers = lowestMhz <= line.firstMhz() + slack && highestMhz >= line.lastMhz() - slack;
    r.verdict = !r.failing.empty() ? LimitVerdict::Fail
                : covers           ? LimitVerdict::Pass
                                   : LimitVerdict::Incomplete;
    return r;
}

bool LimitTest::testSweep(const std::vector<TracePoint> &points, const std::vector<double> &shownLevels,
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
        results_[k] = TestLimit(lines_[k], points, shownLevels, shownUnit, logAxis);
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
