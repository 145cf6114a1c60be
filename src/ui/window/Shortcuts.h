#pragma once

#include <QKeySequence>
#include <QString>

#include <span>

namespace QV {

// A key of the window: the object name of the menu action or button it triggers, the key in
// QKeySequence's portable text, and what it does as Help/"Keyboard Shortcuts" lists it.
struct ShortcutSpec {
    const char *target;
    const char *keys;
    const char *description;
};

std::span<const ShortcutSpec> Shortcuts();

// The key of the action or control named `target`; empty when it has none.
QKeySequence ShortcutFor(const QString &target);

// The text of a menu or menu item with its mnemonic ("&File" opens with Alt+F), by object name.
// `parent` is "menuStrip1" for the menus themselves, the menu's name for its items, "pointMenu"
// for the chart's point menu. Items the window does not have yet are named here first:
// markerTableToolStripMenuItem, maxHoldOverlayToolStripMenuItem, minHoldOverlayToolStripMenuItem,
// clearHoldsToolStripMenuItem (View) and keyboardShortcutsToolStripMenuItem (Help).
struct MenuTextSpec {
    const char *parent;
    const char *name;
    const char *text;
};

std::span<const MenuTextSpec> MenuTexts();

// The mnemonic text of the menu or item named `name`; empty for a name the table does not know.
QString MenuText(const QString &name);

// What a control does, by its object name, for its tooltip.
struct ControlTipSpec {
    const char *name;
    const char *tip;
};

std::span<const ControlTipSpec> ControlTips();

// The tooltip of control `name`: what it does, then its key in parentheses when it has one
// ("Sweep once over the range (F5)"); empty for a name the table does not know.
QString ControlTooltip(const QString &name);

// The text of Help/"Keyboard Shortcuts": one line per key, "F5: Single sweep", the keys of the
// table first, then the chart's and the marker table's keys and the menus' mnemonics.
QString KeyboardShortcutsText();

} // namespace QV
