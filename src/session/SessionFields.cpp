// The field intents: each stores its value and runs its control's change handling.
#include "session/Session.h"

#include "core/InstrumentLimits.h"
#include "core/NumberFormat.h"
#include "device/AnalyzerLink.h"
#include "sweep/FrequencyRange.h"
#include "sweep/LevelScale.h"
#include "sweep/Oscillators.h"

#include <algorithm>

namespace QV {

// Accepts whatever text comes: one that matches no entry is kept as typed with index -1, and so is
// the text of a field without a table row.
bool Session::setChoice(Choice SessionState::*field, const QString &text)
{
    const ChoiceSpec *spec = FindChoice(field);
    setChoiceFromView(field, spec ? ChoiceForText(*spec, text) : Choice{text, -1});
    return true;
}

// The new choice is stored before choiceChanged runs, since that reads it back from the state; the
// old index has to be saved first, as it shows whether the entry itself changed.
void Session::setChoiceFromView(Choice SessionState::*field, const Choice &choice)
{
    Choice &now = state_.*field;
    if (now == choice)
        return;
    const int oldIndex = now.index;
    now = choice;
    choiceChanged(field, oldIndex);
    emit stateChanged();
}

// Index -1 is allowed and clears the box to an empty text. An index past the last entry, or a
// field without a table row, is refused with the state untouched.
bool Session::setChoiceIndex(Choice SessionState::*field, int index)
{
    const ChoiceSpec *spec = FindChoice(field);
    if (!spec || index < -1 || index >= spec->items.size())
        return false;
    setChoiceFromView(field, index >= 0 ? Choice{spec->items.at(index), index} : Choice{QString(), -1});
    return true;
}

void Session::choiceChanged(Choice SessionState::*field, int oldIndex)
{
    const Choice &c = state_.*field;
    using S = SessionState;
    // The LO and RX numbers follow the text, also a text that is no entry of the list, so what a
    // settings file held is what the next save writes; a text that is no number keeps the last one.
    for (const auto &[box, number] :
         {std::pair{&S::firstLOBox, &S::firstLO}, std::pair{&S::secondLOBox, &S::secondLO},
          std::pair{&S::thirdLOBox, &S::thirdLO}, std::pair{&S::RXBox, &S::RX}}) {
        if (field == box && c.number)
            state_.*number = *c.number;
    }
    // Going from one text outside the list to another keeps index -1 and ends here: the number
    // above has been taken over, but no restart or command follows.
    if (c.index == oldIndex)
        return;
    if (field == &S::attenuatorBox || field == &S::modeBox) {
        sweep_.markFreshStart();
    } else if (field == &S::averageBox) {
        // An entry that is none keeps the mode in force and the sweep as it is.
        if (const std::optional<int> mode = AveragingAt(c.index)) {
            state_.averaging = *mode;
            sweep_.markFreshStart();
        }
    } else if (field == &S::spurNoiseBox) {
        sendSpurMode();
    }
}

// Sends the mode by its index in the box. While the port is closed only the pending flag is set;
// the index is read at sending time, so a later call sends the choice then in force.
void Session::sendSpurMode()
{
    // Only the analyzer's own port gets it: before the probe has opened it, it waits.
    if (!portOpen()) {
        spurModePending_ = true;
        return;
    }
    spurModePending_ = false;
    device_->Send(spurNoiseBox_SelectedIndexChanged(state_.spurNoiseBox.index));
}

// A value outside the box's limits is refused, not clamped. True also covers a value that was
// already there, in which case neither the change handling nor the signal runs.
bool Session::setDecimal(Decimal SessionState::*field, Decimal value)
{
    const DecimalSpec *spec = FindDecimal(field);
    if (spec) {
        const SpinBoxSpec &box = Spec(spec->box);
        if (value < box.minimum || value > box.maximum)
            return false;
    }
    if (state_.*field == value)
        return true;
    state_.*field = value;
    decimalChanged(field);
    emit stateChanged();
    return true;
}

// Only the center and span values change the swept range, so the other decimals take effect
// without starting the accumulated trace afresh.
void Session::decimalChanged(Decimal SessionState::*field)
{
    using S = SessionState;
    if (field == &S::centerFreqBox || field == &S::spanFreqBox)
        sweep_.markFreshStart();
}

void Session::setText(QString SessionState::*field, const QString &text)
{
    if (state_.*field == text)
        return;
    state_.*field = text;
    textChanged(field);
    emit stateChanged();
}

// Sets both ends of the level axis; top has to be above bottom, so equal values are refused before
// anything is stored.
bool Session::setLevelRange(int top, int bottom)
{
    using S = SessionState;
    if (top <= bottom)
        return false;
    // setText runs textChanged, which turns the two texts into maxLevel and minLevel. Both have to
    // be in place before LevelAxis reads those numbers.
    setText(&S::maxLevelBox, QString::number(top));
    setText(&S::minLevelBox, QString::number(bottom));
    const LevelAxisRange axis =
        LevelAxis(state_.maxLevel, state_.minLevel, state_.normalizeToolStripMenuItem);
    if (view_.yMaximum != axis.maximum || view_.yMinimum != axis.minimum) {
        view_.yMaximum = axis.maximum;
        view_.yMinimum = axis.minimum;
        emit viewChanged();
    }
    return true;
}

// A text that is no whole number leaves the last good level in force, so while someone types, the
// box and the number may differ.
void Session::textChanged(QString SessionState::*field)
{
    using S = SessionState;
    if (field == &S::maxLevelBox) {
        if (const auto v = ParseWholeNumber(state_.maxLevelBox))
            state_.maxLevel = *v;
    } else if (field == &S::minLevelBox) {
        if (const auto v = ParseWholeNumber(state_.minLevelBox))
            state_.minLevel = *v;
    }
}

// The measurement choices exclude each other, so they take their own path through setMeasurement;
// the other flags are stored singly.
void Session::setFlag(bool SessionState::*field, bool on)
{
    const auto choices = MeasurementFlags();
    if (std::find(choices.begin(), choices.end(), field) != choices.end())
        return setMeasurement(field, on);
    if (state_.*field == on)
        return;
    state_.*field = on;
    flagChanged(field);
    emit stateChanged();
}

void Session::flagChanged(bool SessionState::*field)
{
    if (field == &SessionState::logScaleBox)
        sweep_.markFreshStart();
}

// Turning one measurement on turns the others off, while turning one off leaves the rest alone.
// However many flags move, stateChanged comes once, after the last of them, so listeners never see
// two choices on halfway through.
void Session::setMeasurement(bool SessionState::*choice, bool on)
{
    bool changed = state_.*choice != on;
    state_.*choice = on;
    if (on) {
        for (bool SessionState::*other : MeasurementFlags()) {
            if (other != choice && state_.*other) {
                state_.*other = false;
                changed = true;
            }
        }
    }
    if (changed)
        emit stateChanged();
}

// The range in Hz, through the center and span boxes' value models.

namespace {

// The range functions work on a DecimalField, so the stored value is put into a temporary one.
// Changing that model does not touch the session's state.
DecimalField FieldOf(SpinBox box, Decimal value)
{
    DecimalField field = MakeSpinBox(box);
    (void)field.set(value);
    return field;
}

} // namespace

std::int64_t Session::GetSpan() const
{
    return QV::GetSpan(FieldOf(SpinBox::spanFreqBox, state_.spanFreqBox));
}

std::int64_t Session::GetCenter() const
{
    return QV::GetCenter(FieldOf(SpinBox::centerFreqBox, state_.centerFreqBox));
}

// Lets change work on a temporary model, then stores the outcome through setDecimal, which adds
// the limit check, the fresh start and the signal. False comes from either step. The field needs a
// row in the decimal table, since spec is used without a test.
bool Session::changeRange(Decimal SessionState::*field, bool (*change)(DecimalField &, std::int64_t),
                          std::int64_t f)
{
    const DecimalSpec *spec = FindDecimal(field);
    DecimalField model = FieldOf(spec->box, state_.*field);
    if (!change(model, f))
        return false;
    return setDecimal(field, model.value());
}

bool Session::SetSpan(std::int64_t f)
{
    return changeRange(&SessionState::spanFreqBox, &QV::SetSpan, f);
}

bool Session::SetCenter(std::int64_t f)
{
    return changeRange(&SessionState::centerFreqBox, &QV::SetCenter, f);
}

bool Session::IncSpan()
{
    // A step needs no frequency; the lambda only fits IncSpan to the signature changeRange
    // expects, and the 0 is ignored.
    return changeRange(
        &SessionState::spanFreqBox, [](DecimalField &box, std::int64_t) { return QV::IncSpan(box); }, 0);
}

bool Session::DecSpan()
{
    return changeRange(
        &SessionState::spanFreqBox, [](DecimalField &box, std::int64_t) { return QV::DecSpan(box); }, 0);
}

// The rounding depends on the span box and the trace's point count, so the same frequency can
// round differently after either changes.
double Session::roundFreq(double f) const
{
    return QV::roundFreq(f, GetSpan(), trace_.mPoints);
}

} // namespace QV
