/*
 * Shows user messages one after another: show() queues each one, and the outermost call empties
 * the queue through the sink or a modal box.
 */
#include "ui/window/MessagePresenter.h"

#include <QMessageBox>

namespace QV {

MessagePresenter::MessagePresenter(QWidget *owner) : QObject(owner), owner_(owner) {}

void MessagePresenter::show(const UserMessage &message)
{
    pending_.push_back(message);
    // A box already open drains the queue when it closes.
    if (showing_)
        return;
    showing_ = true;
    while (!pending_.empty()) {
        const UserMessage next = pending_.front();
        // Taken off before display, because exec() runs an event loop in which show() can be
        // called again and append to the queue.
        pending_.pop_front();
        if (sink_)
            sink_(next);
        else
            showModal(next);
    }
    showing_ = false;
}

void MessagePresenter::showModal(const UserMessage &message)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if (message.icon == MessageIcon::Error)
        icon = QMessageBox::Critical;
    else if (message.icon == MessageIcon::Information)
        icon = QMessageBox::Information;
    QMessageBox box(icon, message.caption, message.text, QMessageBox::Ok, owner_);
    box.exec();
}

} // namespace QV
