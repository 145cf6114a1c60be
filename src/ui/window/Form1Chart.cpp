/*
 * Turns mouse and menu actions on the chart into changes of the session's center and span, and
 * keeps the hover readout. Handlers convert pixels to frequencies through the axis as it is shown,
 * ask the session for the change, and in most cases call markFreshStart once it is accepted.
 * dragFreq carries a drag from press to release and is negative between drags.
 */
#include "ui/window/Form1.h"

#include "sweep/FrequencyRange.h"
#include "ui/chart/ChartMath.h"
#include "ui/chart/SpectrumChart.h"

#include <QToolTip>

namespace QV {

// A positive notch is one IncSpan and a negative one a DecSpan, so a delta worth three notches
// takes up to three steps through the session.
void Form1::chart1_Wheel(int delta)
{
    int notches = WheelNotches(delta);
    // A refused step drops the remaining notches.
    while (notches > 0) {
        if (!session_.IncSpan())
            return;
        --notches;
    }
    while (notches < 0) {
        if (!session_.DecSpan())
            return;
        ++notches;
    }
}

void Form1::chart1_WheelAt(int delta, const QPoint &pos)
{
    const int notches = WheelNotches(delta);
    if (notches == 0)
        return;
    const SpinBoxSpec &span = Spec(SpinBox::spanFreqBox);
    const PointerZoom zoom =
        ZoomAtPointer(session_.GetCenter(), session_.GetSpan(), chart1->pixelToX(pos.x()), notches,
                      MHzToHz(span.minimum), MHzToHz(span.maximum));
    // The next line reads GetCenter after SetSpan has run, so a center that moved along with the
    // span is still brought to the zoom's target. Values equal to the current ones are not sent,
    // and without an accepted change no fresh start is marked.
    const bool spanChanged = zoom.spanHz != session_.GetSpan() && session_.SetSpan(zoom.spanHz);
    const bool centerChanged = zoom.centerHz != session_.GetCenter() && session_.SetCenter(zoom.centerHz);
    if (spanChanged || centerChanged)
        session_.markFreshStart();
}

void Form1::chart1_MouseDown(Qt::MouseButton button, const QPoint &pos)
{
    if (button == Qt::NoButton)
        return;
    if (button == Qt::LeftButton) {
        dragFreq = chart1->pixelToX(pos.x());
        return;
    }
    if (button == Qt::RightButton)
        savedCursorX = cursorX;
}

void Form1::chart1_MouseMove(const QPoint &pos)
{
    cursorX = session_.roundFreq(chart1->pixelToX(pos.x()));
    if (dragFreq >= 0) {
        // dragFreq stays the frequency grabbed at the press. The axis itself is shifted, so the
        // next move converts its pixel through the new axis and is again measured against the same
        // value.
        const auto shift = DragShift(dragFreq, cursorX);
        if (!shift)
            return;
        chart1->shiftXRange(*shift);
        const QCPRange range = chart1->xRange();
        // The axis the chart shows now, so the next start's range is drawn even when it is the
        // range from before the drag.
        shownView_.xMinimum = range.lower;
        shownView_.xMaximum = range.upper;
        if (session_.SetCenter(DragCenterHz(range.lower, range.upper)))
            session_.markFreshStart();
        return;
    }
    const TraceStore &trace = session_.trace();
    const auto index =
        ReadoutIndex(cursorX, session_.sweep().minFreq, session_.sweep().maxFreq, trace.mPoints);
    // The index is worked out for mPoints points, but the bound is what the trace holds: index 250
    // with 200 points stored leaves the last readout standing.
    if (!index || *index < 0 || *index >= trace.size())
        return;
    const TracePoint &point = trace.Measurement.points[static_cast<std::size_t>(*index)];
    tooltipText_ =
        ReadoutText(cursorX, session_.shownLevel(point.x, point.y), QLocale(), session_.shownUnitLabel());
    chart1->setToolTip(tooltipText_);
    // Only a tip already on screen is redrawn at once; otherwise the new text waits for Qt's own
    // hover delay.
    if (QToolTip::isVisible())
        QToolTip::showText(chart1->mapToGlobal(pos), tooltipText_, chart1);
}

void Form1::chart1_MouseUp()
{
    if (dragFreq >= 0)
        dragFreq = -1;
}

// Leaving ends a drag as a release does, so dragFreq does not stay set when the button comes up
// elsewhere.
void Form1::chart1_MouseLeave()
{
    chart1_MouseUp();
}

void Form1::pointMenuEntry(const QString &name, double atMhz)
{
    const std::int64_t span = session_.GetSpan();
    // Set only by the entries that move the center or step the span. The others leave it false,
    // and an unknown name changes nothing.
    bool done = false;
    if (name == QStringLiteral("pointMenuLeft"))
        done = session_.SetCenter(PointMenuCenterHz(PointMenuTarget::Left, atMhz, span));
    else if (name == QStringLiteral("pointMenuCenter"))
        done = session_.SetCenter(PointMenuCenterHz(PointMenuTarget::Center, atMhz, span));
    else if (name == QStringLiteral("pointMenuRight"))
        done = session_.SetCenter(PointMenuCenterHz(PointMenuTarget::Right, atMhz, span));
    else if (name == QStringLiteral("pointMenuZoomIn"))
        done = session_.DecSpan();
    else if (name == QStringLiteral("pointMenuZoomOut"))
        done = session_.IncSpan();
    else if (name == QStringLiteral("pointMenuAddMarker"))
        session_.placeManualMarker(1, atMhz);
    else if (name == QStringLiteral("pointMenuAddMarker2"))
        session_.placeManualMarker(2, atMhz);
    else if (name == QStringLiteral("pointMenuDeleteMarkers"))
        session_.removeManualMarkers();
    else if (name == QStringLiteral("pointMenuZoomSelected"))
        (void)session_.zoomSelected(); // a fresh start of its own when done
    else if (name == QStringLiteral("pointMenuPeak"))
        (void)session_.markerToPeak(1);
    else if (name == QStringLiteral("pointMenuNextPeakRight"))
        (void)session_.markerToNextPeak(1, true);
    else if (name == QStringLiteral("pointMenuNextPeakLeft"))
        (void)session_.markerToNextPeak(1, false);
    else if (name == QStringLiteral("pointMenuMarkerToCenter"))
        (void)session_.markerToCenter(1); // a fresh start of its own when done
    else if (name == QStringLiteral("pointMenuMarkerToReferenceLevel"))
        (void)session_.markerToReferenceLevel(1);
    else if (name == QStringLiteral("pointMenuDeltaToM1"))
        (void)session_.deltaToM1();
    if (done)
        session_.markFreshStart();
}

void Form1::centerFreqBox_DoubleClick()
{
    if (session_.SetCenter(DoubleClickCenterHz(session_.GetSpan(), session_.state().logScaleBox)))
        session_.markFreshStart();
}

} // namespace QV
