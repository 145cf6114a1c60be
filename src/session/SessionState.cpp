/*
 * Ties the session's controls to their SessionState members through tables that hold names,
 * entries and start values. The constructor fills a new state from these tables, and lookups by
 * member or name return the matching row. Typed text and numbers are turned into a Choice by
 * matching them against a row's entries; index -1 marks a text that is no entry. The tables are
 * set up at program start from top to bottom, so a shared list has to stand above the table that
 * uses it, and no SessionState may be built before that.
 */
#include "session/SessionState.h"

namespace QV {

namespace {

using S = SessionState;

// The entries start at -1, so an index is one more than its number: index 1 is "0".
const QStringList kLoItems{"-1", "0", "1", "2", "3", "4", "5"};
const QStringList kTimesItems{"1/5", "1/3", "1/2", "1", "2", "4"};

// Steps of 1 up to 10, then of 2 up to 30, after "auto" at index 0. Up to 10 the index is the
// value plus one; from there on they part: 12 is also index 12, and 30 is index 21.
QStringList AttenuatorItems()
{
    QStringList items{"auto"};
    for (int db = 0; db <= 10; ++db)
        items << QString::number(db);
    for (int db = 12; db <= 30; db += 2)
        items << QString::number(db);
    return items;
}

// Each row holds name, member, entries, start index and start text; the text counts only when the
// index is -1. So rbwBox starts as "auto" with index -1, not on its padded first entry. Other code
// acts on the index, so entries must not be reordered: the two "Reserved" ones keep "Low spur
// mode" at index 3. The array size has to follow the number of rows.
const std::array<ChoiceSpec, 20> kChoices{{
    {"averageBox", &S::averageBox, {"Off", "Min H", "Max H", "2", "4", "8", "16", "32"}, 0, ""},
    {"attenuatorBox", &S::attenuatorBox, AttenuatorItems(), 0, ""},
    {"rbwBox",
     &S::rbwBox,
     {"    Auto", "    3kHz", "  10kHz", "  30kHz", "100kHz", "300kHz", "600kHz"},
     -1,
     "auto"},
    {"mPointsBox",
     &S::mPointsBox,
     {"    100", "    300", "  1000", "  3000", " 10000", " 30000", "100000"},
     -1,
     "300"},
    {"MarkersBox", &S::MarkersBox, {"  0", "  1", "  2", "  4", "  8", "16", "32"}, -1, "4"},
    {"modeBox", &S::modeBox, {"Low", "High"}, 0, ""},
    {"firstLOBox", &S::firstLOBox, {"0", "1", "2", "3", "4", "5"}, 1, ""},
    {"firstTimesBox", &S::firstTimesBox, kTimesItems, 3, ""},
    {"secondLOBox", &S::secondLOBox, kLoItems, 1, ""},
    {"secondTimesBox", &S::secondTimesBox, kTimesItems, 3, ""},
    {"thirdLOBox", &S::thirdLOBox, kLoItems, 0, ""},
    {"thirdTimesBox", &S::thirdTimesBox, kTimesItems, 3, ""},
    {"trackingLOBox", &S::trackingLOBox, kLoItems, 0, ""},
    {"sigGen1LOBox", &S::sigGen1LOBox, kLoItems, 0, ""},
    {"sigGen2LOBox", &S::sigGen2LOBox, kLoItems, 0, ""},
    {"RXBox", &S::RXBox, kLoItems, 1, ""},
    {"sweepBox", &S::sweepBox, {"Regular", "First IF", "Second IF", "Third IF"}, 0, ""},
    {"spurNoiseBox", &S::spurNoiseBox, {"Low noise mode", "Reserved", "Reserved", "Low spur mode"}, 0, ""},
    {"cpBox",
     &S::cpBox,
     {"0.31", "0.63", "0.94", "1.25", "1.56", "1.88", "2.19", "2.50", "2.81", "3.13", "3.44", "3.75", "4.06",
      "4.38", "4.69", "5.0"},
     7,
     ""},
    {"levelBox", &S::levelBox, {"-4dBm", "-1dBm", "+2dBm", "+5dBm"}, 3, ""},
}};

// Start values and limits are not here but in the spin box's own spec, reached through the first
// column; setDecimal takes its limits from there too.
const std::array<DecimalSpec, 13> kDecimals{{
    {SpinBox::centerFreqBox, &S::centerFreqBox},
    {SpinBox::spanFreqBox, &S::spanFreqBox},
    {SpinBox::firstIFBox, &S::firstIFBox},
    {SpinBox::secondIFBox, &S::secondIFBox},
    {SpinBox::thirdIFBox, &S::thirdIFBox},
    {SpinBox::LOCorrection0, &S::LOCorrection0},
    {SpinBox::LOCorrection1, &S::LOCorrection1},
    {SpinBox::LOCorrection2, &S::LOCorrection2},
    {SpinBox::LOCorrection345, &S::LOCorrection345},
    {SpinBox::trackingBox, &S::trackingBox},
    {SpinBox::sigGen1Box, &S::sigGen1Box},
    {SpinBox::sigGen2Box, &S::sigGen2Box},
    {SpinBox::speedBox, &S::speedBox},
}};

const std::array<TextSpec, 9> kTexts{{
    {"actResBox", &S::actResBox, ""},
    {"maxLevelBox", &S::maxLevelBox, "0"},
    {"minLevelBox", &S::minLevelBox, "-120"},
    {"peakWidthBox", &S::peakWidthBox, "20"},
    {"peakDeltaBox", &S::peakDeltaBox, "20"},
    {"perdBBox", &S::perdBBox, "32"},
    {"zerodBBox", &S::zerodBBox, "-128"},
    {"RBox", &S::RBox, "1"},
    {"spacingBox", &S::spacingBox, "10"},
}};

// Flags have no start value here, and the constructor does not set them from this table, so they
// begin as SessionState declares them.
const std::array<FlagSpec, 18> kFlags{{
    {"spurBox", &S::spurBox},
    {"logScaleBox", &S::logScaleBox},
    {"firstLOCheck", &S::firstLOCheck},
    {"secondLOCheck", &S::secondLOCheck},
    {"thirdLOCheck", &S::thirdLOCheck},
    {"directCheck", &S::directCheck},
    {"loggingOnBox", &S::loggingOnBox},
    {"deltaLevelMarkersToolStripMenuItem", &S::deltaLevelMarkersToolStripMenuItem},
    {"deltaFrequencyMarkersToolStripMenuItem", &S::deltaFrequencyMarkersToolStripMenuItem},
    {"iIP3ToolStripMenuItem", &S::iIP3ToolStripMenuItem},
    {"distortionToolStripMenuItem", &S::distortionToolStripMenuItem},
    {"minMaxToolStripMenuItem", &S::minMaxToolStripMenuItem},
    {"channelPowerToolStripMenuItem", &S::channelPowerToolStripMenuItem},
    {"occupiedBandwidthToolStripMenuItem", &S::occupiedBandwidthToolStripMenuItem},
    {"aCPRToolStripMenuItem", &S::aCPRToolStripMenuItem},
    {"subtractToolStripMenuItem", &S::subtractToolStripMenuItem},
    {"recallToolStripMenuItem", &S::recallToolStripMenuItem},
    {"normalizeToolStripMenuItem", &S::normalizeToolStripMenuItem},
}};

// The choices of which at most one is on: setMeasurement clears the others in this list. A flag
// added here becomes exclusive with them, and it still needs its row in the flag table.
const std::array<bool S::*, 6> kMeasurementFlags{
    &S::iIP3ToolStripMenuItem,         &S::distortionToolStripMenuItem,        &S::minMaxToolStripMenuItem,
    &S::channelPowerToolStripMenuItem, &S::occupiedBandwidthToolStripMenuItem, &S::aCPRToolStripMenuItem};

} // namespace

// The span points at a table that lives as long as the program, so callers may keep it.
std::span<bool SessionState::*const> MeasurementFlags()
{
    return kMeasurementFlags;
}

// An exact match anywhere in the list comes before one that differs only in case. Of equal entries
// the first is found, so "Reserved" gives index 1, never 2.
int MatchEntry(const QStringList &entries, const QString &text)
{
    int index = static_cast<int>(entries.indexOf(text));
    if (index >= 0)
        return index;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {

// The boxes whose entry, not their text, is what a sweep start sends: their padded entries
// ("  10kHz") are matched by typed text without the padding.
bool SentByEntry(const ChoiceSpec &spec)
{
    return spec.member == &SessionState::rbwBox || spec.member == &SessionState::averageBox;
}

// Spaces are dropped on both sides and case is ignored, so "10 khz" finds "  10kHz" at index 2.
// Blank text is turned away first, since it names no entry.
int MatchEntryIgnoringBlanks(const QStringList &entries, const QString &text)
{
    const auto bare = [](QString t) { return t.remove(u' '); };
    const QString typed = bare(text);
    if (typed.isEmpty())
        return -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (bare(entries[i]).compare(typed, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// For rbwBox, "auto" fails the plain match because of the padding, then matches without blanks and
// becomes index 0 with the text "    Auto". In mPointsBox the looser match is not tried, so "300"
// stays as typed with index -1 and serves through its number.
Choice ChoiceForText(const ChoiceSpec &spec, const QString &text)
{
    int index = MatchEntry(spec.items, text);
    if (index < 0 && SentByEntry(spec))
        index = MatchEntryIgnoringBlanks(spec.items, text);
    // A case-insensitive match still shows the entry's own text.
    return index >= 0 ? Choice{spec.items.at(index), index} : Choice{text, -1};
}

// Compares by value, not by text, and the first entry with that number wins. Entries without a
// number never match. A number the list lacks is kept as its own text.
Choice ChoiceForNumber(const ChoiceSpec &spec, int number)
{
    for (int i = 0; i < spec.items.size(); ++i) {
        Choice entry(spec.items.at(i), i);
        if (entry.number == number)
            return entry;
    }
    return Choice(QString::number(number));
}

// Writes the members directly, without the session's change handling. Numbers that otherwise
// follow a box, such as maxLevel, are therefore not derived here and have to agree with the start
// texts by their own declaration.
SessionState::SessionState()
{
    for (const ChoiceSpec &c : kChoices) {
        this->*c.member = c.initialIndex >= 0 ? Choice{c.items.at(c.initialIndex), c.initialIndex}
                                              : Choice{QString::fromLatin1(c.initialText), -1};
    }
    for (const DecimalSpec &d : kDecimals)
        this->*d.member = Spec(d.box).initial;
    for (const TextSpec &t : kTexts)
        this->*t.member = QString::fromLatin1(t.initial);
}

std::span<const ChoiceSpec> ChoiceSpecs()
{
    return kChoices;
}

std::span<const DecimalSpec> DecimalSpecs()
{
    return kDecimals;
}

std::span<const TextSpec> TextSpecs()
{
    return kTexts;
}

std::span<const FlagSpec> FlagSpecs()
{
    return kFlags;
}

// Finds the row by comparing member pointers. The result points into the static table and must not
// be deleted; it is null for a member without a row, which callers have to test.
const ChoiceSpec *FindChoice(Choice SessionState::*member)
{
    for (const ChoiceSpec &c : kChoices) {
        if (c.member == member)
            return &c;
    }
    return nullptr;
}

// The name has to match exactly, including case; an unknown one gives null.
const ChoiceSpec *FindChoice(const QString &name)
{
    for (const ChoiceSpec &c : kChoices) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

const DecimalSpec *FindDecimal(Decimal SessionState::*member)
{
    for (const DecimalSpec &d : kDecimals) {
        if (d.member == member)
            return &d;
    }
    return nullptr;
}

} // namespace QV
