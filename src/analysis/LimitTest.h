#pragma once

#include "analysis/AmplitudeChain.h"
#include "analysis/LimitLine.h"

#include <QString>

#include <span>
#include <vector>

namespace QV {

struct TracePoint;

enum class LimitVerdict {
    Pass,
    Fail,
    Incomplete, // no point failed, but the trace does not reach over the whole line
    NotTested,  // no point of the trace lies in the line's range
};

// One line's test over one sweep. Margins are in dB, negative where the trace is on the wrong side.
struct LimitResult {
    LimitVerdict verdict = LimitVerdict::NotTested;
    double worstMarginDb = 0.0;
    double worstMhz = 0.0;
    double worstLevel = 0.0; // in the shown unit
    int tested = 0;
    std::vector<int> failing; // point indices

    bool failed() const { return verdict == LimitVerdict::Fail; }
    // "FAIL -3.2 dB at 88.10 MHz", "PASS +5.0 dB at 100.00 MHz", or why the line was not passed.
    QString text(const LimitLine &line) const;
};

// Tests a line against a trace's shown levels (the chain applied, in `shownUnit`).
LimitResult TestLimit(const LimitLine &line, std::span<const double> mhz, std::span<const double> shownLevels,
                      LevelUnit shownUnit, bool logAxis);
// The same into a result whose buffers are reused.
void TestLimit(const LimitLine &line, std::span<const double> mhz, std::span<const double> shownLevels,
               LevelUnit shownUnit, bool logAxis, LimitResult &result);
// The same, told whether mhz rises (as every sweep lays it out), which the test then walks stretch
// by stretch of the line instead of point by point.
void TestLimit(const LimitLine &line, std::span<const double> mhz, std::span<const double> shownLevels,
               LevelUnit shownUnit, bool logAxis, bool ascending, LimitResult &result);
LimitResult TestLimit(const LimitLine &line, const std::vector<TracePoint> &points,
                      const std::vector<double> &shownLevels, LevelUnit shownUnit, bool logAxis);

// The limit tests of a run: every enabled line at every sweep end, and the counts since Run.
class LimitTest {
public:
    std::vector<LimitLine> &lines() { return lines_; }
    const std::vector<LimitLine> &lines() const { return lines_; }
    // One result per line, index for index (a disabled line's is NotTested); shownLevels as
    // AmplitudeChain::shownLevels gives them.
    const std::vector<LimitResult> &results() const { return results_; }

    // Tests the sweep; true when any enabled line failed.
    bool testSweep(std::span<const double> mhz, std::span<const double> shownLevels, LevelUnit shownUnit,
                   bool logAxis);
    // The same, told whether mhz rises (as AmplitudeChain::shownLevels says of a trace).
    bool testSweep(std::span<const double> mhz, std::span<const double> shownLevels, LevelUnit shownUnit,
                   bool logAxis, bool ascending);
    bool testSweep(const std::vector<TracePoint> &points, const std::vector<double> &shownLevels,
                   LevelUnit shownUnit, bool logAxis);
    // A sweep end: the trace's levels through the chain (none when `relative`: a difference in dB),
    // then every enabled line. Reuses its buffers, so once sized it allocates only each line's few
    // stretches and failing points.
    bool testTrace(const std::vector<TracePoint> &points, const AmplitudeChain &chain, bool relative,
                   bool logAxis);
    bool anyEnabled() const;
    bool lastFailed() const { return lastFailed_; }

    // Counts since the last Run.
    void resetCounts();
    int sweeps() const { return sweeps_; }
    int failedSweeps() const { return failedSweeps_; }
    // Forgets the last results (lines changed, a fresh trace).
    void clearResults();

private:
    std::vector<LimitLine> lines_;
    std::vector<LimitResult> results_;
    std::vector<double> mhz_; // the trace's frequencies, for the overloads that take trace points
    std::vector<double> shown_;
    bool lastFailed_ = false;
    int sweeps_ = 0;
    int failedSweeps_ = 0;
};

} // namespace QV
