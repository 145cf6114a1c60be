#pragma once

#include <QMenu>

class QActionGroup;
class QLabel;

namespace QV {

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

private:
    void rebuild();
    void showVerdict();
    void setOffset();
    void loadTable();
    void loadLimit();

    Session &session_;
    QLabel *status_ = nullptr;
};

} // namespace QV
