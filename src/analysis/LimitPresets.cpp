/*
 * Builds a fixed list of limit lines on the first call of LimitPresets and hands out that same
 * read-only list from then on. The points of each line are written out in build, and preset adds
 * the settings they share. Callers get a reference to a static list, so they need not copy or free
 * it.
 */
#include "analysis/LimitPresets.h"

namespace QV {
namespace {

LimitLine preset(const char *name, std::vector<TablePoint> points)
{
    LimitLine line;
    line.name = QString::fromUtf8(name);
    line.type = LimitType::Upper;
    line.unit = LevelUnit::dBuV;
    // Taken in the order given, without sorting, so the tables in build must already rise in
    // frequency for limitAt to work.
    line.points = std::move(points);
    line.logFrequency = true; // the published sloped segments fall linearly with log f
    line.preCompliance = true;
    line.color = QStringLiteral("#d04040");
    return line;
}

std::vector<LimitLine> build()
{
    // A repeated frequency makes a step: {5, 56}, {5, 60} gives 56 at 5 MHz itself and 60 just
    // above it.
    return {
        preset("EN 55032 class B conducted QP (pre-compliance)",
               {{0.15, 66}, {0.5, 56}, {5, 56}, {5, 60}, {30, 60}}),
        preset("EN 55032 class B conducted AV (pre-compliance)",
               {{0.15, 56}, {0.5, 46}, {5, 46}, {5, 50}, {30, 50}}),
        preset("EN 55032 class A conducted QP (pre-compliance)",
               {{0.15, 79}, {0.5, 79}, {0.5, 73}, {30, 73}}),
        preset("EN 55032 class A conducted AV (pre-compliance)",
               {{0.15, 66}, {0.5, 66}, {0.5, 60}, {30, 60}}),
        preset("EN 55032 class B radiated 10 m QP (pre-compliance, dBuV/m)",
               {{30, 30}, {230, 30}, {230, 37}, {1000, 37}}),
        preset("EN 55032 class B radiated 3 m QP (pre-compliance, dBuV/m)",
               {{30, 40}, {230, 40}, {230, 47}, {1000, 47}}),
        preset("EN 55032 class A radiated 10 m QP (pre-compliance, dBuV/m)",
               {{30, 40}, {230, 40}, {230, 47}, {1000, 47}}),
        preset("EN 55032 class A radiated 3 m QP (pre-compliance, dBuV/m)",
               {{30, 50}, {230, 50}, {230, 57}, {1000, 57}}),
    };
}

} // namespace

const std::vector<LimitLine> &LimitPresets()
{
    static const std::vector<LimitLine> presets = build();
    return presets;
}

} // namespace QV
