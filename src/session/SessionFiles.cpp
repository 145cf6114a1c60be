// Settings, trace and picture files, the Storage menu and the capture, all over the state record.
#include "session/Session.h"
#include "session/SettingsBinding.h"

#include "analysis/StoredTrace.h"
#include "core/NumberFormat.h"
#include "device/AnalyzerLink.h"
#include "device/PortIdentity.h"
#include "storage/PictureFile.h"
#include "storage/SettingsCodec.h"
#include "storage/TraceCsv.h"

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
    const StorageResult result = WriteData(fileName, trace_, stored);
    if (!result.ok)
        showMessage(DataWriteErrorMessage(result.description));
    return result.ok;
}

bool Session::loadTrace(const QString &fileName, bool stored)
{
    const StorageResult result = ReadData(fileName, trace_, stored);
    if (!result.ok)
        showMessage(DataReadErrorMessage(result.description));
    if (stored)
        trace_.touchStorage();
    emit traceChanged();
    return result.ok;
}

bool Session::saveCapture(const QString &fileName, int typeIndex)
{
    if (!captureTaken_ || captured_.isNull()) {
        showMessage({QStringLiteral("Error"), QStringLiteral("Capture a screen before saving it"),
                     MessageIcon::Error});
        return false;
    }
    const QString error = SaveScreenImage(captured_, fileName, typeIndex);
    if (!error.isEmpty())
        showMessage({QStringLiteral("Error"), error, MessageIcon::Error});
    return error.isEmpty();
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

namespace {

StorageMenuState MenuState(const SessionState &s)
{
    StorageMenuState state;
    state.subtract = s.subtractToolStripMenuItem;
    state.showStored = s.recallToolStripMenuItem;
    state.normalized = s.normalizeToolStripMenuItem;
    return state;
}

} // namespace

void Session::applyStorageMenu(const StorageMenuState &m, std::optional<LevelAxis> axis)
{
    state_.subtractToolStripMenuItem = m.subtract;
    state_.recallToolStripMenuItem = m.showStored;
    state_.normalizeToolStripMenuItem = m.normalized;
    state_.subtract = m.subtract ? 1 : 0;
    if (axis) {
        view_.yMaximum = axis->maximum;
        view_.yMinimum = axis->minimum;
    }
    trace_.touchStorage();
    emit viewChanged();
    emit stateChanged();
    emit traceChanged();
}

void Session::store()
{
    Store(trace_);
    trace_.touchStorage();
    emit traceChanged();
}

void Session::toggleSubtract()
{
    StorageMenuState m = MenuState(state_);
    ToggleSubtract(m);
    std::optional<LevelAxis> axis;
    // Normalize keeps an axis of its own; plain subtraction shows the difference around 0 dB.
    if (!m.normalized)
        axis = m.subtract
                   ? SymmetricLevelRange(std::span<const TracePoint>(trace_.Measurement.points))
                   : LevelAxis{static_cast<double>(state_.maxLevel), static_cast<double>(state_.minLevel)};
    applyStorageMenu(m, axis);
}

void Session::toggleShowStored()
{
    StorageMenuState m = MenuState(state_);
    ToggleShowStored(trace_, m);
    applyStorageMenu(m, std::nullopt);
}

void Session::normalize(const QString &levelText)
{
    const NormalizeRequest request = ReadNormalizeLevel(levelText, QLocale());
    if (request.message) {
        showMessage({request.message->caption, request.message->text, MessageIcon::None});
        return;
    }
    if (!request.level)
        return;
    StorageMenuState m = MenuState(state_);
    const LevelAxis axis = NormalizeOn(trace_, m, *request.level, state_.maxLevel, state_.minLevel);
    applyStorageMenu(m, axis);
}

void Session::normalizeOff()
{
    StorageMenuState m = MenuState(state_);
    const LevelAxis axis = NormalizeOff(m, state_.maxLevel, state_.minLevel);
    applyStorageMenu(m, axis);
}

} // namespace QV
