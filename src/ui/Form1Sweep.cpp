/*
 * Carries settings from the form's controls into the sweep controller and carries the controller's
 * answers back to the chart, buttons and device. Each user action, timer tick or finished scan
 * takes a snapshot, passes it to sweep_, and feeds the returned effects to applyEffects().
 * Measured levels travel the other way: applyScanBatch() adds them to trace_, and the end of a
 * sweep runs the peak search before the controller may chain the next start. Scans cut off by a
 * lost port are counted in lostScans_, so that their late endings do not end or restart a run
 * again.
 */
#include "ui/Form1.h"

#include "analysis/PeakSearch.h"
#include "device/DeviceLink.h"
#include "sweep/FrequencyRange.h"
#include "sweep/NumberFormat.h"
#include "ui/ComboBox.h"
#include "ui/DecimalSpinBox.h"
#include "ui/SpectrumChart.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>

namespace QV {

namespace {

// The bound is exclusive, so levels run from 0 to 32767. SetPoints() hands this function to the
// trace as its level source.
int randomLevel()
{
    return static_cast<int>(QRandomGenerator::global()->bounded(32768));
}

// Thrown out of the sweep controller's dataEnd so nothing after the failed search runs.
struct PeakSearchFailed {};

} // namespace

// The QV:: prefix is required: inside the class the plain name finds this member, not the free
// function that works on the field.
std::int64_t Form1::GetSpan() const
{
    return QV::GetSpan(control<DecimalSpinBox>(QStringLiteral("spanFreqBox"))->field());
}

std::int64_t Form1::GetCenter() const
{
    return QV::GetCenter(control<DecimalSpinBox>(QStringLiteral("centerFreqBox"))->field());
}

// Runs the change on a copy of the box's field and writes the value back only when the change
// reports success. A refused change therefore leaves the box untouched and sends no notification.
// The result is true only if both the change and the box's setValue() succeed.
bool Form1::changeField(const char *name, bool (*change)(DecimalField &, std::int64_t), std::int64_t f)
{
    auto *box = control<DecimalSpinBox>(QString::fromLatin1(name));
    DecimalField model = box->field();
    if (!change(model, f))
        return false;
    // The box itself fires its change notification, as for a typed value.
    return box->setValue(model.value());
}

bool Form1::SetSpan(std::int64_t f)
{
    return changeField("spanFreqBox", &QV::SetSpan, f);
}

bool Form1::SetCenter(std::int64_t f)
{
    return changeField("centerFreqBox", &QV::SetCenter, f);
}

// QV::IncSpan takes no frequency, so a captureless lambda adapts it to the function pointer
// changeField() expects; the 0 passed along is ignored.
bool Form1::IncSpan()
{
    return changeField(
        "spanFreqBox", [](DecimalField &box, std::int64_t) { return QV::IncSpan(box); }, 0);
}

bool Form1::DecSpan()
{
    return changeField(
        "spanFreqBox", [](DecimalField &box, std::int64_t) { return QV::DecSpan(box); }, 0);
}

// Depends on the current span and number of points, so the same frequency can round differently
// once either has changed.
double Form1::roundFreq(double f) const
{
    return QV::roundFreq(f, GetSpan(), trace_.mPoints);
}

// Gathers the settings by value at the moment of the call; later edits in the form do not reach a
// snapshot already taken. The level limits, the normalized mark and the measurement text come from
// members, not from widgets, so those members must be up to date first.
SweepSettings Form1::snapshot() const
{
    auto combo = [this](const char *n) { return control<ComboBox>(QString::fromLatin1(n)); };
    auto spin = [this](const char *n) { return control<DecimalSpinBox>(QString::fromLatin1(n))->value(); };
    SweepSettings s;
    s.center = spin("centerFreqBox");
    s.span = spin("spanFreqBox");
    s.points = combo("mPointsBox")->currentText();
    s.averageIndex = combo("averageBox")->currentIndex();
    s.rbwIndex = combo("rbwBox")->currentIndex();
    s.attenuator = combo("attenuatorBox")->currentText();
    s.logarithmic = control<QCheckBox>(QStringLiteral("logScaleBox"))->isChecked();
    s.normalized = normalizedMark_;
    s.maxLevel = maxLevel;
    s.minLevel = minLevel;
    OscillatorSettings &o = s.oscillators;
    o.trackingLOBox = combo("trackingLOBox")->currentText();
    o.trackingBox = spin("trackingBox");
    o.directCheck = control<QCheckBox>(QStringLiteral("directCheck"))->isChecked();
    o.sigGen1LOBox = combo("sigGen1LOBox")->currentText();
    o.sigGen1Box = spin("sigGen1Box");
    o.sigGen2LOBox = combo("sigGen2LOBox")->currentText();
    o.sigGen2Box = spin("sigGen2Box");
    // The order is positional: the first three entries have a box each, and the fourth comes from
    // the box shared under the 345 name.
    o.corrections = {spin("LOCorrection0"), spin("LOCorrection1"), spin("LOCorrection2"),
                     spin("LOCorrection345")};
    s.portOpen = portOpen();
    s.measurementText = measurementText;
    s.locale = QLocale();
    return s;
}

// Applies only the parts the controller filled in; an empty optional leaves its control as it is.
// The display is set before the commands go out, and the message comes last, when everything else
// has been applied.
void Form1::applyEffects(const SweepEffects &effects)
{
    if (effects.display) {
        const SweepDisplay &d = *effects.display;
        chart1->setTitle(d.title);
        chart1->setXRange(d.xMinimum, d.xMaximum, d.xLogarithmic);
        // The maximum goes first here, unlike the X range above.
        chart1->setYRange(d.yMaximum, d.yMinimum);
        control<DecimalSpinBox>(QStringLiteral("centerFreqBox"))->setSingleStep(d.centerStep);
        control<QLineEdit>(QStringLiteral("actResBox"))->setText(d.vbwText);
        UpdateAccessibility();
    }
    if (effects.runCaption)
        ContinousSweep->setText(*effects.runCaption);
    if (effects.singleEnabled)
        SingleSweep->setEnabled(*effects.singleEnabled);
    // Commands go out in list order. "scanraw 1000 2000 101" splits into four words and becomes
    // scan(1000, 2000, 101). With a doubled space the split yields an extra empty word, five in
    // all, and the text goes through Send() unchanged.
    for (const QString &command : effects.commands) {
        const QStringList words = command.split(QLatin1Char(' '));
        if (words.size() == 4 && words.front() == QLatin1String("scanraw"))
            device_->scan(words[1].toLongLong(), words[2].toLongLong(), words[3].toInt());
        else
            device_->Send(command);
    }
    if (effects.traceRebuilt) {
        trace_.touch();
        chart1->refresh();
        UpdateAccessibility();
    }
    if (effects.message)
        showMessage(effects.message->text, effects.message->caption, 2);
}

// Keeps the trace's present number of points and lays it out again over the controller's frequency
// limits, on the scale the check box shows now.
void Form1::SetPoints()
{
    trace_.SetPoints(trace_.mPoints, sweep_.minFreq, sweep_.maxFreq,
                     control<QCheckBox>(QStringLiteral("logScaleBox"))->isChecked(), &randomLevel);
}

// The centre comes from the controller while the span is read from its box, so the title can
// follow a span edit before a sweep starts.
void Form1::UpdateTitle()
{
    chart1->setTitle(TitleLine(portOpen(), sweep_.centerFreq, GetSpan(), measurementText, QLocale()));
    UpdateAccessibility();
}

// Copies the chart's title and marker labels into its accessible texts. These are plain copies, so
// call this after each change to the title or markers, or assistive tools keep reading the old
// ones.
void Form1::UpdateAccessibility()
{
    chart1->setAccessibleName(chart1->title());
    chart1->setAccessibleDescription(chart1->markerLabels().join(QLatin1Char('\n')));
}

void Form1::StartSweep(int cont)
{
    applyEffects(sweep_.StartSweep(cont, snapshot()));
}

void Form1::SingleSweep_Click()
{
    tabControl1->setCurrentIndex(0);
    // Disabled before the controller runs, so that an effect enabling the button again has the
    // last word.
    SingleSweep->setEnabled(false);
    applyEffects(sweep_.SingleSweep_Click(snapshot()));
}

void Form1::ContinousSweep_Click()
{
    tabControl1->setCurrentIndex(0);
    applyEffects(sweep_.ContinousSweep_Click(snapshot()));
}

void Form1::autoAttenuate_Click()
{
    // The whole list is worked out from one snapshot and then applied in order, so a preset does
    // not influence the ones computed with it.
    for (const PresetChange &change : sweep_.autoAttenuate_Click(snapshot()))
        applyPreset(change);
}

// Writes one preset to its control. The type held in change.value must match the control, text for
// a text box and int for an index, because std::get throws on a mismatch.
void Form1::applyPreset(const PresetChange &change)
{
    using C = PresetChange::Control;
    auto text = [&] { return std::get<QString>(change.value); };
    auto number = [&] { return std::get<int>(change.value); };
    auto combo = [this](const char *n) { return control<ComboBox>(QString::fromLatin1(n)); };
    auto spin = [this](const char *n) { return control<DecimalSpinBox>(QString::fromLatin1(n)); };
    switch (change.control) {
    case C::mPointsBoxText:
        return combo("mPointsBox")->setText(text());
    case C::averageBoxText:
        return combo("averageBox")->setText(text());
    case C::rbwBoxIndex:
        return combo("rbwBox")->setCurrentIndex(number());
    case C::speedBoxValue:
        (void)spin("speedBox")->setValue(Decimal::exact(number()));
        return;
    case C::sweepBoxIndex:
        return combo("sweepBox")->setCurrentIndex(number());
    // The member is set along with the box because snapshot() reads the member; changing the text
    // alone would not reach the next sweep.
    case C::maxLevel:
        maxLevel = number();
        return control<QLineEdit>(QStringLiteral("maxLevelBox"))->setText(QString::number(number()));
    case C::minLevel:
        minLevel = number();
        return control<QLineEdit>(QStringLiteral("minLevelBox"))->setText(QString::number(number()));
    case C::attenuatorBoxText:
        return combo("attenuatorBox")->setText(text());
    case C::MarkersBoxText:
        return combo("MarkersBox")->setText(text());
    case C::logScaleBox:
        return control<QCheckBox>(QStringLiteral("logScaleBox"))->setChecked(std::get<bool>(change.value));
    case C::spurBox:
        return control<QCheckBox>(QStringLiteral("spurBox"))->setChecked(std::get<bool>(change.value));
    case C::spanFreqBox:
        (void)spin("spanFreqBox")->setValue(std::get<Decimal>(change.value));
        return;
    case C::centerFreqBox:
        (void)spin("centerFreqBox")->setValue(std::get<Decimal>(change.value));
        return;
    // Takes a fresh snapshot, so the run sees the presets applied before this one. Placed earlier
    // in the list, it would start with the old settings.
    case C::StartContinuousRun:
        return applyEffects(sweep_.RunContinuous(snapshot()));
    }
}

void Form1::applyScanBatch(const ScanBatch &batch)
{
    // Read once for the whole batch, so all its levels are accumulated on the same scale.
    const bool logScale = control<QCheckBox>(QStringLiteral("logScaleBox"))->isChecked();
    for (const ScanEvent &event : batch) {
        switch (event.kind) {
        case ScanEvent::Kind::SweepStart:
            sweep_.sweepStarted();
            break;
        case ScanEvent::Kind::Level:
            // The context is requested for each level, since a start or end earlier in the same
            // batch has already gone through the controller.
            trace_.AddPoint(event.level, sweep_.accumulationContext(logScale, subtract != 0));
            break;
        case ScanEvent::Kind::SweepEnd:
            dataEnd();
            break;
        }
    }
}

// Runs the search on the present trace with the options the form shows. Only a complete search
// replaces the measurement text and the title; the chart is redrawn either way. The result tells
// dataEnd() whether the run may go on.
bool Form1::FindPeaks()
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
    inputs.centerFreq = sweep_.centerFreq;
    inputs.portOpen = portOpen();
    const PeakSearchResult result = peakSearch_->FindPeaks(trace_, inputs);
    if (result.outcome == PeakSearchOutcome::Complete) {
        measurementText = result.measurementText;
        chart1->setTitle(result.title);
    }
    trace_.touch();
    chart1->refresh();
    UpdateAccessibility();
    return result.outcome == PeakSearchOutcome::Complete;
}

// Handles the end of one scan. Normally the controller calls back for the peak search and then
// returns the effects of what follows; a failed search unwinds out of it, so those effects are
// never applied. Either way sweepEnded is emitted once.
void Form1::dataEnd()
{
    if (lostScans_ > 0) {
        // This scan's run was already ended when the port went away; only its markers remain to do.
        --lostScans_;
        FindPeaks();
        emit sweepEnded();
        return;
    }
    // The chained start's title carries the measurement text the search has just made.
    SweepSettings settings = snapshot();
    try {
        // The lambda writes into the same settings object the controller was given, which is how
        // the new text gets there; settings must outlive this call.
        applyEffects(sweep_.dataEnd(settings, [this, &settings] {
            if (!FindPeaks())
                throw PeakSearchFailed{};
            settings.measurementText = measurementText;
        }));
    } catch (const PeakSearchFailed &) {
        // No next sweep and no "resume"; the run is over without a message. With no scan queued
        // behind this one, "Single" is enabled again too, as nothing else would do it.
        if (sweep_.scansInFlight() == 0)
            applyEffects(sweep_.scanFailed());
        else
            ContinousSweep->setText(QStringLiteral("Run"));
    }
    emit sweepEnded();
}

// Ends the run unless onPortLost() has already done so. With lostScans_ at 1 the count drops to 0
// and nothing else happens; at 0 the controller is told of the failure.
void Form1::onScanAbandoned()
{
    if (lostScans_ > 0) {
        --lostScans_;
        return;
    }
    applyEffects(sweep_.scanFailed());
}

// Ends the run at once and notes that one ending is still to come. Whichever arrives first,
// dataEnd() or onScanAbandoned(), takes the count back down. The title is rebuilt because it
// depends on whether the port is open.
void Form1::onPortLost()
{
    ++lostScans_;
    applyEffects(sweep_.scanFailed());
    UpdateTitle();
}

void Form1::timer2_Tick()
{
    applyEffects(sweep_.timer2_Tick(snapshot()));
}

} // namespace QV
