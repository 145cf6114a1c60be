#include "analysis/LimitTest.h"

#include "analysis/VectorPair.h"
#include "sweep/TraceStore.h"

#include <algorithm>
#include <array>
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

// A sweep is judged a chunk at a time: the chunk's margins sit in a buffer that stays in the first
// level cache while every line reads it, so a long sweep's arrays pass through the cache once.
constexpr std::size_t kChunk = 1024;

// One stretch of a line over rising frequencies, up to (not including) point index `end`.
struct Stretch {
    enum class Kind { Outside, AtPoint, Linear, LogFrequency };
    std::size_t end = 0;
    Kind kind = Kind::Outside;
    // AtPoint: the line's value there; Linear: base + slope * MHz; LogFrequency: value at `fromMhz`
    // plus perLog * ln(MHz / fromMhz).
    double value = 0.0;
    double slope = 0.0;
    double fromMhz = 0.0;
};

// The stretches of a line over rising frequencies, each found by a binary search, so a sweep costs
// a pass whatever the line's size. The points exactly at a line point take the line's value there
// (the lower at a step); points outside the line are Outside.
void RisingStretches(const LimitLine &line, std::span<const double> x, double toLine, bool logAxis,
                     std::vector<Stretch> &out)
{
    using Kind = Stretch::Kind;
    out.clear();
    const std::vector<TablePoint> &p = line.points;
    const bool logF = line.logFrequency || logAxis;
    const auto from = [&](std::size_t i, double f) {
        return static_cast<std::size_t>(std::lower_bound(x.begin() + i, x.end(), f) - x.begin());
    };
    const auto add = [&](std::size_t end, Stretch s) {
        s.end = end;
        if (out.empty() || out.back().end < end)
            out.push_back(s);
    };
    std::size_t i = from(0, p.front().mhz);
    add(i, {});
    for (std::size_t k = 0; k < p.size(); ++k) {
        const TablePoint &a = p[k];
        if (i < x.size() && x[i] == a.mhz) {
            const double atA = *line.limitAt(a.mhz, logAxis);
            while (i < x.size() && x[i] == a.mhz)
                ++i;
            add(i, {.kind = Kind::AtPoint, .value = atA});
        }
        if (k + 1 == p.size())
            break;
        const TablePoint &b = p[k + 1];
        if (!(b.mhz > a.mhz))
            continue;
        const std::size_t end = from(i, b.mhz);
        if (logF && a.mhz > 0 && a.value != b.value) {
            add(end, {.kind = Kind::LogFrequency,
                      .value = a.value,
                      .slope = (b.value - a.value) / std::log(b.mhz / a.mhz),
                      .fromMhz = a.mhz});
        } else {
            const double slope = (b.value - a.value) / (b.mhz - a.mhz);
            add(end, {.kind = Kind::Linear, .value = a.value - slope * a.mhz - toLine, .slope = slope});
        }
        i = end;
    }
    add(x.size(), {});
}

// For each byte, the places of its set bits, lowest first, and how many there are.
struct BytePlaces {
    std::array<std::array<std::uint8_t, 8>, 256> places{};
    std::array<std::uint8_t, 256> count{};
};

constexpr BytePlaces kBytePlaces = [] {
    BytePlaces t;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        std::uint8_t n = 0;
        for (std::uint8_t bit = 0; bit < 8; ++bit) {
            if ((byte >> bit) & 1u)
                t.places[byte][n++] = bit;
        }
        t.count[byte] = n;
    }
    return t;
}();

// One line's test as the sweep goes by chunk by chunk: the chunk's margins (dB, negative on the
// wrong side), then their count, their minimum and the failing points.
class LineJudge {
public:
    LineJudge(const LimitLine &line, std::span<const double> mhz, std::span<const double> levels,
              LevelUnit shownUnit, bool logAxis, bool ascending, std::vector<Stretch> &stretches,
              std::vector<int> &failing)
        : line_(line), mhz_(mhz), levels_(levels), logAxis_(logAxis), ascending_(ascending),
          toLine_(Info(line.unit).fromDbm - Info(shownUnit).fromDbm),
          sign_(line.type == LimitType::Upper ? 1.0 : -1.0), stretches_(stretches), failing_(failing)
    {
        failing_.clear();
        if (ascending_)
            RisingStretches(line_, mhz_, toLine_, logAxis_, stretches_);
    }

    void judge(std::size_t first, std::size_t count)
    {
        if (ascending_) {
            while (stretches_[next_].end <= first)
                ++next_;
            // A chunk inside one flat stretch (most of a published limit) is judged on its levels
            // as they are: the margin is the limit less the level, or the level less the limit.
            const Stretch &s = stretches_[next_];
            if (s.kind == Stretch::Kind::Linear && s.slope == 0 && s.end >= first + count) {
                if (sign_ > 0)
                    tally<true>(first, count, levels_.data() + first, s.value);
                else
                    tally<false>(first, count, levels_.data() + first, s.value);
                return;
            }
        }
        std::array<double, kChunk> margins;
        if (ascending_)
            risingMargins(first, count, margins.data());
        else
            anyMargins(first, count, margins.data());
        tally<false>(first, count, margins.data(), 0.0);
    }

    void finish(LimitResult &r) const
    {
        r.tested = tested_;
        if (tested_ == 0)
            return;
        r.worstMarginDb = worst_;
        r.worstMhz = mhz_[worstAt_];
        r.worstLevel = levels_[worstAt_];
        const double first = line_.points.front().mhz;
        const double last = line_.points.back().mhz;
        const auto [low, high] = ascending_ ? std::pair{mhz_.front(), mhz_.back()}
                                            : std::pair{*std::min_element(mhz_.begin(), mhz_.end()),
                                                        *std::max_element(mhz_.begin(), mhz_.end())};
        // A step of a point's width is still coverage: the trace's points stand for their bins.
        const std::size_t n = mhz_.size();
        const double slack = n > 1 ? (high - low) / double(n - 1) : 0.0;
        const bool covers = low <= first + slack && high >= last - slack;
        r.verdict = !failing_.empty() ? LimitVerdict::Fail
                    : covers          ? LimitVerdict::Pass
                                      : LimitVerdict::Incomplete;
    }

private:
    // Stretch by stretch, each a loop without a branch.
    void risingMargins(std::size_t first, std::size_t count, double *m)
    {
        using Kind = Stretch::Kind;
        const double *x = mhz_.data();
        const double *level = levels_.data();
        const double sign = sign_;
        const double toLine = toLine_;
        std::size_t i = first;
        const std::size_t end = first + count;
        while (i < end) {
            while (stretches_[next_].end <= i)
                ++next_;
            const Stretch &s = stretches_[next_];
            const std::size_t to = std::min(s.end, end);
            double *out = m - first;
            switch (s.kind) {
            case Kind::Outside:
                std::fill(out + i, out + to, std::numeric_limits<double>::quiet_NaN());
                break;
            case Kind::AtPoint:
                for (std::size_t j = i; j < to; ++j)
                    out[j] = sign * (s.value - (level[j] + toLine));
                break;
            case Kind::Linear:
                // The sign as the order of the subtraction, which rounds alike and saves a product;
                // a flat stretch (most of a published limit) needs no frequency.
                if (s.slope == 0 && sign > 0) {
                    for (std::size_t j = i; j < to; ++j)
                        out[j] = s.value - level[j];
                } else if (s.slope == 0) {
                    for (std::size_t j = i; j < to; ++j)
                        out[j] = level[j] - s.value;
                } else if (sign > 0) {
                    for (std::size_t j = i; j < to; ++j)
                        out[j] = s.value + s.slope * x[j] - level[j];
                } else {
                    for (std::size_t j = i; j < to; ++j)
                        out[j] = level[j] - (s.value + s.slope * x[j]);
                }
                break;
            case Kind::LogFrequency:
                for (std::size_t j = i; j < to; ++j)
                    out[j] = sign * (s.value + s.slope * std::log(x[j] / s.fromMhz) - (level[j] + toLine));
                break;
            }
            i = to;
        }
    }

    // Frequencies in any order: the line looked up point by point.
    void anyMargins(std::size_t first, std::size_t count, double *m)
    {
        for (std::size_t j = 0; j < count; ++j) {
            const std::optional<double> limit = line_.limitAt(mhz_[first + j], logAxis_, cursor_);
            m[j] = limit ? sign_ * (*limit - (levels_[first + j] + toLine_))
                         : std::numeric_limits<double>::quiet_NaN();
        }
    }

    // Judges values against a limit t: above it fails when High (an upper line's levels), below it
    // otherwise (a lower line's levels, or margins against 0). No branch on the verdict, which a
    // noisy trace near its limit would mispredict; NaN (outside the line, or no reading) fails every
    // comparison. The extreme value and the count of readings a pair of values at a time, and a
    // mask per 64 points whose bits are the failing ones. The margin of the extreme value is the
    // sweep's lowest, as rounding keeps the order.
    template <bool High> void tally(std::size_t first, std::size_t count, const double *v, double t)
    {
        constexpr double kStart =
            High ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        const auto beyond = [](auto a, auto b) {
            if constexpr (High)
                return a > b;
            else
                return a < b;
        };
        const Pair limit = {t, t};
        // Four pairs at a time, so no extreme waits on the one before; bit k of a block's mask is
        // set where its value k fails, each pair's two bits moved up two places a pair, so no shift
        // by a variable.
        std::array<Pair, 4> extreme;
        extreme.fill(Pair{kStart, kStart});
        std::array<PairMask, 4> readings{};
        std::array<std::uint64_t, kChunk / 64 + 1> masks{};
        const std::size_t whole = count / 64;
        for (std::size_t b = 0; b < whole; ++b) {
            const double *block = v + 64 * b;
            PairMask place = {1, 2};
            std::array<PairMask, 4> gathered{};
            for (std::size_t k = 0; k < 64; k += 8) {
                for (std::size_t h = 0; h < 4; ++h) {
                    const Pair x = LoadPair(block + k + 2 * h);
                    readings[h] -= x == x;
                    extreme[h] = beyond(x, extreme[h]) ? x : extreme[h];
                    gathered[h] |= beyond(x, limit) & (place << (2 * h));
                }
                place <<= 8;
            }
            const PairMask bits = (gathered[0] | gathered[1]) | (gathered[2] | gathered[3]);
            masks[b] = static_cast<std::uint64_t>(bits[0] | bits[1]);
        }
        const PairMask read = (readings[0] + readings[1]) + (readings[2] + readings[3]);
        int tested = static_cast<int>(read[0] + read[1]);
        double most = kStart;
        for (const Pair &e : extreme) {
            for (double x : {e[0], e[1]})
                most = beyond(x, most) ? x : most;
        }
        for (std::size_t j = 64 * whole; j < count; ++j) {
            tested += v[j] == v[j] ? 1 : 0;
            most = beyond(v[j], most) ? v[j] : most;
            masks[whole] |= static_cast<std::uint64_t>(beyond(v[j], t)) << (j - 64 * whole);
        }
        if (tested == 0)
            return;
        tested_ += tested;
        const double lowest = High ? t - most : most - t;
        if (worstAt_ == kNowhere || lowest < worst_) {
            worst_ = lowest;
            worstAt_ = first + static_cast<std::size_t>(std::find(v, v + count, most) - v);
        }
        if (!(lowest < 0))
            return;
        // Gathered in the cache, then appended: the list is written once. A byte of a mask at a
        // time, its eight places written whatever it holds and the end moved on by its count, so
        // a noisy trace costs no branch per point.
        std::array<int, kChunk + 8> at;
        int *out = at.data();
        for (std::size_t b = 0; b < masks.size(); ++b) {
            for (std::uint64_t mask = masks[b], q = 0; mask != 0; mask >>= 8, q += 8) {
                const auto byte = static_cast<std::uint8_t>(mask);
                const int base = static_cast<int>(first + 64 * b + q);
                for (std::size_t k = 0; k < 8; ++k)
                    out[k] = base + kBytePlaces.places[byte][k];
                out += kBytePlaces.count[byte];
            }
        }
        failing_.insert(failing_.end(), at.data(), out);
    }

    static constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();
    const LimitLine &line_;
    std::span<const double> mhz_;
    std::span<const double> levels_;
    bool logAxis_;
    bool ascending_;
    double toLine_;
    double sign_;
    std::vector<Stretch> &stretches_;
    std::vector<int> &failing_;
    std::size_t next_ = 0;   // the stretch the last chunk ended in
    std::size_t cursor_ = 0; // the line's point for limitAt
    int tested_ = 0;
    double worst_ = 0.0;
    std::size_t worstAt_ = kNowhere;
};

bool Testable(const LimitLine &line, std::span<const double> mhz, std::span<const double> shownLevels)
{
    return line.points.size() >= kMinLimitPoints && !mhz.empty() && shownLevels.size() == mhz.size();
}

// Starts a result over, keeping its failing list's buffer.
void Restart(LimitResult &r)
{
    std::vector<int> failing = std::move(r.failing);
    failing.clear();
    r = {};
    r.failing = std::move(failing);
}

} // namespace

void TestLimit(const LimitLine &line, std::span<const double> points, std::span<const double> shownLevels,
               LevelUnit shownUnit, bool logAxis, LimitResult &r)
{
    TestLimit(line, points, shownLevels, shownUnit, logAxis, Rising(points), r);
}

void TestLimit(const LimitLine &line, std::span<const double> points, std::span<const double> shownLevels,
               LevelUnit shownUnit, bool logAxis, bool ascending, LimitResult &r)
{
    Restart(r);
    if (!Testable(line, points, shownLevels))
        return;
    std::vector<Stretch> stretches;
    LineJudge judge(line, points, shownLevels, shownUnit, logAxis, ascending, stretches, r.failing);
    for (std::size_t first = 0; first < points.size(); first += kChunk)
        judge.judge(first, std::min(kChunk, points.size() - first));
    judge.finish(r);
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
    return testSweep(points, shownLevels, shownUnit, logAxis, Rising(points));
}

bool LimitTest::testSweep(std::span<const double> points, std::span<const double> shownLevels,
                          LevelUnit shownUnit, bool logAxis, bool ascending)
{
    results_.resize(lines_.size());
    std::vector<std::vector<Stretch>> stretches(lines_.size());
    bool tested = false;
    std::vector<LineJudge> judges;
    std::vector<std::size_t> judged; // the line of each judge
    for (std::size_t k = 0; k < lines_.size(); ++k) {
        Restart(results_[k]);
        if (!lines_[k].enabled)
            continue;
        tested = true;
        if (!Testable(lines_[k], points, shownLevels))
            continue;
        judges.emplace_back(lines_[k], points, shownLevels, shownUnit, logAxis, ascending, stretches[k],
                            results_[k].failing);
        judged.push_back(k);
    }
    // Chunk by chunk, every line in turn, so the sweep's arrays are read from memory once.
    for (std::size_t first = 0; first < points.size() && !judges.empty(); first += kChunk) {
        for (LineJudge &judge : judges)
            judge.judge(first, std::min(kChunk, points.size() - first));
    }
    bool failed = false;
    for (std::size_t j = 0; j < judges.size(); ++j) {
        judges[j].finish(results_[judged[j]]);
        failed = failed || results_[judged[j]].failed();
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
        const bool rising = AmplitudeChain().shownLevels(points, mhz_, shown_);
        return testSweep(mhz_, shown_, LevelUnit::dB, logAxis, rising);
    }
    const bool rising = chain.shownLevels(points, mhz_, shown_);
    return testSweep(mhz_, shown_, chain.unit(), logAxis, rising);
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
