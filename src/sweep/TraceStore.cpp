/*
 * Keeps a live and a stored trace of equal length and folds incoming readings into the live one.
 * SetPoints rebuilds both series and parks the fill index past the end, so AddPoint drops readings
 * until the index is set to 0 for a new sweep. AddPoint then walks the points in order and parks
 * the index again after the last one.
 */
#include "sweep/TraceStore.h"

#include <algorithm>
#include <random>

namespace QV {

namespace {

int DefaultRandom()
{
    // Left unseeded on purpose: the start levels are decoration, not data.
    static std::mt19937 generator;
    // SetPoints scales these by -100 and 2^-15, giving start levels from 0 down to about -99.997
    // dB.
    static std::uniform_int_distribution<int> distribution(0, 32767);
    return distribution(generator);
}

double PointX(int index, std::int64_t minFreq, std::int64_t maxFreq, int points, bool logScale)
{
    return Guard(PointHz(index, minFreq, maxFreq, points) / 1000000.0, logScale);
}

} // namespace

TraceStore::TraceStore()
{
    Measurement.name = QStringLiteral("Measurement");
    Storage.name = QStringLiteral("Storage");
    ps.fill(-1);
}

void TraceStore::SetPoints(int points, std::int64_t minFreq, std::int64_t maxFreq, bool logScale,
                           RandomSource random)
{
    if (random == nullptr)
        random = &DefaultRandom;
    points = std::clamp(points, 0, kMaxPoints);
    ps.fill(-1);
    Measurement.points.clear();
    Storage.points.clear();
    mPoints = points;
    measurement = points + 1;
    Measurement.points.reserve(static_cast<std::size_t>(points));
    Storage.points.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        const double x = PointX(i, minFreq, maxFreq, points, logScale);
        TracePoint live;
        live.x = x;
        // r x -100 is an integer before it is scaled by exactly 2^-15.
        live.y = static_cast<double>(random() * -100) * 3.0517578125e-05;
        Measurement.points.push_back(std::move(live));
        TracePoint stored;
        stored.x = x;
        Storage.points.push_back(std::move(stored));
    }
    Storage.visible = false;
    touchStorage();
}

// Leaves the fill index and mPoints as they are; with no points left, AddPoint's range check drops
// the readings.
void TraceStore::Clear()
{
    ps.fill(-1);
    Measurement.points.clear();
    Storage.points.clear();
    touchStorage();
}

void TraceStore::AddPoint(double level, const AccumulationContext &ctx)
{
    const int count = size();
    if (measurement >= 0 && measurement < count) {
        const auto index = static_cast<std::size_t>(measurement);
        TracePoint &p = Measurement.points[index];
        if (ctx.maxFreq == ctx.minFreq)
            p.x = Guard(static_cast<double>(measurement), ctx.logScale);
        else
            p.x = PointX(measurement, ctx.minFreq, ctx.maxFreq, mPoints, ctx.logScale);
        // Subtracting before averaging makes averages and holds work on differences. Storage must
        // have as many points as Measurement.
        if (ctx.subtract)
            level -= Storage.points[index].y;
        // A fresh start overwrites, so neither random start levels nor an earlier sweep's levels
        // enter an average or hold.
        if (ctx.precharging || ctx.averaging == 0) {
            p.y = level;
        } else if (ctx.averaging > 0) {
            // With n = 4, a point at -80 and a reading of -60 give (-80 * 3 - 60) / 4 = -75.
            const int n = ctx.averaging;
            p.y = (p.y * static_cast<double>(n - 1) + level) / static_cast<double>(n);
        } else if (ctx.averaging == -1) {
            if (p.y > level)
                p.y = level;
        } else if (ctx.averaging == -2) {
            if (p.y < level)
                p.y = level;
        }
        ++measurement;
        touch();
    }
    // After the last of 300 points the index is 300; this moves it on to 301, the idle value.
    if (measurement == count)
        ++measurement;
}

} // namespace QV
