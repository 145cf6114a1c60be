#pragma once

#include <QMenu>

#include <functional>

class QActionGroup;
class QLabel;

namespace QV {

class LimitLineBox;
class Session;

// The "Amplitude" menu: the unit, the reference offset, correction tables, limit lines (presets and
// a user's CSV) and what a failing sweep does; and the status strip's verdict and counts. Every
// entry is a session intent; the menu only shows the session's answer.
class AmplitudeMenu : public QMenu {
    Q_OBJECT
public:
    AmplitudeMenu(Session &session, QWidget *parent);

    // "FAIL -3.2 dB at 88.10 MHz  Sweeps 12, failed 3" for the status strip; hidden while no line is on.
    QLabel *statusLabel() const { return status_; }

    // How "Limit Lines..." runs its dialog; true: accepted, its lines are taken. Tests replace it
    // so no modal dialog can block them.
    using LimitDialog = std::function<bool(LimitLineBox &box)>;
    void setLimitDialog(LimitDialog dialog) { limitDialog_ = std::move(dialog); }
    // "Limit Lines...": the table dialog over the session's lines.
    void editLimits();

private:
    void rebuild();
    void showVerdict();
    void setOffset();
    void loadTable();
    void loadLimit();

    Session &session_;
    QLabel *status_ = nullptr;
    LimitDialog limitDialog_;
};

} // namespace QV
