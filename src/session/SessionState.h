#pragma once

#include "core/Choice.h"
#include "core/Decimal.h"
#include "core/SpinBoxTable.h"

#include <QString>
#include <QStringList>

#include <array>
#include <span>

namespace QV {

// The entry whose text equals `text`, exactly first, then ignoring case; -1 if none.
int MatchEntry(const QStringList &entries, const QString &text);

// Everything the user can set, as the window's controls and menus hold it, plus the fields that no
// control shows. Members carry the controls' names; the tables below walk them.
struct SessionState {
    SessionState();

    // The sweep column.
    Decimal centerFreqBox;
    Decimal spanFreqBox;
    Choice averageBox, attenuatorBox, rbwBox, mPointsBox, MarkersBox, modeBox;
    QString actResBox;
    bool spurBox = false;
    bool logScaleBox = false;

    // The Settings page (and its hidden boxes).
    Choice firstLOBox, firstTimesBox, secondLOBox, secondTimesBox, thirdLOBox, thirdTimesBox;
    Choice trackingLOBox, sigGen1LOBox, sigGen2LOBox, RXBox, sweepBox, spurNoiseBox, cpBox, levelBox;
    Decimal firstIFBox, secondIFBox, thirdIFBox;
    Decimal trackingBox, sigGen1Box, sigGen2Box;
    Decimal LOCorrection0, LOCorrection1, LOCorrection2, LOCorrection345;
    Decimal speedBox;
    QString maxLevelBox, minLevelBox, peakWidthBox, peakDeltaBox, perdBBox, zerodBBox, RBox, spacingBox;
    bool firstLOCheck = true;
    bool secondLOCheck = false;
    bool thirdLOCheck = false;
    bool directCheck = false;
    bool loggingOnBox = false;

    // Check marks of the menus.
    bool deltaLevelMarkersToolStripMenuItem = true;
    bool deltaFrequencyMarkersToolStripMenuItem = false;
    bool iIP3ToolStripMenuItem = false;
    bool distortionToolStripMenuItem = false;
    bool minMaxToolStripMenuItem = false;
    bool channelPowerToolStripMenuItem = false;
    bool occupiedBandwidthToolStripMenuItem = false;
    bool aCPRToolStripMenuItem = false;
    bool subtractToolStripMenuItem = false;
    bool recallToolStripMenuItem = false;
    bool normalizeToolStripMenuItem = false;

    // Fields no control shows.
    int maxLevel = 0;
    int minLevel = -120;
    double perdB = 32.0;
    double zerodB = -128.0;
    int logging = 0;
    int subtract = 0;
    QString measurementText;
    Decimal centerStep; // the center box's arrow step, set by each sweep start
    // The last whole number of each LO and RX box's text: what the settings file keeps.
    int firstLO = 1;
    int secondLO = 0;
    int thirdLO = -1;
    int RX = 0;
    // The averaging mode the trace accumulates with: that of the last entry chosen.
    int averaging = 0;

    friend bool operator==(const SessionState &, const SessionState &) = default;
};

struct ChoiceSpec {
    const char *name;
    Choice SessionState::*member;
    QStringList items;
    int initialIndex; // -1: no entry selected, initialText shown
    const char *initialText;
};

struct DecimalSpec {
    SpinBox box; // name, range, decimals and start value are the box table's
    Decimal SessionState::*member;
};

struct TextSpec {
    const char *name;
    QString SessionState::*member;
    const char *initial;
};

// Check boxes and checkable menu items alike.
struct FlagSpec {
    const char *name;
    bool SessionState::*member;
};

std::span<const ChoiceSpec> ChoiceSpecs();
std::span<const DecimalSpec> DecimalSpecs();
std::span<const TextSpec> TextSpecs();
std::span<const FlagSpec> FlagSpecs();
// The Calculate menu's choices, of which at most one is checked.
std::span<bool SessionState::*const> MeasurementFlags();

// The spec of the member, or nullptr for a member that is in no table.
const ChoiceSpec *FindChoice(Choice SessionState::*member);
const ChoiceSpec *FindChoice(const QString &name);
const DecimalSpec *FindDecimal(Decimal SessionState::*member);

// The choice `text` makes in the drop-down of `spec`, as setting the box's text does; the RBW and
// averaging boxes also take an entry's text typed without its padding blanks.
Choice ChoiceForText(const ChoiceSpec &spec, const QString &text);
// The choice a count makes in the drop-down of `spec`: the entry that holds it, as picking it from
// the list gives, else the count's own text.
Choice ChoiceForNumber(const ChoiceSpec &spec, int number);

} // namespace QV
