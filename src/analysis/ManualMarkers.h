#pragma once

#include "core/UserMessage.h"
#include "sweep/TraceStore.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

namespace QV {

// The whole Hz nearest to `mhz`; NaN gives 0, and magnitudes beyond 1e18 Hz saturate there.
std::int64_t NearestHz(double mhz);

// How a few levels read: through a function of (MHz, analyzer level), in a unit; by default the
// analyzer's level in "dB".
struct LevelReading {
    std::function<double(double mhz, double level)> shown;
    QString unit = QStringLiteral("dB");

    double operator()(double mhz, double level) const { return shown ? shown(mhz, level) : level; }
};

// One placed marker: the frequency it was put at, and the level of the trace point nearest to it
// as the last update read it (NaN before the first update or on an empty trace).
struct ManualMarker {
    double mhz = 0.0;
    double level = std::numeric_limits<double>::quiet_NaN();
    int point = -1; // the nearest point's index at the last update, -1 when there was none
};

// What "Zoom Selected" asks for: the range from M1 to M2, or the message that refuses it.
struct ZoomSelection {
    std::int64_t centerHz = 0;
    std::int64_t spanHz = 0;
    std::optional<UserMessage> refusal;
};

// The point menu's markers M1 and M2: placed at a frequency, they follow the level of the nearest
// point of every sweep until removed or left outside a new range.
class ManualMarkers {
public:
    static constexpr int count = 2;

    // Puts marker n (1 or 2) at `mhz`, the frequency under the pointer as the read-out rounds it;
    // its level is unknown until the next update. Other n are ignored.
    void place(int n, double mhz);
    void removeAll();
    bool empty() const;

    // Marker n (1 or 2), or nothing when it is not placed.
    std::optional<ManualMarker> marker(int n) const;

    // Reads each placed marker's level at the Measurement point whose x is nearest to its frequency
    // (the lower index on a tie). The points' x must ascend, as every sweep lays them out.
    void updateLevels(const TraceStore &store);

    // Removes the markers outside minHz .. maxHz (both ends inside); true when one was removed.
    bool dropOutside(std::int64_t minHz, std::int64_t maxHz);

    // "M1 100.5MHz : -20.25dB": the frequency in the general number format and the level with two
    // decimals, as the peak markers' labels write them. Empty when marker n is not placed.
    QString label(int n, const QLocale &locale, const LevelReading &reading = {}) const;

    // M2 relative to M1, "M2-M1 +2.5MHz : -3.25dB", the frequency difference taken in whole Hz
    // and signed like a delta frequency marker. Empty unless both are placed.
    QString deltaText(const QLocale &locale, const LevelReading &reading = {}) const;

    // The range from M1 to M2, center at their midpoint; an odd span in Hz is rounded up to even
    // so that both markers stay inside the new range. Refused when either is missing or both sit
    // at the same frequency (a span of 0 would switch to zero span).
    ZoomSelection zoomSelected() const;

private:
    std::array<std::optional<ManualMarker>, count> markers_;
};

} // namespace QV
