/*
 * Constant tables give the window its keys, menu texts and tooltips, and small functions look rows
 * up by object name. The functions return spans, strings or key sequences and leave it to the
 * caller to put them on actions and widgets. ControlTooltip reads two tables, joining a tip with
 * the key stored under the same name, and KeyboardShortcutsText turns the key table into a list
 * for the user. Nothing is changed at run time, so the functions can be called in any order.
 */
#include "ui/window/Shortcuts.h"

#include <QStringList>

namespace QV {

namespace {

// A target must equal the object name letter for letter, "ContinousSweep" included, and the same
// spelling has to stand in kControlTips for the key to reach the tooltip. A mistyped name causes
// no error; the lookup just comes back empty. Row order is the order of the help list. Were a
// target entered twice, ShortcutFor would use the first row while the list showed both.
const ShortcutSpec kShortcuts[] = {
    {"SingleSweep", "F5", "Single sweep"},
    {"ContinousSweep", "F6", "Run or stop continuous sweeping"},
    {"loadSettingsToolStripMenuItem", "Ctrl+O", "Load settings from a file"},
    {"saveSettingsToolStripMenuItem", "Ctrl+S", "Save the settings to a file"},
    {"saveToolStripMenuItem", "Ctrl+Shift+S", "Save the trace as a CSV file"},
    {"viewLogToolStripMenuItem", "Ctrl+L", "View the log"},
    {"exitToolStripMenuItem", "Ctrl+Q", "Exit"},
    {"copyChartToolStripMenuItem", "Ctrl+Shift+C", "Copy the chart as a picture"},
    {"pointMenuPeak", "Ctrl+P", "M1 to the highest point"},
    {"pointMenuNextPeakRight", "Ctrl+Right", "M1 to the next peak on the right"},
    {"pointMenuNextPeakLeft", "Ctrl+Left", "M1 to the next peak on the left"},
    {"pointMenuMarkerToCenter", "Ctrl+E", "Center the sweep on M1"},
    {"pointMenuMarkerToReferenceLevel", "Ctrl+R", "Top level to M1's level"},
    {"pointMenuDeltaToM1", "Ctrl+D", "M2 to M1, its difference starting at zero"},
};

// The letter after & is the mnemonic, and within one parent no letter is used twice: in the File
// menu Connect has C, so Copy Chart underlines y and Export Chart h. Two items sharing a letter
// would make the key move between them instead of triggering one. Names are unique across all
// parents, since MenuText searches by name alone.
const MenuTextSpec kMenuTexts[] = {
    {"menuStrip1", "fileToolStripMenuItem", "&File"},
    {"menuStrip1", "viewToolStripMenuItem", "&View"},
    {"menuStrip1", "measureToolStripMenuItem", "&Calculate"},
    {"menuStrip1", "storageToolStripMenuItem", "&Storage"},
    {"menuStrip1", "helpToolStripMenuItem", "&Help"},

    {"fileToolStripMenuItem", "connectToolStripMenuItem", "&Connect..."},
    {"fileToolStripMenuItem", "loadSettingsToolStripMenuItem", "&Load Settings..."},
    {"fileToolStripMenuItem", "saveSettingsToolStripMenuItem", "&Save Settings..."},
    {"fileToolStripMenuItem", "exportChartToolStripMenuItem", "Export C&hart..."},
    {"fileToolStripMenuItem", "copyChartToolStripMenuItem", "Cop&y Chart"},
    {"fileToolStripMenuItem", "recordToolStripMenuItem", "&Record..."},
    {"fileToolStripMenuItem", "openRecordingToolStripMenuItem", "&Open Recording..."},
    {"fileToolStripMenuItem", "closeRecordingToolStripMenuItem", "Clos&e Recording"},
    {"fileToolStripMenuItem", "exitToolStripMenuItem", "E&xit"},

    {"viewToolStripMenuItem", "deltaLevelMarkersToolStripMenuItem", "Delta &level markers"},
    {"viewToolStripMenuItem", "deltaFrequencyMarkersToolStripMenuItem", "Delta &frequency markers"},
    {"viewToolStripMenuItem", "viewLogToolStripMenuItem", "View Lo&g..."},
    {"viewToolStripMenuItem", "markerTableToolStripMenuItem", "&Marker Table"},
    {"viewToolStripMenuItem", "waterfallToolStripMenuItem", "&Waterfall"},
    {"viewToolStripMenuItem", "maxHoldOverlayToolStripMenuItem", "Ma&x Hold Overlay"},
    {"viewToolStripMenuItem", "minHoldOverlayToolStripMenuItem", "Mi&n Hold Overlay"},
    {"viewToolStripMenuItem", "clearHoldsToolStripMenuItem", "&Clear Holds"},

    {"measureToolStripMenuItem", "iIP3ToolStripMenuItem", "&IIP3"},
    {"measureToolStripMenuItem", "distortionToolStripMenuItem", "&Distortion"},
    {"measureToolStripMenuItem", "minMaxToolStripMenuItem", "&Min Max"},
    {"measureToolStripMenuItem", "channelPowerToolStripMenuItem", "&Channel Power"},
    {"measureToolStripMenuItem", "occupiedBandwidthToolStripMenuItem", "&Occupied Bandwidth"},
    {"measureToolStripMenuItem", "aCPRToolStripMenuItem", "&ACPR"},
    {"measureToolStripMenuItem", "bandSettingsToolStripMenuItem", "Band &Settings..."},
    {"measureToolStripMenuItem", "normalizeToolStripMenuItem", "&Normalize..."},

    {"storageToolStripMenuItem", "storeToolStripMenuItem", "&Store"},
    {"storageToolStripMenuItem", "subtractToolStripMenuItem", "S&ubtract"},
    {"storageToolStripMenuItem", "recallToolStripMenuItem", "Sho&w stored"},
    {"storageToolStripMenuItem", "saveToolStripMenuItem", "Sa&ve..."},
    {"storageToolStripMenuItem", "saveStoredToolStripMenuItem", "Save st&ored..."},
    {"storageToolStripMenuItem", "loadToolStripMenuItem", "&Load..."},
    {"storageToolStripMenuItem", "loadStoredToolStripMenuItem", "Loa&d stored..."},

    {"helpToolStripMenuItem", "keyboardShortcutsToolStripMenuItem", "&Keyboard Shortcuts"},
    {"helpToolStripMenuItem", "aboutToolStripMenuItem", "&About..."},

    {"pointMenu", "pointMenuAddMarker", "Add Marker &1"},
    {"pointMenu", "pointMenuAddMarker2", "Add Marker &2"},
    {"pointMenu", "pointMenuDeleteMarkers", "&Delete Markers"},
    {"pointMenu", "pointMenuLeft", "Set &Left"},
    {"pointMenu", "pointMenuCenter", "Set &Center"},
    {"pointMenu", "pointMenuRight", "Set &Right"},
    {"pointMenu", "pointMenuZoomIn", "Zoom &In"},
    {"pointMenu", "pointMenuZoomOut", "Zoom &Out"},
    {"pointMenu", "pointMenuZoomSelected", "Zoom &Selected"},
    {"pointMenu", "pointMenuPeak", "&Peak"},
    {"pointMenu", "pointMenuNextPeakRight", "Next Peak Ri&ght"},
    {"pointMenu", "pointMenuNextPeakLeft", "Next Peak L&eft"},
    {"pointMenu", "pointMenuMarkerToCenter", "&Marker to Center"},
    {"pointMenu", "pointMenuMarkerToReferenceLevel", "Marker to Re&ference Level"},
    {"pointMenu", "pointMenuDeltaToM1", "Del&ta to M1"},
};

// The controls a user can see; the hidden settings are never shown, so they have no tooltip.
const ControlTipSpec kControlTips[] = {
    {"SingleSweep", "Sweep once over the range"},
    {"ContinousSweep", "Start sweeping continuously, or stop after the sweep in flight"},
    {"autoAttenuate", "Reset points, averaging, bandwidth, attenuation, levels and range to a "
                      "starting preset and run continuously"},
    {"centerFreqBox", "Center frequency of the sweep in MHz; double-click to start the range at 0 Hz"},
    {"spanFreqBox", "Width of the swept range in MHz; 0 sweeps one frequency over time"},
    {"averageBox", "Averaging of successive sweeps, or a minimum or maximum hold of the trace"},
    {"attenuatorBox", "Input attenuation in dB, or automatic"},
    {"rbwBox", "Resolution bandwidth, or automatic"},
    {"actResBox", "Frequency step between two points of the sweep"},
    {"mPointsBox", "Number of points per sweep"},
    {"MarkersBox", "Number of peaks marked after each sweep"},
    {"modeBox", "Low or high input mode (no command carries it yet)"},
    {"spurBox", "Spur reduction (no command carries it yet)"},
    {"logScaleBox", "Logarithmic frequency axis"},
    {"firstLOBox", "Oscillator number of the first local oscillator (kept in the settings file)"},
    {"firstIFBox", "First intermediate frequency in Hz"},
    {"firstLOCheck", "First local oscillator above the input (kept in the settings file)"},
    {"firstTimesBox", "Multiplier of the first local oscillator (kept in the settings file)"},
    {"secondLOBox", "Oscillator number of the second local oscillator (kept in the settings file)"},
    {"secondIFBox", "Second intermediate frequency in Hz"},
    {"secondTimesBox", "Multiplier of the second local oscillator (kept in the settings file)"},
    {"maxLevelBox", "Top of the level axis in dB"},
    {"minLevelBox", "Bottom of the level axis in dB"},
    {"LOCorrection0", "Frequency correction of oscillator 0, in parts per 10^9"},
    {"LOCorrection1", "Frequency correction of oscillator 1, in parts per 10^9"},
    {"LOCorrection2", "Frequency correction of oscillator 2, in parts per 10^9"},
    {"LOCorrection345", "Frequency correction of oscillators 3, 4 and 5, in parts per 10^9"},
    {"peakWidthBox", "Points on each side a peak must stand out from"},
    {"peakDeltaBox", "Level in dB a peak must rise above its neighbours"},
    {"loggingOnBox", "Log the commands sent to the analyzer in the box above"},
    {"logBox", "Commands sent to the analyzer while logging is on"},
    {"captureButton", "Read the analyzer's screen"},
    {"saveCaptureButton", "Save the captured screen as a JPEG, BMP or GIF file"},
};

// Scans from the top and returns the first row with exactly this name, case included, or null. The
// pointer leads into a static table, so it stays good for the whole run. Spec needs a `name`
// member; ShortcutSpec has `target` instead, so ShortcutFor has its own loop.
template <typename Spec> const Spec *Find(std::span<const Spec> table, const QString &name)
{
    for (const Spec &spec : table) {
        if (name == QLatin1String(spec.name))
            return &spec;
    }
    return nullptr;
}

} // namespace

// The span views the static table without copying it, so a caller may keep it.
std::span<const ShortcutSpec> Shortcuts()
{
    return kShortcuts;
}

QKeySequence ShortcutFor(const QString &target)
{
    for (const ShortcutSpec &s : kShortcuts) {
        // "SingleSweep" matches the first row and gives F5; "centerFreqBox" matches none and ends
        // at the empty sequence below. Reading the keys as PortableText keeps "Ctrl+O" independent
        // of the user's language.
        if (target == QLatin1String(s.target))
            return QKeySequence::fromString(QLatin1String(s.keys), QKeySequence::PortableText);
    }
    return {};
}

std::span<const MenuTextSpec> MenuTexts()
{
    return kMenuTexts;
}

QString MenuText(const QString &name)
{
    // MenuTexts() is passed rather than the bare array because the template can deduce Spec from a
    // span but not from an array.
    const MenuTextSpec *spec = Find(MenuTexts(), name);
    // The texts are read as Latin-1, one byte per character, so a letter outside it would come out
    // garbled. "menuStrip1" occurs only as a parent, never as a name, and so gives an empty
    // string.
    return spec ? QString::fromLatin1(spec->text) : QString();
}

std::span<const ControlTipSpec> ControlTips()
{
    return kControlTips;
}

QString ControlTooltip(const QString &name)
{
    const ControlTipSpec *spec = Find(ControlTips(), name);
    // Without a tip the key is not looked up at all: "saveToolStripMenuItem" has Ctrl+Shift+S but
    // no row in kControlTips, so its tooltip is empty.
    if (!spec)
        return {};
    QString tip = QString::fromLatin1(spec->tip);
    // Only the name links the two tables. "ContinousSweep" finds F6 here and its tip ends in "
    // (F6)"; "rbwBox" has no key and keeps its tip unchanged.
    const QKeySequence key = ShortcutFor(name);
    if (!key.isEmpty())
        tip += QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')');
    return tip;
}

QString KeyboardShortcutsText()
{
    QStringList lines;
    for (const ShortcutSpec &s : kShortcuts) {
        // The key is parsed and written out again instead of printing s.keys, so the list shows it
        // in the platform's own form, just as the tooltips do.
        const QKeySequence key = QKeySequence::fromString(QLatin1String(s.keys), QKeySequence::PortableText);
        lines << key.toString(QKeySequence::NativeText) + QStringLiteral(": ") + QLatin1String(s.description);
    }
    // These lines have no row in kShortcuts; a wheel turn, for one, cannot be held in a
    // QKeySequence. They are plain text, so they keep the word "Ctrl" on every platform and must
    // be edited by hand when the behaviour they describe changes.
    lines << QStringLiteral("Ctrl+Wheel over the chart: zoom in or out about the frequency under the pointer")
          << QStringLiteral("Wheel over the chart: zoom in or out about the center")
          << QStringLiteral("Ctrl+C in the marker table: copy the selected rows")
          << QStringLiteral("Alt+underlined letter: open that menu");
    // join() puts the line break between entries only, so the text does not end in an empty line.
    return lines.join(QLatin1Char('\n'));
}

} // namespace QV
