/*
 * Describes the window's combo boxes, spin boxes, text fields and check boxes as constant tables,
 * one record per control. A record says what the control is called, how it starts and which area
 * and grid cell it belongs to. The form later looks controls up by the same names, so a renamed
 * entry must be renamed there too. The four tables share the grids: a cell taken in one is not
 * free in another.
 */
#pragma once

#include "sweep/SpinBoxTable.h"

#include <QString>
#include <QStringList>

#include <array>

namespace QV {

// Where a table control goes. Settings-page rows are (row, column) cells of its grids.
enum class Place { Column, SettingsPlan, SettingsLevels, SettingsPeaks, Corrections, Hidden, Synth };

// `row` and `column` default to 0, so entries for Place::Column leave them out. With a
// non-negative initialIndex the tables keep initialText empty.
struct ComboSpec {
    const char *name;
    const char *label;
    QStringList items;
    int initialIndex; // -1: no entry selected, initialText shown
    const char *initialText;
    int width;
    Place place;
    int row = 0, column = 0;
};

// Range, decimals, step and start value are the box table's (SpinBoxTable.h).
struct SpinSpec {
    // Stands in for a name string: the form finds these boxes by text spelled like the enumerator,
    // such as "centerFreqBox".
    SpinBox box;
    const char *label;
    int width;
    Place place;
    int row = 0, column = 0;
};

// `initial` is plain text even for numbers; the form parses the level fields itself.
struct TextSpec {
    const char *name;
    const char *label;
    const char *initial;
    int width;
    Place place;
    int row = 0, column = 0;
};

struct CheckSpec {
    const char *name;
    const char *caption;
    bool checked;
    Place place;
    int row = 0, column = 0;
};

// Index i holds the number i - 1, so an initialIndex of 0 selects "-1" and 1 selects "0".
// firstLOBox has its own list without "-1", where index 1 is "1". Both shared lists must stay
// above kCombos, which copies them while it is initialized.
inline const QStringList kLoItems{"-1", "0", "1", "2", "3", "4", "5"};
inline const QStringList kTimesItems{"1/5", "1/3", "1/2", "1", "2", "4"};

// Gives 22 entries: "auto", 0 to 10 dB in steps of 1, then 12 to 30 dB in steps of 2. The index
// equals dB + 1 only up to 10 dB; 12 dB is at index 12 and 30 dB at index 21, so read the text for
// the level.
inline QStringList AttenuatorItems()
{
    QStringList items{"auto"};
    for (int db = 0; db <= 10; ++db)
        items << QString::number(db);
    for (int db = 12; db <= 30; db += 2)
        items << QString::number(db);
    return items;
}

// Frequency-plan grid columns on the Settings page.
enum PlanColumn { PlanLo = 1, PlanIf = 2, PlanAbove = 3, PlanTimes = 4 };

// The size must match the number of entries: with too few, the array is filled up with records
// whose name is null. Item order matters where code uses the index: spurNoiseBox passes its index
// on, and the two "Reserved" items keep "Low spur mode" at 3.
inline const std::array<ComboSpec, 20> kCombos{{
    {"averageBox",
     "Average:",
     {"Off", "Min H", "Max H", "2", "4", "8", "16", "32"},
     0,
     "",
     57,
     Place::Column},
    {"attenuatorBox", "Atten.:", AttenuatorItems(), 0, "", 57, Place::Column},
    {"rbwBox",
     "RBW:",
     {"    Auto", "    3kHz", "  10kHz", "  30kHz", "100kHz", "300kHz", "600kHz"},
     -1,
     "auto",
     63,
     Place::Column},
    {"mPointsBox",
     "Points:",
     {"    100", "    300", "  1000", "  3000", " 10000", " 30000", "100000"},
     -1,
     "300",
     63,
     Place::Column},
    {"MarkersBox", "Markers:", {"  0", "  1", "  2", "  4", "  8", "16", "32"}, -1, "4", 55, Place::Column},
    {"modeBox", "Mode:", {"Low", "High"}, 0, "", 57, Place::Column},
    {"firstLOBox", "First:", {"0", "1", "2", "3", "4", "5"}, 1, "", 47, Place::SettingsPlan, 1, PlanLo},
    {"firstTimesBox", "", kTimesItems, 3, "", 46, Place::SettingsPlan, 1, PlanTimes},
    {"secondLOBox", "Second:", kLoItems, 1, "", 47, Place::SettingsPlan, 2, PlanLo},
    {"secondTimesBox", "", kTimesItems, 3, "", 46, Place::SettingsPlan, 2, PlanTimes},
    {"thirdLOBox", "Third:", kLoItems, 0, "", 47, Place::Hidden, 0, 0},
    {"thirdTimesBox", "", kTimesItems, 3, "", 46, Place::Hidden, 0, 1},
    {"trackingLOBox", "Tracking:", kLoItems, 0, "", 47, Place::Hidden, 1, 0},
    {"sigGen1LOBox", "SigGen1:", kLoItems, 0, "", 47, Place::Hidden, 2, 0},
    {"sigGen2LOBox", "SigGen2:", kLoItems, 0, "", 47, Place::Hidden, 3, 0},
    {"RXBox", "RX:", kLoItems, 1, "", 41, Place::Hidden, 4, 0},
    {"sweepBox", "Sweep:", {"Regular", "First IF", "Second IF", "Third IF"}, 0, "", 156, Place::Hidden, 5, 0},
    {"spurNoiseBox",
     "Spurs:",
     {"Low noise mode", "Reserved", "Reserved", "Low spur mode"},
     0,
     "",
     123,
     Place::Synth,
     0},
    {"cpBox",
     "Charge pump:",
     {"0.31", "0.63", "0.94", "1.25", "1.56", "1.88", "2.19", "2.50", "2.81", "3.13", "3.44", "3.75", "4.06",
      "4.38", "4.69", "5.0"},
     7,
     "",
     123,
     Place::Synth,
     3},
    {"levelBox", "Output level:", {"-4dBm", "-1dBm", "+2dBm", "+5dBm"}, 3, "", 123, Place::Synth, 4},
}};

// Rows and columns line up with kCombos: secondIFBox at row 2, PlanIf, sits beside secondLOBox at
// row 2, PlanLo. Hidden boxes still count, since the form reads thirdIFBox and speedBox at
// start-up.
inline const std::array<SpinSpec, 13> kSpins{{
    {SpinBox::centerFreqBox, "Center(MHz):", 102, Place::Column},
    {SpinBox::spanFreqBox, "Span(MHz):", 102, Place::Column},
    {SpinBox::firstIFBox, "", 100, Place::SettingsPlan, 1, PlanIf},
    {SpinBox::secondIFBox, "", 100, Place::SettingsPlan, 2, PlanIf},
    {SpinBox::thirdIFBox, "", 100, Place::Hidden, 0, 2},
    {SpinBox::LOCorrection0, "0:", 115, Place::Corrections, 0},
    {SpinBox::LOCorrection1, "1:", 115, Place::Corrections, 1},
    {SpinBox::LOCorrection2, "2:", 115, Place::Corrections, 2},
    {SpinBox::LOCorrection345, "3,4,5:", 115, Place::Corrections, 3},
    {SpinBox::trackingBox, "", 100, Place::Hidden, 1, 2},
    {SpinBox::sigGen1Box, "", 100, Place::Hidden, 2, 2},
    {SpinBox::sigGen2Box, "", 100, Place::Hidden, 3, 2},
    {SpinBox::speedBox, "Speed (0.1 ms):", 100, Place::Hidden, 6, 0},
}};

// The form takes its first display levels from "0" and "-120" here. It sets 32 and -128 for the
// scale itself, so a change to perdBBox or zerodBBox needs the same change there. The Synth rows 1
// and 2 fill the gap between rows 0 and 3 of kCombos.
inline const std::array<TextSpec, 9> kTexts{{
    {"actResBox", "VBW:", "", 63, Place::Column},
    {"maxLevelBox", "Display max level(dB):", "0", 94, Place::SettingsLevels, 0},
    {"minLevelBox", "Display min level(dB):", "-120", 94, Place::SettingsLevels, 1},
    {"peakWidthBox", "Peak width (points):", "20", 70, Place::SettingsPeaks, 0},
    {"peakDeltaBox", "Peak delta (dB):", "20", 70, Place::SettingsPeaks, 1},
    {"perdBBox", "Level / dB:", "32", 94, Place::Hidden, 7, 0},
    {"zerodBBox", "Zero level(dB):", "-128", 94, Place::Hidden, 8, 0},
    {"RBox", "R Counter:", "1", 123, Place::Synth, 1},
    {"spacingBox", "Spacing(kHz):", "10", 123, Place::Synth, 2},
}};

// The Hidden checks take column 3 in rows 0 and 1, next to the third IF and tracking boxes, which
// end at column 2.
inline const std::array<CheckSpec, 7> kChecks{{
    {"spurBox", "Spur Reduction", false, Place::Column},
    {"logScaleBox", "Logarithmic", false, Place::Column},
    {"firstLOCheck", "", true, Place::SettingsPlan, 1, PlanAbove},
    {"secondLOCheck", "", false, Place::Hidden, 0, 3},
    {"thirdLOCheck", "", false, Place::Hidden, 1, 3},
    {"directCheck", "direct", false, Place::Hidden, 9, 0},
    {"loggingOnBox", "Logging on", false, Place::SettingsPeaks, 2},
}};

} // namespace QV
