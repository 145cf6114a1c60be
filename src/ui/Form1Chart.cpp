/*
 * Turns mouse input on the spectrum chart and the entries of its point menu into changes of the
 * center and span boxes, and builds the readout tooltip. A left press puts a frequency into
 * dragFreq; moves then shift the axis and the center until release or leave resets it to -1. A
 * right press saves the cursor frequency that the menu entries later use.
 */
#include "ui/Form1.h"

#include "sweep/NumberFormat.h"
#include "ui/ChartMath.h"
#include "ui/SpectrumChart.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QToolTip>

namespace QV {

void Form1::chart1_Wheel(int delta)
{
    int notches = WheelNotches(delta);
    // A refused step drops the remaining notches.
    while (notches > 0) {
        if (!IncSpan())
            return;
        --notches;
    }
    while (notches < 0) {
        if (!DecSpan())
            return;
        ++notches;
    }
}

void Form1::chart1_MouseDown(Qt::MouseButton button, const QPoint &pos)
{
    if (button == Qt::NoButton)
        return;
    if (button == Qt::LeftButton) {
        // Zero or more means a drag is running, which is what chart1_MouseMove tests.
        dragFreq = chart1->pixelToX(pos.x());
        return;
    }
    if (button == Qt::RightButton)
        savedCursorX = cursorX;
}

void Form1::chart1_MouseMove(const QPoint &pos)
{
    cursorX = roundFreq(chart1->pixelToX(pos.x()));
    if (dragFreq >= 0) {
        const auto shift = DragShift(dragFreq, cursorX);
        if (!shift)
            return;
        // The axis moves first, because the new center is worked out from the shifted range.
        chart1->shiftXRange(*shift);
        const QCPRange range = chart1->xRange();
        if (SetCenter(DragCenterHz(range.lower, range.upper)))
            sweep_.markFreshStart();
        return;
    }
    const auto index = ReadoutIndex(cursorX, sweep_.minFreq, sweep_.maxFreq, trace_.mPoints);
    if (!index || *index < 0 || *index >= trace_.size())
        return;
    tooltipText_ =
        ReadoutText(cursorX, trace_.Measurement.points[static_cast<std::size_t>(*index)].y, QLocale());
    chart1->setToolTip(tooltipText_);
    // A tip already on screen keeps its old text until it is shown again.
    if (QToolTip::isVisible())
        QToolTip::showText(chart1->mapToGlobal(pos), tooltipText_, chart1);
}

void Form1::chart1_MouseUp()
{
    if (dragFreq >= 0)
        dragFreq = -1;
}

void Form1::chart1_MouseLeave()
{
    chart1_MouseUp();
}

void Form1::pointMenuEntry(const QString &name)
{
    // Uses the frequency saved at the right press, since cursorX goes on following the mouse.
    const std::int64_t span = GetSpan();
    bool done = false;
    if (name == QStringLiteral("pointMenuLeft"))
        done = SetCenter(PointMenuCenterHz(PointMenuTarget::Left, savedCursorX, span));
    else if (name == QStringLiteral("pointMenuCenter"))
        done = SetCenter(PointMenuCenterHz(PointMenuTarget::Center, savedCursorX, span));
    else if (name == QStringLiteral("pointMenuRight"))
        done = SetCenter(PointMenuCenterHz(PointMenuTarget::Right, savedCursorX, span));
    else if (name == QStringLiteral("pointMenuZoomIn"))
        done = DecSpan();
    else if (name == QStringLiteral("pointMenuZoomOut"))
        done = IncSpan();
    // The marker entries and "Zoom Selected" have no action.
    if (done)
        sweep_.markFreshStart();
}

void Form1::centerFreqBox_DoubleClick()
{
    const bool logScale = control<QCheckBox>(QStringLiteral("logScaleBox"))->isChecked();
    if (SetCenter(DoubleClickCenterHz(GetSpan(), logScale)))
        sweep_.markFreshStart();
}

void Form1::levelBox_TextChanged(QLineEdit *box, int &level)
{
    // Text that is no whole number leaves the last good level in place.
    if (const auto value = ParseWholeNumber(box->text()))
        level = *value;
}

} // namespace QV
