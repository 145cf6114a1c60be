/*
 * Checks the tables of shortcuts, menu texts and control tooltips against each other, without
 * creating a window. TableControls() gathers the control names from the control tables, and the
 * tooltip test compares them with the tips in both directions. Mnemonic() extracts the underlined
 * letter of a menu text for the test of clashes within a menu. The lookup functions are tested
 * next to the tables they read, including names that do not exist.
 */
#include "ui/window/Shortcuts.h"
#include "ui/window/ControlTables.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

namespace QV {
namespace {

// Controls the window builds outside the control tables.
const std::set<std::string> kOtherControls{"SingleSweep", "ContinousSweep", "autoAttenuate",
                                           "logBox",      "captureButton",  "saveCaptureButton"};

// Controls placed as Hidden or Synth need no tooltip, and one written for them counts as an error.
bool Visible(Place place)
{
    return place != Place::Hidden && place != Place::Synth;
}

// Every control of the tables by name, with whether the user can see it.
std::map<std::string, bool> TableControls()
{
    std::map<std::string, bool> controls;
    for (const ComboSpec &s : kCombos)
        controls[s.name] = Visible(s.place);
    // A spin entry holds only its box; the name comes from the Spec() of that box.
    for (const SpinSpec &s : kSpins)
        controls[Spec(s.box).name] = Visible(s.place);
    for (const TextBoxSpec &s : kTexts)
        controls[s.name] = Visible(s.place);
    for (const CheckSpec &s : kChecks)
        controls[s.name] = Visible(s.place);
    return controls;
}

// The letter after the single '&' of a text, or nothing when there is not exactly one.
std::optional<QChar> Mnemonic(const QString &text)
{
    // Qt shows "&&" as a plain ampersand, so pairs are dropped before counting: "A && B" has no
    // mnemonic, "Fish && &Chips" has C.
    const QString plain = QString(text).replace(QStringLiteral("&&"), QString());
    if (plain.count(QLatin1Char('&')) != 1)
        return std::nullopt;
    const auto at = plain.indexOf(QLatin1Char('&'));
    // An ampersand at the end or before a space marks no letter.
    if (at + 1 >= plain.size() || plain[at + 1].isSpace())
        return std::nullopt;
    // Upper case, because Alt with a letter does not tell "&save" from "&Search".
    return plain[at + 1].toUpper();
}

TEST(Shortcuts, EveryKeyParsesAndIsUsedOnce)
{
    std::set<std::string> targets;
    std::set<QString> keys;
    for (const ShortcutSpec &s : Shortcuts()) {
        const QKeySequence key = QKeySequence::fromString(QLatin1String(s.keys), QKeySequence::PortableText);
        // A sequence such as "Ctrl+K, Ctrl+S" would count two; each entry must be a single key
        // combination.
        EXPECT_EQ(key.count(), 1) << s.keys;
        // The round trip forces Qt's own spelling in the table: "ctrl+s" would parse but come back
        // as "Ctrl+S" and fail.
        EXPECT_EQ(key.toString(QKeySequence::PortableText), QLatin1String(s.keys)) << s.keys;
        EXPECT_EQ(ShortcutFor(QLatin1String(s.target)), key) << s.target;
        EXPECT_TRUE(targets.insert(s.target).second) << "two keys for " << s.target;
        EXPECT_TRUE(keys.insert(key.toString(QKeySequence::PortableText)).second) << "key twice: " << s.keys;
        EXPECT_STRNE(s.description, "") << s.target;
        // A key goes to a menu item or to a control the user can reach.
        EXPECT_TRUE(!MenuText(QLatin1String(s.target)).isEmpty() ||
                    !ControlTooltip(QLatin1String(s.target)).isEmpty())
            << s.target;
    }
    EXPECT_TRUE(ShortcutFor(QStringLiteral("noSuchAction")).isEmpty());
}

TEST(Shortcuts, EveryMenuHasOneMnemonicUniqueAmongItsNeighbours)
{
    std::map<std::string, std::set<QChar>> letters;
    std::set<std::string> names;
    // The menus an entry may name as its parent: the menu bar, the point menu and, added below,
    // what hangs directly on the menu bar. They are gathered in a pass of their own, so the order
    // of the table does not matter.
    std::set<std::string> menus{"menuStrip1", "pointMenu"};
    for (const MenuTextSpec &m : MenuTexts()) {
        if (std::string(m.parent) == "menuStrip1")
            menus.insert(m.name);
    }
    for (const MenuTextSpec &m : MenuTexts()) {
        EXPECT_TRUE(names.insert(m.name).second) << "twice: " << m.name;
        EXPECT_TRUE(menus.count(m.parent)) << m.name << " is in an unknown menu " << m.parent;
        const auto letter = Mnemonic(QLatin1String(m.text));
        // Must stop the test here, since the next check dereferences the letter.
        ASSERT_TRUE(letter) << m.text;
        // Letters are kept per parent, so the same letter may be used again in another menu.
        EXPECT_TRUE(letters[m.parent].insert(*letter).second)
            << m.text << ": its letter is taken in " << m.parent;
        EXPECT_EQ(MenuText(QLatin1String(m.name)), QLatin1String(m.text));
    }
    EXPECT_EQ(MenuText(QStringLiteral("fileToolStripMenuItem")), "&File");
    EXPECT_TRUE(MenuText(QStringLiteral("noSuchMenu")).isEmpty());
}

TEST(Shortcuts, EveryVisibleControlHasATooltipAndEveryTooltipAControl)
{
    const auto controls = TableControls();
    std::set<std::string> tipped;
    for (const ControlTipSpec &t : ControlTips()) {
        EXPECT_TRUE(tipped.insert(t.name).second) << "twice: " << t.name;
        const auto found = controls.find(t.name);
        // A tip must belong to a visible control of the tables or to one listed in kOtherControls;
        // a hidden control is in the map with false and fails.
        EXPECT_TRUE((found != controls.end() && found->second) || kOtherControls.count(t.name))
            << t.name << " is no visible control of the window";
        EXPECT_STRNE(t.tip, "") << t.name;
    }
    for (const auto &[name, visible] : controls) {
        if (visible) {
            EXPECT_TRUE(tipped.count(name)) << name << " has no tooltip";
        }
    }
    for (const std::string &name : kOtherControls)
        EXPECT_TRUE(tipped.count(name)) << name << " has no tooltip";
}

TEST(Shortcuts, TooltipsAndTheListShowTheKeys)
{
    const struct {
        const char *name;
        const char *suffix;
    } cases[] = {{"SingleSweep", " (F5)"}, {"ContinousSweep", " (F6)"}};
    for (const auto &c : cases)
        EXPECT_TRUE(ControlTooltip(QLatin1String(c.name)).endsWith(QLatin1String(c.suffix))) << c.name;
    // A control without a shortcut gets no key in brackets.
    EXPECT_FALSE(ControlTooltip(QStringLiteral("spanFreqBox")).contains(QLatin1Char('(')));
    EXPECT_TRUE(ControlTooltip(QStringLiteral("noSuchControl")).isEmpty());

    const QStringList lines = KeyboardShortcutsText().split(QLatin1Char('\n'));
    for (const ShortcutSpec &s : Shortcuts()) {
        // The table holds portable names while the list shows the platform's own, which differ on
        // macOS, so the expected line is built by the same conversion.
        const QString line = QKeySequence::fromString(QLatin1String(s.keys), QKeySequence::PortableText)
                                 .toString(QKeySequence::NativeText) +
                             QStringLiteral(": ") + QLatin1String(s.description);
        EXPECT_TRUE(lines.contains(line)) << s.keys;
    }
    // This line has no single key before its colon, so it does not come from the shortcut table
    // and is checked separately.
    EXPECT_TRUE(lines.contains(QStringLiteral("Ctrl+C in the marker table: copy the selected rows")));
}

} // namespace
} // namespace QV
