/*
 * Carries settings between a SettingsRecord and a Session through one table whose rows pair a
 * field with a save and a load function. RecordFromState runs the save of every row to fill a
 * record, while ApplyField looks up the row of one field and runs its load. Saves only read the
 * session; loads that change something go through its setters instead of writing the state, and
 * their result tells whether the value was accepted. Small factory functions build the rows for
 * the common kinds of box, and rows that need another source or conversion are written out in the
 * table.
 */
#include "session/SettingsBinding.h"

#include "core/InstrumentLimits.h"
#include "core/NumberFormat.h"
#include "session/Session.h"

#include <array>
#include <functional>

namespace QV {

namespace {

using S = SessionState;
using R = SettingsRecord;
using F = SettingsField;

// One row of the table. The functions get the session and the record as arguments and capture only
// member pointers, by value, so a row holds on to neither object and can serve any session.
struct Binding {
    F field;
    std::function<void(const Session &, R &)> save;
    std::function<bool(Session &, const R &)> load;
};

// A box in Hz (or parts per 10^9) whose fraction the file drops.
Binding wholeBox(F field, std::int64_t R::*value, Decimal S::*box)
{
    // A box at 12.7 is saved as 12 and comes back as 12, so a save and a load can change what the
    // box shows. The setter's refusal is passed on as the result of the load.
    return {field, [=](const Session &s, R &r) { r.*value = (s.state().*box).truncated(); },
            [=](Session &s, const R &r) { return s.setDecimal(box, Decimal::exact(r.*value)); }};
}

// Keeps the chosen text instead of its position, so what the file says does not depend on the
// order of the drop-down's entries.
Binding choiceText(F field, QString R::*value, Choice S::*box)
{
    return {field, [=](const Session &s, R &r) { r.*value = (s.state().*box).text; },
            [=](Session &s, const R &r) { return s.setChoice(box, r.*value); }};
}

// A drop-down of whole numbers kept as a number in the file.
Binding choiceNumber(F field, std::int32_t R::*value, Choice S::*box)
{
    // A choice without a number is saved as 0, and loading then asks for the text "0", not for the
    // text the box had. Loading goes through the number's text because the box is set by text.
    return {field, [=](const Session &s, R &r) { r.*value = (s.state().*box).number.value_or(0); },
            [=](Session &s, const R &r) { return s.setChoice(box, QString::number(r.*value)); }};
}

// Keeps the position in the list, which makes the order of the box's entries part of the file
// format: inserting or moving an entry changes what an already saved number selects.
Binding choiceIndex(F field, std::int32_t R::*value, Choice S::*box)
{
    return {field, [=](const Session &s, R &r) { r.*value = (s.state().*box).index; },
            [=](Session &s, const R &r) { return s.setChoiceIndex(box, r.*value); }};
}

// Loading a text reports success whatever the text is, so a field bound this way does not stop the
// reading.
Binding text(F field, QString R::*value, QString S::*box)
{
    return {field, [=](const Session &s, R &r) { r.*value = s.state().*box; },
            [=](Session &s, const R &r) {
                s.setText(box, r.*value);
                return true;
            }};
}

// Like the text rows, a flag has no value to refuse, so its load reports success.
Binding flag(F field, bool R::*value, bool S::*box)
{
    return {field, [=](const Session &s, R &r) { r.*value = s.state().*box; },
            [=](Session &s, const R &r) {
                s.setFlag(box, r.*value);
                return true;
            }};
}

// Hz in the file, exact MHz in the box: the conversion must not move the value on a round trip.
Binding rangeBox(F field, std::int64_t R::*value, Decimal S::*box, std::int64_t (Session::*get)() const)
{
    // Saving asks the session's getter for whole Hz instead of converting the box's MHz here, so
    // the file gets the same number the rest of the session works with.
    return {field, [=](const Session &s, R &r) { r.*value = (s.*get)(); },
            [=](Session &s, const R &r) {
                const std::int64_t hz = r.*value;
                // Out of the 64-bit mantissa's reach at 6 decimals: a value every box refuses.
                if (hz > 999'999'999'999 || hz < -999'999'999'999)
                    return false;
                // The Hz count is taken as the digits of a number with 6 decimals, so no
                // floating-point rounding comes in: 1500000 Hz becomes 1.500000 MHz.
                return s.setDecimal(box, Decimal::exact(hz, 6));
            }};
}

// A whole-number text box kept as a number in the file.
Binding textNumber(F field, std::int32_t R::*value, QString S::*box)
{
    // Text that does not parse as a whole number is saved as 0, and the next load puts "0" into
    // the box.
    return {field, [=](const Session &s, R &r) { r.*value = ParseWholeNumber(s.state().*box).value_or(0); },
            [=](Session &s, const R &r) {
                s.setText(box, QString::number(r.*value));
                return true;
            }};
}

// The rows are built on the first call and shared by all later ones. A new settings field needs
// one row here to be both saved and loaded; without it the record keeps its default and a load
// passes over the field.
const std::vector<Binding> &Bindings()
{
    // The LO and RX rows save the state's separate whole numbers instead of using choiceNumber.
    // While such a box holds text that is no number, the last whole number is kept, where
    // choiceNumber would save 0. Their loads still go through the box.
    static const std::vector<Binding> table{
        rangeBox(F::CenterHz, &R::centerHz, &S::centerFreqBox, &Session::GetCenter),
        rangeBox(F::SpanHz, &R::spanHz, &S::spanFreqBox, &Session::GetSpan),
        // Any text goes into the box; a count the analyzer cannot sweep is refused by the start and
        // never built into a trace.
        {F::MPointsText, [](const Session &s, R &r) { r.mPointsText = s.state().mPointsBox.text; },
         [](Session &s, const R &r) { return s.setChoice(&S::mPointsBox, r.mPointsText); }},
        choiceText(F::AverageText, &R::averageText, &S::averageBox),
        {F::FirstIF, [](const Session &s, R &r) { r.firstIF = s.state().firstIFBox.truncated(); },
         [](Session &s, const R &r) { return s.setDecimal(&S::firstIFBox, Decimal::exact(r.firstIF)); }},
        {F::SecondIF, [](const Session &s, R &r) { r.secondIF = s.state().secondIFBox.truncated(); },
         [](Session &s, const R &r) { return s.setDecimal(&S::secondIFBox, Decimal::exact(r.secondIF)); }},
        {F::ThirdIF, [](const Session &s, R &r) { r.thirdIF = s.state().thirdIFBox.truncated(); },
         [](Session &s, const R &r) { return s.setDecimal(&S::thirdIFBox, Decimal::exact(r.thirdIF)); }},
        {F::FirstLO, [](const Session &s, R &r) { r.firstLO = s.state().firstLO; },
         [](Session &s, const R &r) { return s.setChoice(&S::firstLOBox, QString::number(r.firstLO)); }},
        {F::SecondLO, [](const Session &s, R &r) { r.secondLO = s.state().secondLO; },
         [](Session &s, const R &r) { return s.setChoice(&S::secondLOBox, QString::number(r.secondLO)); }},
        {F::ThirdLO, [](const Session &s, R &r) { r.thirdLO = s.state().thirdLO; },
         [](Session &s, const R &r) { return s.setChoice(&S::thirdLOBox, QString::number(r.thirdLO)); }},
        {F::Speed,
         [](const Session &s, R &r) { r.speed = static_cast<std::int32_t>(s.state().speedBox.truncated()); },
         [](Session &s, const R &r) { return s.setDecimal(&S::speedBox, Decimal::exact(r.speed)); }},
        // The levels in force, not the box's text, which may be half typed.
        // The file keeps the analyzer's levels, whatever unit and offset the fields are read in.
        {F::MaxLevel, [](const Session &s, R &r) { r.maxLevel = s.analyzerLevelField(s.state().maxLevel); },
         [](Session &s, const R &r) {
             // The inverse of the save: the file's analyzer level is moved by the shift of the
             // level fields before it is shown. With a shift of 30, a stored 0 is put into the box
             // as "30". The level is widened to 64 bits first, so an extreme number read from a
             // file does not overflow the sum.
             s.setText(&S::maxLevelBox,
                       QString::number(static_cast<qint64>(r.maxLevel) + s.levelFieldShift()));
             return true;
         }},
        {F::MinLevel, [](const Session &s, R &r) { r.minLevel = s.analyzerLevelField(s.state().minLevel); },
         [](Session &s, const R &r) {
             // Takes the same shift as the maximum, which keeps the distance between the two
             // levels: stored levels 0 and -100 with a shift of 30 are shown as 30 and -70.
             s.setText(&S::minLevelBox,
                       QString::number(static_cast<qint64>(r.minLevel) + s.levelFieldShift()));
             return true;
         }},
        // The reading scale is written but never applied: the session resets it after reading.
        {F::PerdB, [](const Session &s, R &r) { r.perdB = s.state().perdB; },
         [](Session &, const R &) { return true; }},
        {F::ZerodB, [](const Session &s, R &r) { r.zerodB = s.state().zerodB; },
         [](Session &, const R &) { return true; }},
        wholeBox(F::TrackingHz, &R::trackingHz, &S::trackingBox),
        wholeBox(F::SigGen1Hz, &R::sigGen1Hz, &S::sigGen1Box),
        wholeBox(F::SigGen2Hz, &R::sigGen2Hz, &S::sigGen2Box),
        choiceNumber(F::TrackingLO, &R::trackingLO, &S::trackingLOBox),
        choiceNumber(F::SigGen1LO, &R::sigGen1LO, &S::sigGen1LOBox),
        choiceNumber(F::SigGen2LO, &R::sigGen2LO, &S::sigGen2LOBox),
        choiceText(F::AttenuatorText, &R::attenuatorText, &S::attenuatorBox),
        textNumber(F::RCounter, &R::rCounter, &S::RBox),
        choiceIndex(F::LevelIndex, &R::levelIndex, &S::levelBox),
        choiceIndex(F::SpurNoiseIndex, &R::spurNoiseIndex, &S::spurNoiseBox),
        choiceIndex(F::CpIndex, &R::cpIndex, &S::cpBox),
        wholeBox(F::LOCorrection0, &R::loCorrection0, &S::LOCorrection0),
        wholeBox(F::LOCorrection1, &R::loCorrection1, &S::LOCorrection1),
        wholeBox(F::LOCorrection2, &R::loCorrection2, &S::LOCorrection2),
        wholeBox(F::LOCorrection345, &R::loCorrection345, &S::LOCorrection345),
        choiceText(F::RbwText, &R::rbwText, &S::rbwBox),
        flag(F::FirstLOCheck, &R::firstLOCheck, &S::firstLOCheck),
        flag(F::SecondLOCheck, &R::secondLOCheck, &S::secondLOCheck),
        flag(F::ThirdLOCheck, &R::thirdLOCheck, &S::thirdLOCheck),
        flag(F::DirectCheck, &R::directCheck, &S::directCheck),
        choiceText(F::FirstTimesText, &R::firstTimesText, &S::firstTimesBox),
        choiceText(F::SecondTimesText, &R::secondTimesText, &S::secondTimesBox),
        choiceText(F::ThirdTimesText, &R::thirdTimesText, &S::thirdTimesBox),
        {F::RX, [](const Session &s, R &r) { r.RX = s.state().RX; },
         [](Session &s, const R &r) { return s.setChoice(&S::RXBox, QString::number(r.RX)); }},
        text(F::PeakWidthText, &R::peakWidthText, &S::peakWidthBox),
        text(F::PeakDeltaText, &R::peakDeltaText, &S::peakDeltaBox),
    };
    return table;
}

} // namespace

// Works on a const session, so saving cannot disturb the settings in use. Fields that have no row
// keep the values a new SettingsRecord starts with.
SettingsRecord RecordFromState(const Session &session)
{
    SettingsRecord r;
    // Each save writes a record member of its own, so the order of the rows does not matter here.
    for (const Binding &b : Bindings())
        b.save(session, r);
    return r;
}

// The row's load takes its value from the record, so the caller must have stored the field there
// before calling. Other members of the record may still be unread at that point.
bool ApplyField(Session &session, SettingsField field, const SettingsRecord &record)
{
    for (const Binding &b : Bindings()) {
        // The search ends at the first match. A second row for the same field would therefore take
        // part in saving but never in loading.
        if (b.field == field)
            return b.load(session, record);
    }
    return true; // the port name, the reserved fields and the trailer are the caller's or nobody's
}

} // namespace QV
