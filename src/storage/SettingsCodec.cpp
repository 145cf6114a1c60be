/*
 * Converts a SettingsRecord to and from the bytes of a settings file, driven both ways by one
 * table that pairs each field with a record member. Encoding writes the header and then walks the
 * table; decoding checks the header, walks the same table and offers each stored value to the
 * caller's callback before reading the next. The stream carries no field tags, so the table's
 * order and the members' types are the format. Thin functions around this add file access and turn
 * results into user messages.
 */
#include "storage/SettingsCodec.h"

#include "core/InstrumentLimits.h"
#include "core/NumberFormat.h"
#include "storage/BinaryFields.h"
#include "storage/FileReplace.h"

#include <QFile>

#include <array>
#include <utility>
#include <variant>

namespace QV {

namespace {

using Member = std::variant<QString SettingsRecord::*, bool SettingsRecord::*, std::int32_t SettingsRecord::*,
                            std::int64_t SettingsRecord::*, double SettingsRecord::*>;

using F = SettingsField;
using R = SettingsRecord;

// A value the window could not use is refused here, before the window sees it.
using Accept = bool (*)(const SettingsRecord &);

// One row of the table. The member's type selects the encoding, so changing a type in
// SettingsRecord changes the file format. A fixed row is still read like the others, which keeps
// the reader in step for the next field.
struct FieldSpec {
    SettingsField field;
    Member member;
    bool fixed = false;      // written from the default record whatever the caller's record holds
    Accept accept = nullptr; // none: every value is taken
};

// Fields 2 to 46 in file order; the header (field 1) is handled on its own.
constexpr std::array<FieldSpec, settingsFieldCount - 1> fieldTable{{
    {F::PortName, &R::portName},
    {F::Reserved3, &R::reserved3, true},
    {F::Reserved4, &R::reserved4, true},
    {F::CenterHz, &R::centerHz},
    {F::SpanHz, &R::spanHz},
    // Any points text is read into the box; a sweep start refuses one that is no count.
    {F::MPointsText, &R::mPointsText},
    {F::AverageText, &R::averageText},
    {F::FirstIF, &R::firstIF},
    {F::SecondIF, &R::secondIF},
    {F::ThirdIF, &R::thirdIF},
    {F::FirstLO, &R::firstLO},
    {F::SecondLO, &R::secondLO},
    {F::ThirdLO, &R::thirdLO},
    {F::Speed, &R::speed},
    {F::MaxLevel, &R::maxLevel},
    {F::MinLevel, &R::minLevel},
    {F::PerdB, &R::perdB},
    {F::ZerodB, &R::zerodB},
    {F::TrackingHz, &R::trackingHz},
    {F::SigGen1Hz, &R::sigGen1Hz},
    {F::SigGen2Hz, &R::sigGen2Hz},
    {F::TrackingLO, &R::trackingLO},
    {F::SigGen1LO, &R::sigGen1LO},
    {F::SigGen2LO, &R::sigGen2LO},
    {F::AttenuatorText, &R::attenuatorText},
    {F::RCounter, &R::rCounter},
    {F::LevelIndex, &R::levelIndex},
    {F::SpurNoiseIndex, &R::spurNoiseIndex},
    {F::CpIndex, &R::cpIndex},
    {F::LOCorrection0, &R::loCorrection0},
    {F::LOCorrection1, &R::loCorrection1},
    {F::LOCorrection2, &R::loCorrection2},
    {F::LOCorrection345, &R::loCorrection345},
    {F::RbwText, &R::rbwText},
    {F::FirstLOCheck, &R::firstLOCheck},
    {F::SecondLOCheck, &R::secondLOCheck},
    {F::ThirdLOCheck, &R::thirdLOCheck},
    {F::DirectCheck, &R::directCheck},
    {F::FirstTimesText, &R::firstTimesText},
    {F::SecondTimesText, &R::secondTimesText},
    {F::ThirdTimesText, &R::thirdTimesText},
    {F::RX, &R::RX},
    {F::PeakWidthText, &R::peakWidthText},
    {F::PeakDeltaText, &R::peakDeltaText},
    {F::Trailer, &R::trailer, true},
}};

// Row i must hold field i + 2: row 0 is PortName (2) and row 44 is Trailer (46). A forgotten row
// is caught too, because the array then ends in a zero-initialized entry whose field is 0.
constexpr bool TableIsInFileOrder()
{
    for (std::size_t i = 0; i < fieldTable.size(); ++i) {
        if (static_cast<int>(fieldTable[i].field) != static_cast<int>(i) + 2)
            return false;
    }
    return true;
}
static_assert(TableIsInFileOrder(), "the field table must list fields 2 to 46 in file order");

// The visitor is compiled once per member type, and T picks the matching write call. The last
// branch takes whatever is left, so a type added to Member needs its own branch here and in
// ReadField, or it would be handled as a double.
void WriteField(BinaryWriter &writer, const SettingsRecord &record, Member member)
{
    std::visit(
        [&](auto pointer) {
            const auto &value = record.*pointer;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QString>)
                writer.writeString(value);
            else if constexpr (std::is_same_v<T, bool>)
                writer.writeBool(value);
            else if constexpr (std::is_same_v<T, std::int32_t>)
                writer.writeInt32(value);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                writer.writeInt64(value);
            else
                writer.writeDouble(value);
        },
        member);
}

enum class FieldRead { Ok, Malformed, Refused };

// A refused value is not kept: the record holds the field's previous value again.
FieldRead ReadField(BinaryReader &reader, SettingsRecord &record, const FieldSpec &spec)
{
    return std::visit(
        [&](auto pointer) {
            auto &target = record.*pointer;
            using T = std::decay_t<decltype(target)>;
            // The value is read into a local first, so malformed bytes leave the record's member
            // as it was.
            std::optional<T> value;
            if constexpr (std::is_same_v<T, QString>)
                value = reader.readString();
            else if constexpr (std::is_same_v<T, bool>)
                value = reader.readBool();
            else if constexpr (std::is_same_v<T, std::int32_t>)
                value = reader.readInt32();
            else if constexpr (std::is_same_v<T, std::int64_t>)
                value = reader.readInt64();
            else
                value = reader.readDouble();
            if (!value)
                return FieldRead::Malformed;
            // An accept function receives the whole record, so the new value has to be in place
            // before the call; the old one is kept for putting back.
            T previous = std::exchange(target, std::move(*value));
            if (spec.accept && !spec.accept(record)) {
                target = std::move(previous);
                return FieldRead::Refused;
            }
            return FieldRead::Ok;
        },
        spec.member);
}

// Builds the result for failures before the first table field is read, so portNameRead stays
// false.
SettingsReadResult Failure(SettingsReadStatus status, int field, QString description)
{
    SettingsReadResult result;
    result.status = status;
    result.failedField = field;
    result.description = std::move(description);
    return result;
}

} // namespace

// Text that does not parse as a whole number gives false without the range being asked.
bool ValidPointCount(const QString &pointsText)
{
    const auto points = ParseWholeNumber(pointsText);
    return points && PointCountAllowed(*points);
}

QByteArray EncodeSettings(const SettingsRecord &record)
{
    // Source of the fixed fields: a record whose trailer was read as 7 still writes 1.
    static const SettingsRecord defaults;
    BinaryWriter writer;
    // The header is 33 ASCII characters behind a one-byte length, so field 2 starts at byte offset
    // 34.
    writer.writeString(QString::fromLatin1(settingsHeader));
    for (const FieldSpec &spec : fieldTable)
        WriteField(writer, spec.fixed ? defaults : record, spec.member);
    return writer.bytes();
}

SettingsReadResult DecodeSettings(QByteArrayView bytes, SettingsRecord &record,
                                  const SettingsFieldApplied &applied)
{
    BinaryReader reader(bytes);
    const auto header = reader.readString();
    if (!header)
        return Failure(SettingsReadStatus::Malformed, 1, QStringLiteral("The header cannot be read"));
    // A wrong header returns before the record is touched. The quoted text is cut to 80 characters
    // because a foreign file's first string can be far longer.
    if (*header != QLatin1StringView(settingsHeader))
        return Failure(SettingsReadStatus::VersionMismatch, 1,
                       QStringLiteral("The file is \"%1\"").arg(header->left(80)));

    // Failures in the loop are recorded in this result instead of a fresh one, so portNameRead
    // survives: a file cut off in field 5 still reports that its port name was read.
    SettingsReadResult result;
    for (const FieldSpec &spec : fieldTable) {
        const int position = static_cast<int>(spec.field);
        const FieldRead read = ReadField(reader, record, spec);
        if (read != FieldRead::Ok) {
            result.status = SettingsReadStatus::Malformed;
            result.failedField = position;
            result.description = read == FieldRead::Refused
                                     ? QStringLiteral("The value of field %1 is out of range").arg(position)
                                     : QStringLiteral("Field %1 is cut off or malformed at byte %2")
                                           .arg(position)
                                           .arg(reader.position());
            return result;
        }
        // Set before the callback runs, so it is true even when the callback refuses the port
        // name.
        if (spec.field == SettingsField::PortName)
            result.portNameRead = true;
        // An empty callback counts as consent. After a refusal here the record keeps the refused
        // value, unlike a refusal inside ReadField, which restores the old one.
        if (applied && !applied(spec.field, record)) {
            result.status = SettingsReadStatus::Malformed;
            result.failedField = position;
            result.description = QStringLiteral("The value of field %1 was refused").arg(position);
            return result;
        }
    }
    return result;
}

StorageResult WriteConfiguration(const QString &path, const SettingsRecord &record)
{
    // The record is encoded completely before ReplaceFile opens anything.
    return ReplaceFile(path, EncodeSettings(record));
}

SettingsReadResult ReadConfiguration(const QString &path, SettingsRecord &record,
                                     const SettingsFieldApplied &applied)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure(SettingsReadStatus::CannotOpen, 1, file.errorString());
    // A sequential device has no fixed size to ask for, so it skips this test and relies on the
    // capped read below.
    if (!file.isSequential() && file.size() > maxSettingsFileSize)
        return Failure(SettingsReadStatus::Malformed, 1, QStringLiteral("The file is too large"));
    // One byte past the cap, so that a device that reports no size is caught as well.
    const QByteArray bytes = file.read(maxSettingsFileSize + 1);
    // The cap is 4194304 bytes and the read asks for 4194305: a file of exactly the cap passes,
    // and one more byte shows that it is too large.
    if (bytes.size() > maxSettingsFileSize)
        return Failure(SettingsReadStatus::Malformed, 1, QStringLiteral("The file is too large"));
    // A read error can return fewer bytes just as the end of the file does; without this test it
    // would be reported as a cut-off field instead of an unreadable file.
    if (file.error() != QFileDevice::NoError)
        return Failure(SettingsReadStatus::CannotOpen, 1, file.errorString());
    return DecodeSettings(bytes, record, applied);
}

QList<UserMessage> SettingsReadMessages(const SettingsReadResult &result, bool writtenBack)
{
    // Built up front because two of the outcomes below use it; writtenBack changes only its text.
    const UserMessage readError{
        QString::fromLatin1(settingsReadErrorCaption),
        QString::fromLatin1(writtenBack ? settingsReadErrorText : settingsReadErrorTextKept),
        MessageIcon::Information};
    // Every status is listed and there is no default, so a compiler can warn when a new one is
    // added without a decision here.
    switch (result.status) {
    case SettingsReadStatus::Ok:
        return {};
    case SettingsReadStatus::VersionMismatch:
        return {UserMessage{QString::fromLatin1(versionMismatchCaption),
                            QString::fromLatin1(versionMismatchText), MessageIcon::Information},
                readError};
    case SettingsReadStatus::CannotOpen:
    case SettingsReadStatus::Malformed:
        break;
    }
    return {readError};
}

// The description, such as the one in WriteConfiguration's result, becomes the whole message text
// under a fixed caption.
UserMessage SettingsWriteErrorMessage(const QString &description)
{
    return {QString::fromLatin1(settingsWriteErrorCaption), description, MessageIcon::Error};
}

} // namespace QV
