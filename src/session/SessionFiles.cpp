// Settings, trace and picture files, the Storage menu and the capture, each through the part that owns it.
#include "session/Session.h"
#include "session/SettingsBinding.h"

#include "analysis/Markers.h"
#include "analysis/StoredTrace.h"
#include "core/NumberFormat.h"
#include "device/AnalyzerLink.h"
#include "device/PortIdentity.h"
#include "storage/SettingsCodec.h"

#include <cmath>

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
    for (const UserMessage &m : SettingsReadMessages(result, settingsWrittenBack_))
        showMessage(m);
    // A message box may have been open when the program was told to end (a signal runs Exit).
    if (shutDown_)
        return;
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
    // No peak search runs: the markers stay on their points, and their labels tell what those
    // points hold now.
    relabelMarkers();
    // The file's frequencies are on the axis until the next sweep sets the range from the boxes.
    const auto &points = trace_.Measurement.points;
    if (!points.empty() && std::isfinite(points.front().x) && std::isfinite(points.back().x) &&
        points.front().x < points.back().x && !view_.xLogarithmic) {
        view_.xMinimum = points.front().x;
        view_.xMaximum = points.back().x;
        emit viewChanged();
    }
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

void Session::storageMenuChanged(StorageUnits before)
{
    // Holds taken before are in other units (levels against differences): they start over.
    const bool unitsChanged = before != storageUnits();
    if (unitsChanged)
        markers_.clearHolds();
    emit viewChanged();
    emit stateChanged();
    emit traceChanged();
    if (unitsChanged)
        emit markersChanged();
}

void Session::store()
{
    storage_.store();
    emit traceChanged();
}

void Session::toggleSubtract()
{
    const StorageUnits before = storageUnits();
    storage_.toggleSubtract();
    storageMenuChanged(before);
}

void Session::toggleShowStored()
{
    const StorageUnits before = storageUnits();
    storage_.toggleShowStored();
    storageMenuChanged(before);
}

void Session::normalize(const QString &levelText)
{
    std::optional<UserMessage> refusal;
    const StorageUnits before = storageUnits();
    if (storage_.normalize(levelText, refusal))
        storageMenuChanged(before);
    else if (refusal)
        showMessage(*refusal);
}

void Session::normalizeOff()
{
    const StorageUnits before = storageUnits();
    storage_.normalizeOff();
    storageMenuChanged(before);
}

} // namespace QV
