/*
 * Keeps the state of a sweep run: when a scan starts, which commands go with it and what follows
 * when it ends. Methods return SweepEffects for the caller to carry out. Each start that goes
 * through appends to scans_, and dataEnd, scanFailed and scanUnanswered each remove the front
 * entry. stopCaption_ decides whether another sweep follows. A changed point count defers the
 * start through timerTick to timer2_Tick, which rebuilds the trace and calls StartSweep again.
 */
#include "sweep/SweepController.h"

#include "core/SpinBoxTable.h"
#include "sweep/DeviceCommands.h"

#include <cmath>

namespace QV {

namespace {

// Cuts instead of rounding: 1500 gives "1kHz", while exactly 1000 still gives "1000Hz".
QString VbwText(double step)
{
    if (step > 1000)
        return QStringLiteral("%1kHz").arg(static_cast<int>(std::trunc(step / 1000)));
    return QStringLiteral("%1Hz").arg(static_cast<int>(std::trunc(step)));
}

} // namespace

SweepController::SweepController(TraceStore &store) : store_(store) {}

// Reports the first problem found and changes nothing. The point count is tested first, which
// timer2_Tick relies on.
std::optional<QString> SweepController::refusal(const SweepSettings &settings) const
{
    const std::optional<int> points = settings.points.number;
    if (!points || !PointCountAllowed(*points))
        return QStringLiteral("The number of points \"%1\" is not a whole number from %2 to %3.")
            .arg(settings.points.text.trimmed())
            .arg(kMinPoints)
            .arg(kMaxPoints);
    if (!settings.averaging)
        return QStringLiteral("Choose an averaging mode from the list.");
    if (!settings.rbw)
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
    // Drops a restart still waiting for the timer.
    timerTick = 0;
    continous = 0;
    stopCaption_ = false;
    // While a scan is in flight the button stays as it is; that scan's end decides.
    if (scans_.empty())
        singleEnabled_ = true;
    return effects;
}

void SweepController::appendSettingCommands(std::int64_t center, const SweepSettings &settings, bool pause,
                                            std::vector<QString> &commands) const
{
    commands.push_back(FormatCommand(DeviceCommand::Attenuate, {settings.attenuator}));
    // The result is ignored: a start has already passed refusal(), and a reconnect sends just the
    // stages before the first invalid number.
    OscillatorCommands(center, settings.firstIF, settings.oscillators, commands);
    if (pause)
        commands.push_back(FormatCommand(DeviceCommand::Pause));
    // A start has refused a bandwidth that is no entry; a reconnect takes it as "auto".
    const Bandwidth rbw = settings.rbw.value_or(Bandwidth{});
    commands.push_back(rbw.isAuto() ? FormatCommand(DeviceCommand::RbwAuto)
                                    : FormatCommand(DeviceCommand::Rbw, {rbw.kHz()}));
}

std::vector<QString> SweepController::reconnectCommands(const SweepSettings &settings) const
{
    std::vector<QString> commands;
    // Uses the center of the last start, not the one now in the settings, and leaves out the
    // "pause" that a start sends.
    appendSettingCommands(centerFreq, settings, false, commands);
    return commands;
}

SweepEffects SweepController::StartSweep(int cont, const SweepSettings &settings)
{
    // Stored before any check, because a deferred start gets its mode back from here in
    // timer2_Tick.
    continous = cont;
    if (const auto why = refusal(settings))
        return refuse(*why);
    // Neither commands nor a scan go out yet: the trace must first be rebuilt for the new count.
    if (*settings.points.number != store_.mPoints) {
        timerTick = 1;
        return {};
    }
    // A scan still being filled keeps its index; the queued scan's own "{" resets it.
    if (scans_.empty())
        store_.measurement = 0;

    SweepEffects effects;
    const BoundsInput in{MHzToHz(settings.center), MHzToHz(settings.span), settings.logarithmic,
                         settings.normalized,      store_.mPoints,         settings.maxLevel,
                         settings.minLevel};
    const Bounds bounds = SetBounds(in);
    centerFreq = bounds.centerFreq;
    minFreq = bounds.minFreq;
    maxFreq = bounds.maxFreq;

    int fresh = 0;
    // Set by timer2_Tick and used up here, so one scan after a rebuild is marked fresh and later
    // ones are not.
    if (precharge == 1) {
        precharge = 0;
        fresh = 1;
    }
    // The spacing between points in Hz: 0 to 200 MHz over 1000 points is 200,000, shown as
    // "200kHz".
    mBucketStepF =
        (static_cast<double>(maxFreq) - static_cast<double>(minFreq)) / static_cast<double>(store_.mPoints);
    effects.display = SweepDisplay{bounds, VbwText(mBucketStepF)};
    appendSettingCommands(centerFreq, settings, true, effects.commands);
    effects.scan = ScanRequest{minFreq, maxFreq, store_.mPoints};
    // The scan keeps its own copy of the range, because a later start overwrites the members while
    // this one may still be running.
    scans_.push_back(Scan{minFreq, maxFreq, fresh});
    return effects;
}

SweepEffects SweepController::SingleSweep_Click(const SweepSettings &settings)
{
    // Must precede StartSweep, which may refuse and enable the button again.
    singleEnabled_ = false;
    return StartSweep(0, settings);
}

SweepEffects SweepController::RunContinuous(const SweepSettings &settings)
{
    // Set before the start so that a refusal can clear it again.
    stopCaption_ = true;
    return StartSweep(1, settings);
}

SweepEffects SweepController::ContinousSweep_Click(const SweepSettings &settings)
{
    if (!stopCaption_)
        return RunContinuous(settings);
    SweepEffects effects;
    effects.commands.push_back(FormatCommand(DeviceCommand::Version));
    // The running scan is not cut short; when it ends, dataEnd finds this flag cleared and starts
    // no further sweep.
    stopCaption_ = false;
    continous = 0;
    return effects;
}

std::vector<PresetChange> SweepController::autoAttenuate_Click(const SweepSettings &)
{
    using C = PresetChange::Control;
    DecimalField span = MakeSpinBox(SpinBox::spanFreqBox);
    SetSpan(span, 200'000'000);
    // Half the span as center makes the preset range begin at 0: 100 MHz for a span of 200 MHz.
    // The span is read back from a box made like the real one, so any adjustment the box makes is
    // included.
    const Decimal center = HzToMHz(GetSpan(span) / 2).value_or(Decimal::exact(100));
    // The run's start comes last, so a caller applying the list in order has the settings in place
    // before it.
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
    // Removed first, so the checks below see only scans queued behind the finished one.
    if (!scans_.empty())
        scans_.pop_front();
    // A failed search ends the run; a start already queued still ends on its own and sends "resume".
    if (findPeaks && !findPeaks())
        return endRun();
    // A start already queued behind this scan carries on; its own end decides what follows.
    if (!scans_.empty())
        return {};
    // A continuous run goes through StartSweep in full each time, so changed settings take effect
    // with the next sweep and can also be refused or deferred there.
    if (stopCaption_)
        return StartSweep(1, settings);
    SweepEffects effects;
    singleEnabled_ = true;
    // Answers the "pause" sent with the start, once no scan is left.
    effects.commands.push_back(FormatCommand(DeviceCommand::Resume));
    return effects;
}

SweepEffects SweepController::scanFailed()
{
    // Only the failed scan is removed; one queued behind it stays and keeps "Single" from being
    // enabled yet.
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
    // Unlike a failed scan, an unanswered one does not stop a continuous run; it is simply started
    // again.
    if (stopCaption_)
        return StartSweep(1, settings);
    return endRun();
}

SweepEffects SweepController::endRun()
{
    stopCaption_ = false;
    continous = 0;
    // With nothing left in flight, nothing else would enable "Single" again.
    if (scans_.empty())
        singleEnabled_ = true;
    return {};
}

SweepEffects SweepController::timer2_Tick(const SweepSettings &settings)
{
    if (timerTick != 1)
        return {};
    // Cleared first, so a failing restart is reported once and not on every tick.
    timerTick = 0;
    const std::optional<int> points = settings.points.number;
    // Checked here because SetPoints runs before StartSweep would check it. The same test comes
    // first in refusal(), so a text is certain to be there.
    if (!points || !PointCountAllowed(*points))
        return refuse(*refusal(settings));
    // The range passed is still that of the last start; StartSweep works out the new one
    // afterwards.
    store_.SetPoints(*points, minFreq, maxFreq, settings.logarithmic);
    precharge = 1;
    SweepEffects effects = StartSweep(continous, settings);
    // Set even when the start was refused, since the trace has been rebuilt either way.
    effects.traceRebuilt = true;
    return effects;
}

AccumulationContext SweepController::accumulationContext(bool logScale, bool subtract, int averaging) const
{
    AccumulationContext ctx;
    // The front entry is the oldest scan in flight, whose range may differ from that of a newer
    // start. With none in flight, the last start's range applies.
    ctx.minFreq = scans_.empty() ? minFreq : scans_.front().minFreq;
    ctx.maxFreq = scans_.empty() ? maxFreq : scans_.front().maxFreq;
    ctx.logScale = logScale;
    ctx.averaging = averaging;
    ctx.precharging = precharging() == 1;
    ctx.subtract = subtract;
    return ctx;
}

} // namespace QV
