// Settings, trace and picture files, the Storage menu and the capture, each through the part that owns it.
#include "session/Session.h"
#include "session/SettingsBinding.h"

#include "core/NumberFormat.h"
#include "device/DeviceLink.h"
#include "device/PortIdentity.h"
#include "storage/SettingsCodec.h"

namespace QV {

bool Session::WriteConfiguration(const QString &fileName, const std::optional<QString> &portNameOverride)
{
    SettingsRecord r = RecordFromState(*this);
    // The port's stable name (its /dev/serial/by-id link where there is one), so the analyzer is found
    // again under another ttyACM number.
    r.portName = portNameOverride ? *portNameOverride : portOpen() ? StablePortPath(portName()) : QString();
    const StorageResult result = QV::WriteConfiguration(fileName, r);
    if (!result.ok)
        showMessage(SettingsWriteErrorMessage(result.description));
    return result.ok;
}

void Session::ReadConfiguration(const QString &fileName)
{
    device_->beginIntent();
    SettingsRecord record = RecordFromState(*this);
    // Each field reaches the state as soon as it is read, so the change handling runs in file order.
    const SettingsReadResult result =
        QV::ReadConfiguration(fileName, record, [this](SettingsField field, const SettingsRecord &r) {
            return ApplyField(*this, field, r);
        });
    for (const UserMessage &m : SettingsReadMessages(result))
        showMessage(m);
    // The reading scale is fixed whatever the file holds.
    state_.perdB = 32.0;
    state_.zerodB = -128.0;
    sweep_.markFreshStart();
    emit stateChanged();
    if (result.portNameRead)
        probeStoredPort(record.portName);
}

bool Session::saveTrace(const QString &fileName, bool stored)
{
    const std::optional<UserMessage> failure = storage_.saveTrace(fileName, stored);
    if (failure)
        showMessage(*failure);
    return !failure;
}

bool Session::loadTrace(const QString &fileName, bool stored)
{
    const std::optional<UserMessage> failure = storage_.loadTrace(fileName, stored);
    if (failure)
        showMessage(*failure);
    if (stored)
        trace_.touchStorage();
    emit traceChanged();
    return !failure;
}

bool Session::saveCapture(const QString &fileName, int typeIndex)
{
    const std::optional<UserMessage> failure = capture_.save(fileName, typeIndex);
    if (failure)
        showMessage(*failure);
    return !failure;
}

bool Session::refuseWhileSweeping()
{
    // Probes would collide with a scan on the line, so a sweep that is really going on refuses them.
    if (!sweeping())
        return false;
    showMessage({QStringLiteral("Error"), QStringLiteral("Stop sweeping before changing the serial port"),
                 MessageIcon::Error});
    return true;
}

void Session::capture()
{
    device_->beginIntent();
    device_->capture();
}

void Session::startLogging()
{
    state_.logging = 1;
    device_->setLogging(true);
    device_->Send(QStringLiteral("info"));
}

void Session::storageMenuChanged()
{
    emit viewChanged();
    emit stateChanged();
    emit traceChanged();
}

void Session::store()
{
    storage_.store();
    emit traceChanged();
}

void Session::toggleSubtract()
{
    storage_.toggleSubtract();
    storageMenuChanged();
}

void Session::toggleShowStored()
{
    storage_.toggleShowStored();
    storageMenuChanged();
}

void Session::normalize(const QString &levelText)
{
    std::optional<UserMessage> refusal;
    if (storage_.normalize(levelText, refusal))
        storageMenuChanged();
    else if (refusal)
        showMessage(*refusal);
}

void Session::normalizeOff()
{
    storage_.normalizeOff();
    storageMenuChanged();
}

} // namespace QV
