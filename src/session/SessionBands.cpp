// The band measurements of the Calculate menu: channel power, occupied bandwidth and ACPR.
#include "session/Session.h"

#include "core/InstrumentLimits.h"

#include <QLocale>

namespace QV {

namespace {

// The resolution bandwidth in Hz when the box holds a number, nothing for auto.
std::optional<double> ChosenRbwHz(const Choice &rbw)
{
    const std::optional<Bandwidth> bandwidth = BandwidthAt(rbw.index);
    if (!bandwidth || bandwidth->isAuto())
        return std::nullopt;
    return static_cast<double>(bandwidth->hz);
}

// Gives the width in MHz; zero or less stands for a tenth of the span. With a span of 50000000 Hz,
// 0 becomes 5000000 Hz and so 5.0, while 200000 stays as set and gives 0.2.
double OrTenthOfSpan(std::int64_t hz, std::int64_t spanHz)
{
    return static_cast<double>(hz > 0 ? hz : spanHz / 10) / 1e6;
}

} // namespace

// False means an invalid setup, and the old one stays. A setup equal to the present one is
// accepted without a signal.
bool Session::setBandSetup(const BandSetup &setup)
{
    if (!setup.valid())
        return false;
    if (setup == bandSetup_)
        return true;
    bandSetup_ = setup;
    emit stateChanged();
    return true;
}

void Session::measureBands()
{
    // Cleared first, so the early returns below leave no result of an earlier sweep behind.
    bandResult_ = {};
    const bool power = state_.channelPowerToolStripMenuItem;
    const bool occupied = state_.occupiedBandwidthToolStripMenuItem;
    const bool acpr = state_.aCPRToolStripMenuItem;
    if (!power && !occupied && !acpr)
        return;
    // A replay takes the recording's own range, because GetSpan reads the span box, which a replay
    // leaves as it was.
    const std::int64_t spanHz = replay_ ? replay_->stopHz - replay_->startHz : GetSpan();
    if (spanHz <= 0) {
        state_.measurementText = QStringLiteral("Band measurements need a span");
        return;
    }
    // The chain applies point by point before the powers are summed, so a table shapes the band.
    bands_.load(liveShownMhz(), liveShownLevels());
    const std::optional<ManualMarker> m1 = markers_.manual().marker(1);
    const std::optional<ManualMarker> m2 = markers_.manual().marker(2);
    // Both markers have to be set; with one missing the measurement falls back to the whole sweep.
    const bool betweenMarkers = bandSetup_.band == BandChoice::Markers && m1 && m2;
    const Band band = betweenMarkers ? Band{m1->mhz, m2->mhz} : bands_.wholeSweep();
    const double scale = ChannelScale(bands_.spacingMHz() * 1e6, ChosenRbwHz(state_.rbwBox));
    const QString unit = shownUnitLabel();
    const QLocale locale;
    // setMeasurement turns the other choices off, so the order of these branches matters only if
    // several flags were set some other way.
    if (power) {
        bandResult_ = ChannelPowerText(bands_, band, scale, unit, locale);
    } else if (occupied) {
        bandResult_ = OccupiedBandwidthText(bands_, band, bandSetup_.obwPercent, locale);
    } else {
        // ACPR does not use the band chosen above: it centers on marker 1, or on the sweep's
        // center without one.
        const double centerMHz = m1 ? m1->mhz : static_cast<double>(sweep_.centerFreq) / 1e6;
        const AcprSetup setup{centerMHz, OrTenthOfSpan(bandSetup_.acprMainHz, spanHz),
                              OrTenthOfSpan(bandSetup_.acprSpacingHz, spanHz),
                              OrTenthOfSpan(bandSetup_.acprAdjacentHz, spanHz)};
        bandResult_ = AcprText(bands_, setup, scale, unit, locale);
    }
    state_.measurementText = bandResult_.text;
}

} // namespace QV
