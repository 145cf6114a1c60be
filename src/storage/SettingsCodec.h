#pragma once

#include "storage/SettingsRecord.h"
#include "storage/StorageResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

namespace QV {

inline constexpr char settingsHeader[] = "QV Configuration File Version 0.2";

// Settings files are a few hundred bytes; anything larger is not one and is refused unread.
inline constexpr qint64 maxSettingsFileSize = 4 * 1024 * 1024;

inline constexpr char versionMismatchText[] =
    "Configuration File Version no longer compatible\n\rExpecting version 0.2";
inline constexpr char versionMismatchCaption[] = "Version Mismatch";
inline constexpr char settingsReadErrorText[] =
    "The default configuration file does not exist or is incompatible. A new file will be written";
// The same for a program that never writes the file back (headless).
inline constexpr char settingsReadErrorTextKept[] = "The default configuration file does not exist or is "
                                                    "incompatible. A headless run does not write a new one";
inline constexpr char settingsReadErrorCaption[] = "Error in reading configuration";
inline constexpr char settingsWriteErrorCaption[] = "Configuration File Write Error";

// The text of mPointsBox read as a whole number (blanks around it allowed) is a point count the
// analyzer sweeps.
bool ValidPointCount(const QString &pointsText);

enum class SettingsReadStatus {
    Ok,
    CannotOpen,      // missing or unreadable file
    VersionMismatch, // the header names another version; nothing was applied
    Malformed,       // cut off, a bad length prefix, or a value refused here or by the window
};

struct SettingsReadResult {
    SettingsReadStatus status = SettingsReadStatus::Ok;
    int failedField = 0;       // position of the field that could not be read or was refused; 0 when ok
    bool portNameRead = false; // field 2 was read: the caller probes record.portName
    QString description;       // what went wrong, for a log

    bool ok() const { return status == SettingsReadStatus::Ok; }
};

// Called right after each of fields 2 to 46 has been read into the record, so the window applies it
// before the next one is read. Returning false means the control refused the value: reading stops
// there as malformed and later fields are neither read nor applied.
using SettingsFieldApplied = std::function<bool(SettingsField field, const SettingsRecord &record)>;

// All 46 fields, header first. Fields 3 and 4 are always false and field 46 always 1, whatever the
// record holds.
QByteArray EncodeSettings(const SettingsRecord &record);

// Reads fields into `record` one at a time; fields after a failure keep the record's previous values.
// Any points text is read as it is (a sweep start refuses one that is no count). Bytes after field 46
// are ignored.
SettingsReadResult DecodeSettings(QByteArrayView bytes, SettingsRecord &record,
                                  const SettingsFieldApplied &applied = {});

// Replaces the file with the record as ReplaceFile does: a failed write leaves the old file as it was.
StorageResult WriteConfiguration(const QString &path, const SettingsRecord &record);

// Reads a whole settings file (a missing file is a read failure) and decodes it as DecodeSettings does.
SettingsReadResult ReadConfiguration(const QString &path, SettingsRecord &record,
                                     const SettingsFieldApplied &applied = {});

// The messages the window shows after a read, in order: none after success, "Version Mismatch" and
// then the read error after a wrong header, the read error alone otherwise. The read error promises
// a new file only where one is written back.
QList<UserMessage> SettingsReadMessages(const SettingsReadResult &result, bool writtenBack = true);

UserMessage SettingsWriteErrorMessage(const QString &description);

} // namespace QV
