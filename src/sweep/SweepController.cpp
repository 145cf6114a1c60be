#include "sweep/SweepController.h"

#include "core/NumberFormat.h"
#include "sweep/DeviceCommands.h"

#include <cmath>

namespace QV {

namespace {

const QString runText = QStringLiteral("Run");
const QString stopText = QStringLiteral("STOP");

bool InTable(int index)
{
    return index >= 0 && index < 16;
}

QString VbwText(double step)
{
    if (step > 1000)
        return QStringLiteral("%1kHz").arg(static_cast<int>(std::trunc(step / 1000)));
    return QStringLiteral("%1Hz").arg(static_cast<int>(std::trunc(step)));
}

} // namespace

QString ScanRequest::text() const
{
    return FormatCommand(DeviceCommand::ScanRaw, {startHz, stopHz, static_cast<std::int64_t>(points)});
}

SweepController::SweepController(TraceStore &store) : store_(store) {}

std::optional<QString> SweepController::refusal(const SweepSettings &settings) const
{
    const auto points = ParseWholeNumber(settings.points);
    if (!points || *points < 1 || *points > kMaxPoints)
        return QStringLiteral("The number of points \"%1\" is not a whole number from 1 to %2.")
            .arg(settings.points.trimmed())
            .arg(kMaxPoints);
    if (!InTable(settings.averageIndex))
        return QStringLiteral("Choose an averaging mode from the list.");
    if (!InTable(settings.rbwIndex))
        return QStringLiteral("Choose a resolution bandwidth from the list.");
    const QString oscillator = InvalidOscillatorText(settings.oscillators);
    if (!oscillator.isEmpty())
        return QStringLiteral("The oscillator number %1 is not a whole number.").arg(oscillator);
    return std::nullopt;
}

SweepEffects SweepController::refuse(const QString &text)
{
    // A refused start leaves no "STOP" behind and no "Single" that nothing will enable again.
    SweepEffects effects;
    effects.message = UserMessage{QStringLiteral("Sweep not started"), text, MessageIcon::Error};
    timerTick = 0;
    continous = 0;
    stopCaption_ = false;
    effects.runCaption = runText;
    if (scans_.empty()) {
        singleEnabled_ = true;
        effects.singleEnabled = true;
    }
    return effects;
}

SweepEffects SweepController::StartSweep(int cont, const SweepSettings &settings)
{
    continous = cont;
    if (const auto why = refusal(settings))
        return refuse(*why);
    if (*ParseWholeNumber(settings.points) != store_.mPoints) {
        timerTick = 1;
        return {};
    }
    // A scan still being filled keeps its index; the queued scan's own "{" resets it.
    if (scans_.empty())
        store_.measurement = 0;

    SweepEffects effects;
    averaging = averagingOptions[static_cast<std::size_t>(settings.averageIndex)];
    attenuation = settings.attenuator;
    const BoundsInput in{MHzToHz(settings.center), MHzToHz(settings.span), settings.logarithmic,
                         settings.normalized,      store_.mPoints,         settings.maxLevel,
                         settings.minLevel};
    const Bounds bounds = SetBounds(in);
    centerFreq = bounds.centerFreq;
    minFreq = bounds.minFreq;
    maxFreq = bounds.maxFreq;
    effects.commands.push_back(FormatCommand(DeviceCommand::Attenuate, {attenuation}));
    OscillatorCommands(centerFreq, firstIF, settings.oscillators, effects.commands);

    int fresh = 0;
    if (precharge == 1) {
        precharge = 0;
        fresh = 1;
    }
    mBucketStepF =
        (static_cast<double>(maxFreq) - static_cast<double>(minFreq)) / static_cast<double>(store_.mPoints);
    effects.display = SweepDisplay{bounds, VbwText(mBucketStepF)};

    effects.commands.push_back(FormatCommand(DeviceCommand::Pause));
    if (settings.rbwIndex == 0)
        effects.commands.push_back(FormatCommand(DeviceCommand::RbwAuto));
    else
        effects.commands.push_back(FormatCommand(
            DeviceCommand::Rbw, {bandwidth[static_cast<std::size_t>(settings.rbwIndex)] / 1000.0}));
    effects.scan = ScanRequest{minFreq, maxFreq, store_.mPoints};
    scans_.push_back(Scan{minFreq, maxFreq, fresh});
    return effects;
}

SweepEffects SweepController::SingleSweep_Click(const SweepSettings &settings)
{
    singleEnabled_ = false;
    SweepEffects effects = StartSweep(0, settings);
    if (!effects.singleEnabled)
        effects.singleEnabled = singleEnabled_;
    return effects;
}

SweepEffects SweepController::RunContinuous(const SweepSettings &settings)
{
    stopCaption_ = true;
    SweepEffects effects = StartSweep(1, settings);
    if (!effects.runCaption)
        effects.runCaption = stopText;
    return effects;
}

SweepEffects SweepController::ContinousSweep_Click(const SweepSettings &settings)
{
    if (!stopCaption_)
        return RunContinuous(settings);
    SweepEffects effects;
    effects.commands.push_back(FormatCommand(DeviceCommand::Version));
    effects.runCaption = runText;
    stopCaption_ = false;
    continous = 0;
    return effects;
}

std::vector<PresetChange> SweepController::autoAttenuate_Click(const SweepSettings &)
{
    using C = PresetChange::Control;
    speed = 10;
    DecimalField span(Decimal::exact(0), Decimal::exact(1000), 3, Decimal::exact(1), Decimal::exact(0));
    SetSpan(span, 200'000'000);
    const Decimal center = HzToMHz(GetSpan(span) / 2).value_or(Decimal::exact(100));
    return {
        {C::mPointsBoxText, QStringLiteral("1000")},
        {C::averageBoxText, QStringLiteral("Off")},
        {C::rbwBoxIndex, 0},
        {C::speedBoxValue, 10},
        {C::sweepBoxIndex, 0},
        {C::maxLevel, 0},
        {C::minLevel, -120},
        {C::attenuatorBoxText, QStringLiteral("auto")},
        {C::MarkersBoxText, QStringLiteral("1")},
        {C::logScaleBox, false},
        {C::spurBox, false},
        {C::spanFreqBox, span.value()},
        {C::centerFreqBox, center},
        {C::StartContinuousRun, std::monostate{}},
    };
}

SweepEffects SweepController::dataEnd(const SweepSettings &settings, const std::function<bool()> &findPeaks)
{
    if (!scans_.empty())
        scans_.pop_front();
    // A failed search ends the run; a start already queued still ends on its own and sends "resume".
    if (findPeaks && !findPeaks())
        return endRun();
    // A start already queued behind this scan carries on; its own end decides what follows.
    if (!scans_.empty())
        return {};
    if (stopCaption_)
        return StartSweep(1, settings);
    SweepEffects effects;
    singleEnabled_ = true;
    effects.singleEnabled = true;
    effects.commands.push_back(FormatCommand(DeviceCommand::Resume));
    return effects;
}

SweepEffects SweepController::scanFailed()
{
    if (!scans_.empty())
        scans_.pop_front();
    return endRun();
}

SweepEffects SweepController::scanUnanswered(const SweepSettings &settings)
{
    if (!scans_.empty())
        scans_.pop_front();
    if (!scans_.empty())
        return {};
    if (stopCaption_)
        return StartSweep(1, settings);
    return endRun();
}

SweepEffects SweepController::endRun()
{
    SweepEffects effects;
    stopCaption_ = false;
    continous = 0;
    effects.runCaption = runText;
    // With nothing left in flight, nothing else would enable "Single" again.
    if (scans_.empty()) {
        singleEnabled_ = true;
        effects.singleEnabled = true;
    }
    return effects;
}

SweepEffects SweepController::timer2_Tick(const SweepSettings &settings)
{
    if (timerTick != 1)
        return {};
    // Cleared first, so a failing restart is reported once and not on every tick.
    timerTick = 0;
    const auto points = ParseWholeNumber(settings.points);
    if (!points || *points < 1 || *points > kMaxPoints)
        return refuse(*refusal(settings));
    store_.SetPoints(*points, minFreq, maxFreq, settings.logarithmic);
    precharge = 1;
    SweepEffects effects = StartSweep(continous, settings);
    effects.traceRebuilt = true;
    return effects;
}

bool SweepController::averageBox_SelectedIndexChanged(int selectedIndex)
{
    if (!InTable(selectedIndex))
        return false;
    averaging = averagingOptions[static_cast<std::size_t>(selectedIndex)];
    precharge = 1;
    return true;
}

namespace {

bool CopyWholeNumber(const QString &text, int &field)
{
    const auto value = ParseWholeNumber(text);
    if (!value)
        return false;
    field = *value;
    return true;
}

} // namespace

bool SweepController::firstLOBox_SelectedIndexChanged(const QString &text)
{
    return CopyWholeNumber(text, firstLO);
}

bool SweepController::secondLOBox_SelectedIndexChanged(const QString &text)
{
    return CopyWholeNumber(text, secondLO);
}

bool SweepController::thirdLOBox_SelectedIndexChanged(const QString &text)
{
    return CopyWholeNumber(text, thirdLO);
}

bool SweepController::RXBox_SelectedIndexChanged(const QString &text)
{
    return CopyWholeNumber(text, RX);
}

AccumulationContext SweepController::accumulationContext(bool logScale, bool subtract) const
{
    AccumulationContext ctx;
    ctx.minFreq = scans_.empty() ? minFreq : scans_.front().minFreq;
    ctx.maxFreq = scans_.empty() ? maxFreq : scans_.front().maxFreq;
    ctx.logScale = logScale;
    ctx.averaging = averaging;
    ctx.precharging = precharging() == 1;
    ctx.subtract = subtract;
    return ctx;
}

} // namespace QV
