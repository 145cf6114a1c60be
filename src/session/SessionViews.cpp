// What the bench user's views read of the session: manual markers, hold overlays, the annotation,
// the sweep rate and the connection.
#include "session/Session.h"

#include "device/AnalyzerLink.h"

namespace QV {

void Session::placeManualMarker(int n, double mhz)
{
    markers_.place(n, mhz, trace_);
    emit markersChanged();
}

void Session::removeManualMarkers()
{
    markers_.removeManual();
    emit markersChanged();
}

bool Session::zoomSelected()
{
    const ZoomSelection zoom = markers_.zoomSelection();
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
    markers_.clearHolds();
    emit markersChanged();
}

QString Session::annotation() const
{
    QString text = statistics_.annotation(QLocale());
    const QString chain = chain_.describe();
    if (!text.isEmpty() && !chain.isEmpty())
        text += QStringLiteral("  ") + chain;
    return text;
}

double Session::sweepRate() const
{
    return sweep_.running() ? statistics_.rate() : 0.0;
}

QString Session::connectionText() const
{
    if (replay_)
        return QStringLiteral("Replay: %1").arg(replay_->name);
    if (device_ && device_->reconnectingNow())
        return QStringLiteral("Reconnecting to %1...").arg(device_->portName());
    // Only the port really open is named: while the dialog probes, the stored name is another one.
    if (const QString open = device_ ? device_->openPortName() : QString(); portOpen() && !open.isEmpty())
        return QStringLiteral("Connected to %1").arg(open);
    return QStringLiteral("Not connected");
}

} // namespace QV
