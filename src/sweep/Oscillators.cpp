/*
 * Builds the commands that set the tracking oscillator and the two signal generators for a sweep
 * start. OscillatorCommands works out each stage's frequency and calls SetVFO, which looks up the
 * stage's oscillator number, applies Correct and appends a select and a set command. A box without
 * a number makes this fail, and InvalidOscillatorText supplies the text to show for it.
 */
#include "sweep/Oscillators.h"

#include "sweep/DeviceCommands.h"

#include <cmath>

namespace QV {

namespace {

const Choice &OscillatorNumber(OscillatorStage stage, const OscillatorSettings &s)
{
    switch (stage) {
    case OscillatorStage::Tracking:
        return s.trackingLOBox;
    case OscillatorStage::SignalGenerator1:
        return s.sigGen1LOBox;
    case OscillatorStage::SignalGenerator2:
        break;
    }
    return s.sigGen2LOBox;
}

} // namespace

std::int64_t Correct(std::int64_t freq, int LO, const OscillatorSettings &settings)
{
    int slot = 0;
    if (LO >= 0 && LO <= 2)
        slot = LO;
    else if (LO >= 3 && LO <= 5)
        slot = 3;
    else
        return freq;
    const double c = settings.corrections[static_cast<std::size_t>(slot)].toDouble();
    if (c == 0)
        return freq;
    // A correction of 1000 turns 100,000,000 Hz into 100,000,100 Hz.
    const double corrected = (c + 1000000000.0) * static_cast<double>(freq) / 1000000000.0;
    return static_cast<std::int64_t>(std::trunc(corrected));
}

bool SetVFO(OscillatorStage stage, std::int64_t freq, const OscillatorSettings &settings,
            std::vector<QString> &commands)
{
    const std::optional<int> n = OscillatorNumber(stage, settings).number;
    if (!n)
        return false;
    // A negative number means the stage is off, which is a success with nothing to send.
    if (*n < 0)
        return true;
    const std::int64_t f = Correct(freq, *n, settings);
    // The select command must come first, because the set command carries only a frequency and no
    // oscillator number.
    commands.push_back(FormatCommand(DeviceCommand::SelectOscillator, {static_cast<std::int64_t>(*n)}));
    commands.push_back(FormatCommand(DeviceCommand::SetOscillator, {f}));
    return true;
}

bool OscillatorCommands(std::int64_t centerFreq, std::int64_t firstIF, const OscillatorSettings &settings,
                        std::vector<QString> &commands)
{
    const std::int64_t trackingBase = settings.directCheck ? centerFreq : firstIF;
    // The && chain stops at the first failing stage, but commands appended by earlier stages stay
    // in the list.
    return SetVFO(OscillatorStage::Tracking, settings.trackingBox.truncated() + trackingBase, settings,
                  commands) &&
           SetVFO(OscillatorStage::SignalGenerator1, settings.sigGen1Box.truncated(), settings, commands) &&
           SetVFO(OscillatorStage::SignalGenerator2, settings.sigGen2Box.truncated(), settings, commands);
}

QString InvalidOscillatorText(const OscillatorSettings &settings)
{
    for (const Choice *box : {&settings.trackingLOBox, &settings.sigGen1LOBox, &settings.sigGen2LOBox}) {
        // An empty box is returned as a pair of quotes, since an empty result means that all three
        // are valid.
        if (!box->number)
            return box->text.isEmpty() ? QStringLiteral("\"\"") : box->text;
    }
    return QString();
}

QString spurNoiseBox_SelectedIndexChanged(int selectedIndex)
{
    return FormatCommand(DeviceCommand::SpurNoiseMode, {static_cast<std::int64_t>(selectedIndex)});
}

} // namespace QV
