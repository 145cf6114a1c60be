/*
 * Describes the window's controls as constant tables, one for each kind of control, giving label,
 * place and, except for check boxes, width. The tables share one set of cells: a row of the
 * Settings plan or of the Synth place takes its controls from several of them, so a row or column
 * can't be changed by looking at one table alone. Entries for Place::Column give no cell and keep
 * 0, 0, which leaves their order in the array as the only order recorded here.
 */
#pragma once

#include "core/SpinBoxTable.h"

#include <QString>

#include <array>

namespace QV {

// Where a table control goes. Settings-page rows are (row, column) cells of its grids.
enum class Place { Column, SettingsPlan, SettingsLevels, SettingsPeaks, Corrections, Hidden, Synth };

// Where each control goes and how wide it is; its entries and start value are the session's.
struct ComboSpec {
    const char *name;
    const char *label;
    int width;
    Place place;
    int row = 0, column = 0;
};

// Range, decimals, step and start value are the box table's (SpinBoxTable.h).
struct SpinSpec {
    // Keyed by enumerator where the other specs use a name string, so a misspelt entry here fails
    // to compile.
    SpinBox box;
    const char *label;
    int width;
    Place place;
    int row = 0, column = 0;
};

struct TextBoxSpec {
    const char *name;
    const char *label;
    int width;
    Place place;
    int row = 0, column = 0;
};

// Has no width member, so place follows the caption directly in the initialisers.
struct CheckSpec {
    const char *name;
    const char *caption;
    Place place;
    int row = 0, column = 0;
};

// Frequency-plan grid columns on the Settings page.
enum PlanColumn { PlanLo = 1, PlanIf = 2, PlanAbove = 3, PlanTimes = 4 };

// The count must match the entries: one too few doesn't compile, while one too many adds an entry
// with a null name whose place is Column, the enumerator with value 0.
inline const std::array<ComboSpec, 20> kCombos{{
    {"averageBox", "Average:", 57, Place::Column},
    {"attenuatorBox", "Atten.:", 57, Place::Column},
    {"rbwBox", "RBW:", 63, Place::Column},
    {"mPointsBox", "Points:", 63, Place::Column},
    {"MarkersBox", "Markers:", 55, Place::Column},
    {"modeBox", "Mode:", 57, Place::Column},
    {"firstLOBox", "First:", 47, Place::SettingsPlan, 1, PlanLo},
    {"firstTimesBox", "", 46, Place::SettingsPlan, 1, PlanTimes},
    {"secondLOBox", "Second:", 47, Place::SettingsPlan, 2, PlanLo},
    {"secondTimesBox", "", 46, Place::SettingsPlan, 2, PlanTimes},
    {"thirdLOBox", "Third:", 47, Place::Hidden, 0, 0},
    {"thirdTimesBox", "", 46, Place::Hidden, 0, 1},
    {"trackingLOBox", "Tracking:", 47, Place::Hidden, 1, 0},
    {"sigGen1LOBox", "SigGen1:", 47, Place::Hidden, 2, 0},
    {"sigGen2LOBox", "SigGen2:", 47, Place::Hidden, 3, 0},
    {"RXBox", "RX:", 41, Place::Hidden, 4, 0},
    {"sweepBox", "Sweep:", 156, Place::Hidden, 5, 0},
    {"spurNoiseBox", "Spurs:", 123, Place::Synth, 0},
    {"cpBox", "Charge pump:", 123, Place::Synth, 3},
    {"levelBox", "Output level:", 123, Place::Synth, 4},
}};

// These fill gaps the combo boxes leave: firstIFBox sits at row 1, column PlanIf, between
// firstLOBox in PlanLo and firstTimesBox in PlanTimes.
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

// RBox and spacingBox take Synth rows 1 and 2, between spurNoiseBox at 0 and cpBox at 3 in
// kCombos.
inline const std::array<TextBoxSpec, 9> kTexts{{
    {"actResBox", "VBW:", 63, Place::Column},
    {"maxLevelBox", "Display max level(dB):", 94, Place::SettingsLevels, 0},
    {"minLevelBox", "Display min level(dB):", 94, Place::SettingsLevels, 1},
    {"peakWidthBox", "Peak width (points):", 70, Place::SettingsPeaks, 0},
    {"peakDeltaBox", "Peak delta (dB):", 70, Place::SettingsPeaks, 1},
    {"perdBBox", "Level / dB:", 94, Place::Hidden, 7, 0},
    {"zerodBBox", "Zero level(dB):", 94, Place::Hidden, 8, 0},
    {"RBox", "R Counter:", 123, Place::Synth, 1},
    {"spacingBox", "Spacing(kHz):", 123, Place::Synth, 2},
}};

// loggingOnBox follows the two peak boxes of kTexts as row 2.
inline const std::array<CheckSpec, 7> kChecks{{
    {"spurBox", "Spur Reduction", Place::Column},
    {"logScaleBox", "Logarithmic", Place::Column},
    {"firstLOCheck", "", Place::SettingsPlan, 1, PlanAbove},
    {"secondLOCheck", "", Place::Hidden, 0, 3},
    {"thirdLOCheck", "", Place::Hidden, 1, 3},
    {"directCheck", "direct", Place::Hidden, 9, 0},
    {"loggingOnBox", "Logging on", Place::SettingsPeaks, 2},
}};

} // namespace QV
