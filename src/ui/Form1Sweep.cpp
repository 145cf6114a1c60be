#include "ui/Form1.h"

#include "analysis/PeakSearch.h"
#include "device/DeviceLink.h"
#include "sweep/FrequencyRange.h"
#include "sweep/NumberFormat.h"
#include "ui/ComboBox.h"
#include "ui/ControlTables.h"
#include "ui/DecimalSpinBox.h"
#include "ui/SpectrumChart.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>

#include <stdexcept>

namespace QV {

namespace {

int randomLevel()
{
    return static_cast<int>(QRandomGenerator::global()->bounded(32768));
}

} // namespace

std::int64_t Form1::GetSpan() const
{
    return static_cast<std::int64_t>(control<DecimalSpinBox>(QStringLiteral("spanFreqBox"))->toDouble() *
                                     1000000.0);
}

std::int64_t Form1::GetCenter() const
{
    return static_cast<std::int64_t>(control<DecimalSpinBox>(QStringLiteral("centerFreqBox"))->toDouble() *
                                     1000000.0);
}

bool Form1::SetSpan(std::int64_t f)
{
    const auto mhz = (static_cast<DecimalSpinBox::Value>(f) + 0.5L) / 1000000.0L;
    return control<DecimalSpinBox>(QStringLiteral("spanFreqBox"))->setValue(mhz);
}

bool Form1::SetCenter(std::int64_t f)
{
    const auto mhz = (static_cast<DecimalSpinBox::Value>(f) + 0.5L) / 1000000.0L;
    return control<DecimalSpinBox>(QStringLiteral("centerFreqBox"))->setValue(mhz);
}

bool Form1::IncSpan()
{
    return SetSpan(GetSpan() * 2);
}

bool Form1::DecSpan()
{
    return SetSpan(GetSpan() / 2);
}

double Form1::roundFreq(double f) const
{
    return QV::roundFreq(f, GetSpan(), mPoints);
}

AccumulationContext Form1::accumulationContext() const
{
    AccumulationContext ctx;
    ctx.minFreq = minFreq;
    ctx.maxFreq = maxFreq;
    ctx.logScale = control<QCheckBox>(QStringLiteral("logScaleBox"))->isChecked();
    ctx.averaging = averaging;
    ctx.precharging = precharging != 0;
    ctx.subtract = subtract != 0;
    return ctx;
}

void Form1::SetPoints()
{
    trace_.SetPoints(mPoints, minFreq, maxFreq,
                     control<QCheckBox>(QStringLiteral("logScaleBox"))->isChecked(), &randomLevel);
}

void Form1::UpdateTitle()
{
    chart1->setTitle(TitleLine(device_->isOpen(), centerFreq, GetSpan(), measurementText, QLocale()));
    UpdateAccessibility();
}

void Form1::UpdateAccessibility()
{
    chart1->setAccessibleName(chart1->title());
    chart1->setAccessibleDescription(chart1->markerLabels().join(QLatin1Char('\n')));
}

void Form1::SetBounds()
{
    const std::int64_t span = GetSpan();
    const int index = control<ComboBox>(QStringLiteral("averageBox"))->currentIndex();
    if (index < 0 || index >= static_cast<int>(kAveragingOptions.size()))
        throw std::out_of_range("Index was outside the bounds of the array (averageBox).");
    averaging = kAveragingOptions[static_cast<std::size_t>(index)];
    auto *center = control<DecimalSpinBox>(QStringLiteral("centerFreqBox"));
    center->setSingleStep(span > 10'000'000 ? static_cast<DecimalSpinBox::Value>(span / 10'000'000) : 1);
    attenuation = control<ComboBox>(QStringLiteral("attenuatorBox"))->currentText();
    centerFreq = GetCenter();
    const bool logScale = control<QCheckBox>(QStringLiteral("logScaleBox"))->isChecked();
    if (logScale) {
        maxFreq = span > 5 * centerFreq ? span : span + centerFreq;
        const double q = static_cast<double>(centerFreq) / static_cast<double>(maxFreq);
        minFreq = static_cast<std::int64_t>(static_cast<double>(centerFreq) * q);
    } else {
        maxFreq = centerFreq + span / 2;
        minFreq = centerFreq - span / 2;
    }
    UpdateTitle();
    const bool logAxis = minFreq > 0 && span > 0 && logScale;
    if (span == 0)
        chart1->setXRange(0.0, static_cast<double>(mPoints - 1), false);
    else
        chart1->setXRange(static_cast<double>(minFreq) / 1000000.0, static_cast<double>(maxFreq) / 1000000.0,
                          logAxis);
    if (normalizedMark_)
        chart1->setYRange((maxLevel - minLevel) / 2, (maxLevel - minLevel) / -2);
    else
        chart1->setYRange(maxLevel, minLevel);
    device_->Send(QStringLiteral("attenuate ") + attenuation);
}

void Form1::StartSweep(int cont)
{
    continous = cont;
    const auto requested = ParseWholeNumber(control<ComboBox>(QStringLiteral("mPointsBox"))->currentText());
    if (!requested)
        throw std::invalid_argument("Input string was not in a correct format (mPointsBox).");
    if (*requested < 1)
        throw std::invalid_argument("The number of points must be at least 1.");
    if (mPoints != *requested) {
        timerTick = 1;
        return;
    }
    trace_.measurement = 0;
    SetBounds();
    if (precharge == 1) {
        precharge = 0;
        precharging = 1;
    }
    mBucketStepF =
        (static_cast<double>(maxFreq) - static_cast<double>(minFreq)) / static_cast<double>(mPoints);
    auto *actRes = control<QLineEdit>(QStringLiteral("actResBox"));
    if (mBucketStepF > 1000)
        actRes->setText(QString::number(static_cast<int>(mBucketStepF / 1000)) + QStringLiteral("kHz"));
    else
        actRes->setText(QString::number(static_cast<int>(mBucketStepF)) + QStringLiteral("Hz"));
    device_->Send(QStringLiteral("pause"));
    const int rbw = control<ComboBox>(QStringLiteral("rbwBox"))->currentIndex();
    if (rbw < 0 || rbw >= static_cast<int>(kBandwidth.size()))
        throw std::out_of_range("Index was outside the bounds of the array (rbwBox).");
    if (rbw == 0)
        device_->Send(QStringLiteral("rbw auto"));
    else
        device_->Send(QStringLiteral("rbw ") +
                      QString::number(kBandwidth[static_cast<std::size_t>(rbw)] / 1000.0));
    device_->Send(QStringLiteral("scanraw %1 %2 %3").arg(minFreq).arg(maxFreq).arg(mPoints));
}

// Sweep starts from buttons report a failure and go on, as the event loop would.
static void reportFailure(Form1 &window, const std::exception &e)
{
    window.showMessage(QString::fromUtf8(e.what()), QStringLiteral("Error"), 2);
}

void Form1::SingleSweep_Click()
{
    tabControl1->setCurrentIndex(0);
    SingleSweep->setEnabled(false);
    try {
        StartSweep(0);
    } catch (const std::exception &e) {
        reportFailure(*this, e);
    }
}

void Form1::ContinousSweep_Click()
{
    tabControl1->setCurrentIndex(0);
    if (ContinousSweep->text() == QStringLiteral("Run")) {
        ContinousSweep->setText(QStringLiteral("STOP"));
        try {
            StartSweep(1);
        } catch (const std::exception &e) {
            reportFailure(*this, e);
        }
        return;
    }
    device_->Send(QStringLiteral("version"));
    ContinousSweep->setText(QStringLiteral("Run"));
    continous = 0;
}

void Form1::applyScanBatch(const ScanBatch &batch)
{
    for (const ScanEvent &event : batch) {
        switch (event.kind) {
        case ScanEvent::Kind::SweepStart:
            trace_.measurement = 0;
            break;
        case ScanEvent::Kind::Level:
            trace_.AddPoint(event.level, accumulationContext());
            break;
        case ScanEvent::Kind::SweepEnd:
            dataEnd();
            break;
        }
    }
}

void Form1::FindPeaks()
{
    PeakSearchInputs inputs;
    inputs.peakWidthText = control<QLineEdit>(QStringLiteral("peakWidthBox"))->text();
    inputs.peakDeltaText = control<QLineEdit>(QStringLiteral("peakDeltaBox"))->text();
    inputs.markersText = control<ComboBox>(QStringLiteral("MarkersBox"))->currentText();
    inputs.deltaLevelMarkers =
        actions.value(QStringLiteral("deltaLevelMarkersToolStripMenuItem"))->isChecked();
    inputs.deltaFrequencyMarkers =
        actions.value(QStringLiteral("deltaFrequencyMarkersToolStripMenuItem"))->isChecked();
    inputs.measurement.iip3 = actions.value(QStringLiteral("iIP3ToolStripMenuItem"))->isChecked();
    inputs.measurement.distortion = actions.value(QStringLiteral("distortionToolStripMenuItem"))->isChecked();
    inputs.measurement.minMax = actions.value(QStringLiteral("minMaxToolStripMenuItem"))->isChecked();
    inputs.spanHz = GetSpan();
    inputs.centerFreq = centerFreq;
    inputs.portOpen = device_->isOpen();
    const PeakSearchResult result = peakSearch_->FindPeaks(trace_, inputs);
    if (result.outcome == PeakSearchOutcome::Complete) {
        measurementText = result.measurementText;
        chart1->setTitle(result.title);
    }
    trace_.touch();
    chart1->refresh();
    UpdateAccessibility();
    if (result.outcome != PeakSearchOutcome::Complete)
        throw std::runtime_error("The peak search could not read its settings.");
}

void Form1::dataEnd()
{
    precharging = 0;
    try {
        FindPeaks();
        if (ContinousSweep->text() == QStringLiteral("STOP")) {
            StartSweep(1);
        } else {
            SingleSweep->setEnabled(true);
            device_->Send(QStringLiteral("resume"));
        }
    } catch (const std::exception &) {
        // A failed end of sweep stops the run; nothing further is started.
        ContinousSweep->setText(QStringLiteral("Run"));
    }
    emit sweepEnded();
}

void Form1::onScanAbandoned()
{
    // No sweep end will come for this scan: leave the buttons usable again.
    SingleSweep->setEnabled(true);
    ContinousSweep->setText(QStringLiteral("Run"));
    continous = 0;
}

void Form1::timer2_Tick()
{
    if (timerTick != 1)
        return;
    // Cleared first, so a failing restart is reported once and not every 100 ms.
    timerTick = 0;
    try {
        const auto requested =
            ParseWholeNumber(control<ComboBox>(QStringLiteral("mPointsBox"))->currentText());
        if (requested && *requested > 0)
            mPoints = *requested;
        SetPoints();
        precharge = 1;
        StartSweep(continous);
    } catch (const std::exception &e) {
        reportFailure(*this, e);
    }
}

void Form1::autoAttenuate_Click()
{
    control<ComboBox>(QStringLiteral("mPointsBox"))->setText(QStringLiteral("1000"));
    control<ComboBox>(QStringLiteral("averageBox"))->setText(QStringLiteral("Off"));
    control<ComboBox>(QStringLiteral("rbwBox"))->setCurrentIndex(0);
    speed = 10;
    (void)control<DecimalSpinBox>(QStringLiteral("speedBox"))->setValue(10);
    control<ComboBox>(QStringLiteral("sweepBox"))->setCurrentIndex(0);
    maxLevel = 0;
    control<QLineEdit>(QStringLiteral("maxLevelBox"))->setText(QStringLiteral("0"));
    minLevel = -120;
    control<QLineEdit>(QStringLiteral("minLevelBox"))->setText(QStringLiteral("-120"));
    control<ComboBox>(QStringLiteral("attenuatorBox"))->setText(QStringLiteral("auto"));
    control<ComboBox>(QStringLiteral("MarkersBox"))->setText(QStringLiteral("1"));
    control<QCheckBox>(QStringLiteral("logScaleBox"))->setChecked(false);
    control<QCheckBox>(QStringLiteral("spurBox"))->setChecked(false);
    (void)SetSpan(200'000'000);
    (void)SetCenter(GetSpan() / 2);
    ContinousSweep->setText(QStringLiteral("STOP"));
    try {
        StartSweep(1);
    } catch (const std::exception &e) {
        reportFailure(*this, e);
    }
}

} // namespace QV
