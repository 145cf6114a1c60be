/*
 * Carries results from the serial thread to the window as closures on one shared outbox, so log
 * lines and message boxes emit their signals in posting order. The intent of the running job
 * decides which box texts are dropped as repeats. The analyzer's info text is instead stored under
 * the mutex.
 */
#include "device/LinkReporter.h"

#include "core/ThreadOutbox.h"
#include "device/DeviceLink.h"
#include "device/LinkShared.h"

#include <mutex>

namespace QV {

LinkReporter::LinkReporter(LinkShared &shared, DeviceLink *link) : shared_(shared), link_(link) {}

void LinkReporter::toWindow(std::function<void()> fn)
{
    shared_.outbox->post(std::move(fn));
}

void LinkReporter::toWindowQuietly(std::function<void()> fn)
{
    shared_.outbox->postQuietly(std::move(fn));
}

void LinkReporter::flushQuiet()
{
    shared_.outbox->wakeForQuiet();
}

bool LinkReporter::quietWaiting() const
{
    return shared_.outbox->quietWaiting();
}

bool LinkReporter::logging() const
{
    return shared_.logging.load();
}

void LinkReporter::log(QStringList lines)
{
    if (lines.isEmpty())
        return;
    toWindow([link = link_, lines = LogLines(lines)] { emit link->logLines(lines); });
}

void LinkReporter::setIntent(std::uint64_t intent)
{
    // The set must survive a repeated call: two failed sends under intent 3 give one box, and
    // intent 4 may show that text again.
    if (intent == intent_)
        return;
    intent_ = intent;
    shown_.clear();
}

void LinkReporter::message(const UserMessage &message)
{
    if (intent_ != 0) {
        if (shown_.contains(message.text))
            return;
        shown_.insert(message.text);
    }
    toWindow([link = link_, message] { emit link->message(message); });
}

void LinkReporter::identified(const QString &info)
{
    std::lock_guard lock(shared_.mutex);
    shared_.analyzerInfo = info;
}

void LinkReporter::sendFailed()
{
    message({QStringLiteral("Error"), QStringLiteral("Error sending command to Rodedu"), MessageIcon::None});
}

} // namespace QV
