/*
 * Builds the menu afresh from the session whenever its amplitude settings change, so titles and
 * ticks come from the session and not from the menu's memory. A choice travels the other way: its
 * handler calls a session setter, and amplitudeChanged leads back to rebuild(). Limit lines are
 * changed as a whole list: a handler copies the present one, edits the copy and hands it back.
 * Test results take a shorter path, limitsTested to showVerdict(), which touches only the status
 * label.
 */
#include "ui/window/AmplitudeMenu.h"

#include "analysis/LimitPresets.h"
#include "session/Session.h"
#include "ui/dialogs/LimitLineBox.h"

#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>

namespace QV {
namespace {

struct FailActionEntry {
    LimitFailAction action;
    const char *text;
};

constexpr FailActionEntry kFailActions[] = {
    {LimitFailAction::Nothing, "Nothing"},
    {LimitFailAction::Sound, "Sound"},
    {LimitFailAction::StopRun, "Stop the Run"},
    {LimitFailAction::KeepEvidence, "Keep Evidence"},
};

} // namespace

AmplitudeMenu::AmplitudeMenu(Session &session, QWidget *parent)
    : QMenu(QStringLiteral("&Amplitude"), parent), session_(session)
{
    setObjectName(QStringLiteral("amplitudeMenu"));
    limitDialog_ = [](LimitLineBox &box) { return box.exec() == QDialog::Accepted; };
    // A child of the window and not of the menu, so the clear() in rebuild() leaves it alone.
    status_ = new QLabel(parent);
    status_->setObjectName(QStringLiteral("limitStatusLabel"));
    status_->hide();
    connect(&session_, &Session::amplitudeChanged, this, &AmplitudeMenu::rebuild);
    connect(&session_, &Session::limitsTested, this, &AmplitudeMenu::showVerdict);
    connect(&session_, &Session::limitAlarm, this, [] { QApplication::beep(); });
    rebuild();
}

// The dialog gets the session's lines and unit when it is made; its own lines reach the session
// only if limitDialog_ returns true, so a cancelled edit changes nothing.
void AmplitudeMenu::editLimits()
{
    LimitLineBox box(session_.limits().lines(), session_.chain().unit(), parentWidget());
    if (limitDialog_(box))
        session_.setLimitLines(box.lines());
}

void AmplitudeMenu::rebuild()
{
    clear();
    QMenu *units = addMenu(QStringLiteral("Unit"));
    // An action group is exclusive by default, so one unit at a time carries the tick.
    auto *unitGroup = new QActionGroup(units);
    for (const LevelUnitInfo &info : kLevelUnits) {
        QAction *a = units->addAction(QString::fromLatin1(info.label));
        a->setCheckable(true);
        a->setChecked(session_.chain().unit() == info.unit);
        unitGroup->addAction(a);
        const LevelUnit unit = info.unit;
        connect(a, &QAction::triggered, this, [this, unit] { session_.setLevelUnit(unit); });
    }
    // The title rounds to one decimal while setOffset() accepts two: an offset of 12.34 reads
    // "12.3 dB" here.
    addAction(QStringLiteral("Reference Offset (%1 dB)...").arg(session_.chain().offsetDb(), 0, 'f', 1), this,
              &AmplitudeMenu::setOffset);
    addSeparator();
    addAction(QStringLiteral("Load Correction Table..."), this, &AmplitudeMenu::loadTable);
    for (const CorrectionTable &t : session_.chain().tables()) {
        // The handler runs long after this loop, so it holds a copy of the name and not a
        // reference into the session's tables.
        const QString name = t.name();
        addAction(QStringLiteral("Remove %1").arg(name), this,
                  [this, name] { session_.removeCorrectionTable(name); });
    }
    addSeparator();
    QMenu *presets = addMenu(QStringLiteral("Add Limit Preset (pre-compliance only)"));
    for (const LimitLine &preset : LimitPresets()) {
        presets->addAction(preset.name, this, [this, preset] {
            // The list is fetched at the click, not when the menu was built, so the preset joins
            // the lines then in force.
            std::vector<LimitLine> lines = session_.limits().lines();
            lines.push_back(preset);
            session_.setLimitLines(std::move(lines));
        });
    }
    addAction(QStringLiteral("Limit Lines..."), this, &AmplitudeMenu::editLimits);
    addAction(QStringLiteral("Load Limit Line..."), this, &AmplitudeMenu::loadLimit);
    const std::vector<LimitLine> &lines = session_.limits().lines();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        QAction *a = addAction(QStringLiteral("%1 %2").arg(k + 1).arg(lines[k].name));
        a->setCheckable(true);
        // Ticked before toggled is connected; the other way round, building the menu would itself
        // call setLimitLines() for each enabled line.
        a->setChecked(lines[k].enabled);
        connect(a, &QAction::toggled, this, [this, k](bool on) {
            std::vector<LimitLine> next = session_.limits().lines();
            // k is the position at the time the menu was built, so it is checked against the list
            // as it is now, which may be shorter.
            if (k < next.size()) {
                next[k].enabled = on;
                session_.setLimitLines(std::move(next));
            }
        });
    }
    if (!lines.empty())
        addAction(QStringLiteral("Remove All Limit Lines"), this, [this] { session_.setLimitLines({}); });
    QMenu *onFail = addMenu(QStringLiteral("On Failure"));
    auto *failGroup = new QActionGroup(onFail);
    for (const FailActionEntry &e : kFailActions) {
        QAction *a = onFail->addAction(QString::fromLatin1(e.text));
        a->setCheckable(true);
        a->setChecked(session_.limitFailAction() == e.action);
        failGroup->addAction(a);
        const LimitFailAction action = e.action;
        // triggered comes from a user's choice and not from setChecked(), so the tick set above
        // doesn't reach the session.
        connect(a, &QAction::triggered, this, [this, action] { session_.setLimitFailAction(action); });
    }
    showVerdict();
}

// Lines and results are paired by position, and the loop stops at the shorter list: with three
// lines and two results, the third line adds no text. Disabled lines are passed over but keep
// their place in the pairing. With neither a verdict nor counts the label is hidden.
void AmplitudeMenu::showVerdict()
{
    const std::vector<LimitLine> &lines = session_.limits().lines();
    const std::vector<LimitResult> &results = session_.limits().results();
    QStringList parts;
    for (std::size_t k = 0; k < lines.size() && k < results.size(); ++k) {
        if (lines[k].enabled)
            parts << results[k].text(lines[k]);
    }
    const QString counts = session_.limitCountText();
    if (!counts.isEmpty())
        parts << counts;
    status_->setText(parts.join(QStringLiteral("  ")));
    status_->setVisible(!parts.isEmpty());
}

void AmplitudeMenu::setOffset()
{
    bool ok = false;
    // Cancelling also returns a number, so only ok tells whether it was entered.
    const double dB = QInputDialog::getDouble(parentWidget(), QStringLiteral("Reference Offset"),
                                              QStringLiteral("External gain (+) or loss (-) in dB:"),
                                              session_.chain().offsetDb(), -200, 200, 2, &ok);
    if (ok)
        session_.setReferenceOffset(dB);
}

void AmplitudeMenu::loadTable()
{
    const QString path = QFileDialog::getOpenFileName(parentWidget(), QStringLiteral("Load Correction Table"),
                                                      session_.correctionsFolder(),
                                                      QStringLiteral("MHz,dB tables (*.csv);;All files (*)"));
    if (!path.isEmpty())
        session_.loadCorrectionTable(path);
}

void AmplitudeMenu::loadLimit()
{
    const QString path =
        QFileDialog::getOpenFileName(parentWidget(), QStringLiteral("Load Limit Line"), {},
                                     QStringLiteral("MHz,level tables (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    QString why;
    // The file is read in the unit now in force. On failure the reason in why is shown through the
    // session, and the limit lines stay as they are.
    const std::optional<LimitLine> line = LimitLineBox::readFile(path, session_.chain().unit(), &why);
    if (!line) {
        session_.showMessage({QStringLiteral("Error"), why, MessageIcon::Error});
        return;
    }
    std::vector<LimitLine> lines = session_.limits().lines();
    lines.push_back(*line);
    session_.setLimitLines(std::move(lines));
}

} // namespace QV
