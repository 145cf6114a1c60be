/*
 * Copies the live trace into the stored trace, switches subtraction and normalization through the
 * menu state, and works out the level axis that goes with each. Storing and normalizing share one
 * copy routine and differ in the offset taken off each level. A typed level is parsed, then
 * checked against the accepted range, and comes back as either a number or a message. The state
 * lives in the trace store and menu state that the caller passes in.
 */
#include "analysis/StoredTrace.h"

#include <algorithm>
#include <cmath>

namespace QV {

namespace {

// A largest finite level of 23.4 or -23.4 gives ceil(2.34) * 10 = 30, so the axis runs from 30 to
// -30. The callable picks the level out of an element, which lets plain doubles and trace points
// share this code.
template <typename T, typename Level> LevelAxis SymmetricAxis(std::span<const T> values, Level level)
{
    double largest = 0.0;
    for (const T &v : values) {
        const double y = level(v);
        if (std::isfinite(y))
            largest = std::max(largest, std::fabs(y));
    }
    double top = std::max(10.0, std::ceil(largest / 10.0) * 10.0);
    // Only a level near the largest double can round past it.
    if (!std::isfinite(top))
        top = largest;
    return {top, -top};
}

} // namespace

namespace {

void CopyLiveTrace(TraceStore &store, double offset)
{
    // A negative mPoints is raised to 0 before the cast, since as an unsigned size it would become
    // huge and no longer limit the copy.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(store.mPoints, 0)),
                                    store.Measurement.points.size(), store.Storage.points.size()});
    for (std::size_t i = 0; i < n; ++i) {
        store.Storage.points[i].x = store.Measurement.points[i].x;
        store.Storage.points[i].y = store.Measurement.points[i].y - offset;
    }
    store.touchStorage();
}

} // namespace

void Store(TraceStore &store)
{
    CopyLiveTrace(store, 0.0);
}

void ToggleSubtract(StorageMenuState &state)
{
    state.subtract = !state.subtract;
}

void ToggleShowStored(TraceStore &store, StorageMenuState &state)
{
    state.showStored = !state.showStored;
    store.Storage.visible = state.showStored;
    store.touchStorage();
}

LevelAxis NormalizedLevelAxis(int maxLevel, int minLevel)
{
    // 64-bit difference: two far-apart 32-bit limits must not overflow before the halving.
    const std::int64_t range = static_cast<std::int64_t>(maxLevel) - minLevel;
    // Integer division cuts toward zero both ways, so limits 0 and -75 give 37 and -37.
    return {static_cast<double>(range / 2), static_cast<double>(range / -2)};
}

LevelAxis NormalizeOn(TraceStore &store, StorageMenuState &state, double level, int maxLevel, int minLevel)
{
    state.normalized = true;
    CopyLiveTrace(store, level);
    state.subtract = true;
    return NormalizedLevelAxis(maxLevel, minLevel);
}

LevelAxis NormalizeOff(StorageMenuState &state, int maxLevel, int minLevel)
{
    state.normalized = false;
    // Subtraction goes off even if it was on before normalizing; no earlier state is kept.
    state.subtract = false;
    return {static_cast<double>(maxLevel), static_cast<double>(minLevel)};
}

LevelParse ParseLevel(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    if (ok && std::isfinite(value)) {
        return {value, {}};
    }
    if (std::isinf(value)) {
        return {std::nullopt, QStringLiteral("The level \"%1\" is too large for a number.").arg(trimmed)};
    }
    return {std::nullopt, QStringLiteral("The level \"%1\" is not a number.").arg(trimmed)};
}

NormalizeRequest ReadNormalizeLevel(const QString &text, const QLocale &locale)
{
    const LevelParse parse = ParseLevel(text, locale);
    if (!parse.level) {
        return {std::nullopt, UserMessage{QStringLiteral("Error"), parse.error}};
    }
    // Written so that a NaN fails as well.
    if (!(*parse.level >= kLowestNormalizeLevel && *parse.level <= kHighestNormalizeLevel)) {
        // The limits are written out in this text, so it must change together with the two
        // constants.
        return {std::nullopt, UserMessage{QStringLiteral("Out of Range"),
                                          QStringLiteral("Level must be between -120 and +20")}};
    }
    return {parse.level, std::nullopt};
}

LevelAxis SymmetricLevelRange(std::span<const double> levels)
{
    return SymmetricAxis(levels, [](double y) { return y; });
}

LevelAxis SymmetricLevelRange(std::span<const TracePoint> points)
{
    return SymmetricAxis(points, [](const TracePoint &p) { return p.y; });
}

} // namespace QV
