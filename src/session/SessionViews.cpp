// What the bench user's views read of the session: manual markers, hold overlays, the annotation,
// the sweep rate and the connection.
#include "session/Session.h"

#include "analysis/StoredTrace.h"
#include "device/DeviceLink.h"

namespace QV {

void Session::placeManualMarker(int n, double mhz)
{
    manual_.place(n, mhz);
    manual_.updateLevels(trace_);
    emit markersChanged();
}

void Session::removeManualMarkers()
{
    manual_.removeAll();
    emit markersChanged();
}

bool Session::zoomSelected()
{
    const ZoomSelection zoom = manual_.zoomSelected();
    if (zoom.refusal) {
        showMessage(*zoom.refusal);
        return false;
    }
    // Span first: the center box then takes a center that the new span allows.
    const bool done = SetSpan(zoom.spanHz) && SetCenter(zoom.centerHz);
    if (done)
        markFreshStart();
    return done;
}

void Session::clearHolds()
{
    holds_.clear();
    emit markersChanged();
}

QString Session::annotation() const
{
    if (annotationSettings_.isEmpty())
        return {};
    if (lastSweepSeconds_ <= 0.0)
        return annotationSettings_;
    return annotationSettings_ + QStringLiteral("  %1 s").arg(QLocale().toString(lastSweepSeconds_, 'f', 2));
}

double Session::sweepRate() const
{
    if (!sweep_.running() || sweepEndsMs_.size() < 2)
        return 0.0;
    const double ms = static_cast<double>(sweepEndsMs_.back() - sweepEndsMs_.front());
    return ms > 0 ? 1000.0 * static_cast<double>(sweepEndsMs_.size() - 1) / ms : 0.0;
}

QString Session::connectionText() const
{
    if (replay_)
        return QStringLiteral("Replay: %1").arg(replay_->name);
    if (device_ && device_->reconnectingNow())
        return QStringLiteral("Reconnecting to %1...").arg(device_->portName());
    if (portOpen())
        return QStringLiteral("Connected to %1").arg(device_->portName());
    return QStringLiteral("Not connected");
}

void Session::fitSubtractedLevels()
{
    // The difference to the stored trace sits around 0 dB; Normalize has an axis of its own.
    if (!state_.subtractToolStripMenuItem || state_.normalizeToolStripMenuItem)
        return;
    const LevelAxis axis = SymmetricLevelRange(std::span<const TracePoint>(trace_.Measurement.points));
    view_.yMaximum = axis.maximum;
    view_.yMinimum = axis.minimum;
}

} // namespace QV
