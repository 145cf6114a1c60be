#pragma once

#include "core/UserMessage.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>

namespace QV {

// The one way the window shows a message box. Boxes come one at a time: a message that arrives
// while a box is open waits in line and is shown after it closes. Tests replace the display with
// a recorder through setSink.
class MessagePresenter : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(const UserMessage &)>;

    explicit MessagePresenter(QWidget *owner);

    void show(const UserMessage &message);
    // Replaces the modal box (for tests and headless runs); an empty sink restores it.
    void setSink(Sink sink) { sink_ = std::move(sink); }
    bool isShowing() const { return showing_; }

private:
    void showModal(const UserMessage &message);

    QPointer<QWidget> owner_;
    Sink sink_;
    std::deque<UserMessage> pending_;
    bool showing_ = false;
};

} // namespace QV
