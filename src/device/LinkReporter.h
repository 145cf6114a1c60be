#pragma once

#include "core/UserMessage.h"

#include <QSet>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace QV {

class DeviceLink;
struct LinkShared;

// How jobs on the serial thread reach the window: closures in order, log lines, and message boxes
// of which each text is shown at most once per user action.
class LinkReporter {
public:
    LinkReporter(LinkShared &shared, DeviceLink *link);

    DeviceLink *link() const { return link_; }
    // Runs fn on the window thread, after everything posted before it.
    void toWindow(std::function<void()> fn);
    // The same without waking the window: fn runs with the next toWindow(), or at flushQuiet().
    void toWindowQuietly(std::function<void()> fn);
    void flushQuiet();
    bool quietWaiting() const;
    bool logging() const;
    void log(QStringList lines);

    // The user action the running job belongs to; 0 is none, and its messages are never merged.
    void setIntent(std::uint64_t intent);
    // Shows the message unless the same text was already shown for the current action.
    void message(const UserMessage &message);
    // "Error sending command to Rodedu"
    void sendFailed();
    // The analyzer answered "info" with this text.
    void identified(const QString &info);

private:
    LinkShared &shared_;
    DeviceLink *link_;
    std::uint64_t intent_ = 0;
    QSet<QString> shown_; // texts shown for intent_
};

} // namespace QV
