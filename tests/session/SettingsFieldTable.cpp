/*
 * Builds the table that drives the settings round-trip tests. Each row pairs a settings field with
 * one closure that changes it through the session's setters and one that shows it as text, so a
 * test can loop over rows without knowing their types. Small factories make these closures from a
 * pointer to a SessionState member and a value. Rows without a setter show a number kept beside a
 * box and rely on the box row just before them to change it. A separate function tells which
 * fields need a row at all.
 */
#include "SettingsFieldTable.h"

namespace QV::sessiontest {

namespace {

using S = SessionState;
using F = SettingsField;

// Text and index are joined so that two choices with equal text but different list positions still
// compare unequal: "4" at index 2 shows as 4#2, the same text outside the list as 4#-1.
QString Shown(const Choice &c)
{
    return c.text + QLatin1Char('#') + QString::number(c.index);
}

// The closures keep `text` as a bare pointer, so it must outlive the table, as the string literals
// below do.
SettingsFieldCase ChoiceText(const char *name, F field, Choice S::*box, const char *text)
{
    return {name, field, [=](Session &s) { return s.setChoice(box, QString::fromLatin1(text)); },
            [=](const Session &s) { return Shown(s.state().*box); }};
}

// Picks the entry by position and passes on the setter's result, which the tests take as a refusal
// when it is false.
SettingsFieldCase ChoiceIndex(const char *name, F field, Choice S::*box, int index)
{
    return {name, field, [=](Session &s) { return s.setChoiceIndex(box, index); },
            [=](const Session &s) { return Shown(s.state().*box); }};
}

// Shown through toPlainString, so the comparison never goes through a rounded double.
SettingsFieldCase Number(const char *name, F field, Decimal S::*box, Decimal value)
{
    return {name, field, [=](Session &s) { return s.setDecimal(box, value); },
            [=](const Session &s) { return (s.state().*box).toPlainString(); }};
}

// The closure reports success by itself; a text that did not take effect shows up only in the
// test's comparison with the start-up value.
SettingsFieldCase Text(const char *name, F field, QString S::*box, const char *text)
{
    return {name, field,
            [=](Session &s) {
                s.setText(box, QString::fromLatin1(text));
                return true;
            },
            [=](const Session &s) { return s.state().*box; }};
}

// `on` has to be the opposite of the flag's start-up state, or the round-trip test reports that
// the case kept its start-up value.
SettingsFieldCase Flag(const char *name, F field, bool S::*box, bool on)
{
    return {name, field,
            [=](Session &s) {
                s.setFlag(box, on);
                return true;
            },
            [=](const Session &s) { return QString::number(s.state().*box ? 1 : 0); }};
}

// A value the session keeps beside the box, which follows the box's case.
template <typename Get> SettingsFieldCase Copy(const char *name, F field, Get get)
{
    // The empty braces leave `set` without a target. Callers must test it first, since calling an
    // empty std::function throws.
    return {name, field, {}, [=](const Session &s) { return QString::number(get(s)); }};
}

Decimal Whole(std::int64_t v)
{
    return Decimal::exact(v);
}

} // namespace

// Built once, on the first call, and handed out by reference. The tests run the setters from top
// to bottom on one session, so a value must still stand after the later rows have been set.
const std::vector<SettingsFieldCase> &SettingsFieldCases()
{
    // The center, -123'456'789 with six decimals, is -123.456789 and so uses the sign and every
    // decimal. The firstIF copy is read from snapshot(), the other copies from the state; those of
    // the second and third IF and of the speed are the box itself, truncated to a whole number.
    static const std::vector<SettingsFieldCase> cases{
        Number("centerFreqBox", F::CenterHz, &S::centerFreqBox, Decimal::exact(-123'456'789, 6)),
        Number("spanFreqBox", F::SpanHz, &S::spanFreqBox, Decimal::exact(45'678'901, 6)),
        ChoiceText("mPointsBox", F::MPointsText, &S::mPointsBox, "  1000"),
        ChoiceText("averageBox", F::AverageText, &S::averageBox, "4"),
        Number("firstIFBox", F::FirstIF, &S::firstIFBox, Whole(433'900'000)),
        Copy("firstIF", F::FirstIF, [](const Session &s) { return s.snapshot().firstIF; }),
        Number("secondIFBox", F::SecondIF, &S::secondIFBox, Whole(21'400'000)),
        Copy("secondIF", F::SecondIF, [](const Session &s) { return s.state().secondIFBox.truncated(); }),
        Number("thirdIFBox", F::ThirdIF, &S::thirdIFBox, Whole(455'000)),
        Copy("thirdIF", F::ThirdIF, [](const Session &s) { return s.state().thirdIFBox.truncated(); }),
        ChoiceText("firstLOBox", F::FirstLO, &S::firstLOBox, "3"),
        Copy("firstLO", F::FirstLO, [](const Session &s) { return s.state().firstLO; }),
        ChoiceText("secondLOBox", F::SecondLO, &S::secondLOBox, "2"),
        Copy("secondLO", F::SecondLO, [](const Session &s) { return s.state().secondLO; }),
        ChoiceText("thirdLOBox", F::ThirdLO, &S::thirdLOBox, "4"),
        Copy("thirdLO", F::ThirdLO, [](const Session &s) { return s.state().thirdLO; }),
        Number("speedBox", F::Speed, &S::speedBox, Whole(120)),
        Copy("speed", F::Speed, [](const Session &s) { return s.state().speedBox.truncated(); }),
        Text("maxLevelBox", F::MaxLevel, &S::maxLevelBox, "-10"),
        Copy("maxLevel", F::MaxLevel, [](const Session &s) { return s.state().maxLevel; }),
        Text("minLevelBox", F::MinLevel, &S::minLevelBox, "-100"),
        Copy("minLevel", F::MinLevel, [](const Session &s) { return s.state().minLevel; }),
        Number("trackingBox", F::TrackingHz, &S::trackingBox, Whole(-2'000'000)),
        Number("sigGen1Box", F::SigGen1Hz, &S::sigGen1Box, Whole(50'000'000)),
        Number("sigGen2Box", F::SigGen2Hz, &S::sigGen2Box, Whole(60'000'000)),
        ChoiceText("trackingLOBox", F::TrackingLO, &S::trackingLOBox, "2"),
        ChoiceText("sigGen1LOBox", F::SigGen1LO, &S::sigGen1LOBox, "3"),
        ChoiceText("sigGen2LOBox", F::SigGen2LO, &S::sigGen2LOBox, "5"),
        ChoiceText("attenuatorBox", F::AttenuatorText, &S::attenuatorBox, "10"),
        Text("RBox", F::RCounter, &S::RBox, "5"),
        ChoiceIndex("levelBox", F::LevelIndex, &S::levelBox, 1),
        ChoiceIndex("spurNoiseBox", F::SpurNoiseIndex, &S::spurNoiseBox, 3),
        ChoiceIndex("cpBox", F::CpIndex, &S::cpBox, 12),
        Number("LOCorrection0", F::LOCorrection0, &S::LOCorrection0, Whole(11)),
        Number("LOCorrection1", F::LOCorrection1, &S::LOCorrection1, Whole(-22)),
        Number("LOCorrection2", F::LOCorrection2, &S::LOCorrection2, Whole(33)),
        Number("LOCorrection345", F::LOCorrection345, &S::LOCorrection345, Whole(-44)),
        ChoiceIndex("rbwBox", F::RbwText, &S::rbwBox, 3),
        Flag("firstLOCheck", F::FirstLOCheck, &S::firstLOCheck, false),
        Flag("secondLOCheck", F::SecondLOCheck, &S::secondLOCheck, true),
        Flag("thirdLOCheck", F::ThirdLOCheck, &S::thirdLOCheck, true),
        Flag("directCheck", F::DirectCheck, &S::directCheck, true),
        ChoiceText("firstTimesBox", F::FirstTimesText, &S::firstTimesBox, "1/5"),
        ChoiceText("secondTimesBox", F::SecondTimesText, &S::secondTimesBox, "2"),
        ChoiceText("thirdTimesBox", F::ThirdTimesText, &S::thirdTimesBox, "4"),
        ChoiceText("RXBox", F::RX, &S::RXBox, "5"),
        Copy("RX", F::RX, [](const Session &s) { return s.state().RX; }),
        Text("peakWidthBox", F::PeakWidthText, &S::peakWidthBox, "7"),
        Text("peakDeltaBox", F::PeakDeltaText, &S::peakDeltaBox, "9"),
    };
    return cases;
}

bool SessionAppliesField(SettingsField field)
{
    switch (field) {
    case F::Header:
    case F::PortName:
    case F::Reserved3:
    case F::Reserved4:
    case F::PerdB:
    case F::ZerodB:
    case F::Trailer:
        return false;
    // A field counts as applied unless it is listed above, so a newly added one makes
    // EveryFieldTheFileHoldsHasACase fail until the table has a row for it, provided
    // settingsFieldCount covers it.
    default:
        return true;
    }
}

} // namespace QV::sessiontest
