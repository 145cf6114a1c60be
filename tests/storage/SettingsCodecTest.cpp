/*
 * Checks the settings file format byte for byte, and the reader that brings it back. Layout() is
 * the reference: each row pairs a change to a record with the bytes that change must produce, made
 * by encoders local to these tests. Changed(), AppliedUpTo() and OffsetOf() derive records and
 * positions from those rows, and Decode() logs which fields the reader reported, so record, log
 * and status can be compared after a whole, cut or refused read. A new field needs a row in file
 * order, and the counts 45 and 46 used below change with it.
 */
#include "storage/SettingsCodec.h"
#include "storage/BinaryFields.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace QV {
namespace {

// Independent little-endian encoders, so the layout below states the file format on its own.
QByteArray Le(std::uint64_t value, int bytes)
{
    QByteArray out;
    // Byte i holds bits 8i to 8i + 7, lowest first, whatever the byte order of the machine:
    // Le(300, 4) gives 2c 01 00 00.
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}
QByteArray I32(std::int32_t v)
{
    // The cast to unsigned keeps the two's complement bits, so -10 becomes f6 ff ff ff.
    return Le(static_cast<std::uint32_t>(v), 4);
}
QByteArray I64(std::int64_t v)
{
    return Le(static_cast<std::uint64_t>(v), 8);
}
QByteArray Dbl(double v)
{
    std::uint64_t raw;
    // Copying the bytes keeps the exact bit pattern of the double, where a conversion would change
    // the value.
    std::memcpy(&raw, &v, sizeof raw);
    return Le(raw, 8);
}
QByteArray Bool(bool v)
{
    return QByteArray(1, v ? '\x01' : '\x00');
}
QByteArray Str(const QByteArray &utf8)
{
    // A length below 128 fits one prefix byte; a longer text would need a second one, which this
    // helper does not write.
    Q_ASSERT(utf8.size() < 128);
    return QByteArray(1, static_cast<char>(utf8.size())) + utf8;
}

// One field of the file. For fields written fixed, `bytes` holds the fixed value and not the one
// that `change` sets.
struct FieldCase {
    SettingsField field;
    std::function<void(SettingsRecord &)> change; // a value unlike the default
    QByteArray bytes;                             // what the changed field must look like in the file
};

// Fields 2 to 46 in file order. Fields 3, 4 and 46 are changed too, and must still be written fixed.
const std::vector<FieldCase> &Layout()
{
    using F = SettingsField;
    using R = SettingsRecord;
    // Built once and shared by reference. The order of the rows is the order in the file, and the
    // enum values are expected to run from 2 to 46 along with them.
    static const std::vector<FieldCase> rows{
        {F::PortName, [](R &r) { r.portName = "/dev/ttyACM0"; }, Str("/dev/ttyACM0")},
        {F::Reserved3, [](R &r) { r.reserved3 = true; }, Bool(false)},
        {F::Reserved4, [](R &r) { r.reserved4 = true; }, Bool(false)},
        {F::CenterHz, [](R &r) { r.centerHz = 433'920'000; }, QByteArray::fromHex("0018dd1900000000")},
        {F::SpanHz, [](R &r) { r.spanHz = 12'345'678'901; }, I64(12'345'678'901)},
        {F::MPointsText, [](R &r) { r.mPointsText = "  1000"; }, Str("  1000")},
        {F::AverageText, [](R &r) { r.averageText = "Max H"; }, Str("Max H")},
        {F::FirstIF, [](R &r) { r.firstIF = 2'999'999'999; }, I64(2'999'999'999)},
        {F::SecondIF, [](R &r) { r.secondIF = 70'000; }, I64(70'000)},
        {F::ThirdIF, [](R &r) { r.thirdIF = 455'000; }, I64(455'000)},
        {F::FirstLO, [](R &r) { r.firstLO = 5; }, I32(5)},
        {F::SecondLO, [](R &r) { r.secondLO = -1; }, I32(-1)},
        {F::ThirdLO, [](R &r) { r.thirdLO = 4; }, I32(4)},
        {F::Speed, [](R &r) { r.speed = 10'000; }, I32(10'000)},
        {F::MaxLevel, [](R &r) { r.maxLevel = -10; }, I32(-10)},
        {F::MinLevel, [](R &r) { r.minLevel = -150; }, I32(-150)},
        {F::PerdB, [](R &r) { r.perdB = 31.5; }, Dbl(31.5)},
        {F::ZerodB, [](R &r) { r.zerodB = -127.25; }, Dbl(-127.25)},
        {F::TrackingHz, [](R &r) { r.trackingHz = -4'400'000'000; }, I64(-4'400'000'000)},
        {F::SigGen1Hz, [](R &r) { r.sigGen1Hz = 4'400'000'000; }, I64(4'400'000'000)},
        {F::SigGen2Hz, [](R &r) { r.sigGen2Hz = 1'000'000; }, I64(1'000'000)},
        {F::TrackingLO, [](R &r) { r.trackingLO = 2; }, I32(2)},
        {F::SigGen1LO, [](R &r) { r.sigGen1LO = 3; }, I32(3)},
        {F::SigGen2LO, [](R &r) { r.sigGen2LO = 0; }, I32(0)},
        {F::AttenuatorText, [](R &r) { r.attenuatorText = "24"; }, Str("24")},
        {F::RCounter, [](R &r) { r.rCounter = 17; }, I32(17)},
        {F::LevelIndex, [](R &r) { r.levelIndex = -1; }, I32(-1)},
        {F::SpurNoiseIndex, [](R &r) { r.spurNoiseIndex = 3; }, I32(3)},
        {F::CpIndex, [](R &r) { r.cpIndex = 15; }, I32(15)},
        {F::LOCorrection0, [](R &r) { r.loCorrection0 = -1'000'000; }, I64(-1'000'000)},
        {F::LOCorrection1, [](R &r) { r.loCorrection1 = 12; }, I64(12)},
        {F::LOCorrection2, [](R &r) { r.loCorrection2 = -34; }, I64(-34)},
        {F::LOCorrection345, [](R &r) { r.loCorrection345 = 999'999; }, I64(999'999)},
        {F::RbwText, [](R &r) { r.rbwText = "  30kHz"; }, Str("  30kHz")},
        {F::FirstLOCheck, [](R &r) { r.firstLOCheck = false; }, Bool(false)},
        {F::SecondLOCheck, [](R &r) { r.secondLOCheck = true; }, Bool(true)},
        {F::ThirdLOCheck, [](R &r) { r.thirdLOCheck = true; }, Bool(true)},
        {F::DirectCheck, [](R &r) { r.directCheck = true; }, Bool(true)},
        {F::FirstTimesText, [](R &r) { r.firstTimesText = "1/5"; }, Str("1/5")},
        {F::SecondTimesText, [](R &r) { r.secondTimesText = "2"; }, Str("2")},
        {F::ThirdTimesText, [](R &r) { r.thirdTimesText = "Grüße"; },
         Str("Gr\xC3\xBC\xC3\x9F"
             "e")},
        {F::RX, [](R &r) { r.RX = -1; }, I32(-1)},
        {F::PeakWidthText, [](R &r) { r.peakWidthText = "7"; }, Str("7")},
        {F::PeakDeltaText, [](R &r) { r.peakDeltaText = "3"; }, Str("3")},
        {F::Trailer, [](R &r) { r.trailer = 99; }, I32(1)},
    };
    return rows;
}

// These three are stored with the same value whatever the record holds, so a changed value never
// survives a write and a read.
bool WrittenFixed(SettingsField f)
{
    return f == SettingsField::Reserved3 || f == SettingsField::Reserved4 || f == SettingsField::Trailer;
}

// Counts as field 1: one length byte, 0x21, and 33 characters, so the port name starts at offset
// 34.
const QByteArray headerBytes = Str("QV Configuration File Version 0.2");

// Applies all rows, including those of the fixed fields, so encoding this record also shows that
// their changed values are not written.
SettingsRecord Changed()
{
    SettingsRecord r;
    for (const auto &row : Layout())
        row.change(r);
    return r;
}

// What a reader must leave behind once fields 2..lastApplied of Changed() are applied to defaults.
SettingsRecord AppliedUpTo(int lastApplied)
{
    SettingsRecord r;
    for (const auto &row : Layout()) {
        // Fixed fields stay at their defaults, because that is what the file gives back. With
        // lastApplied at 0 or 1 no row qualifies and the result is a default record.
        if (static_cast<int>(row.field) <= lastApplied && !WrittenFixed(row.field))
            row.change(r);
    }
    return r;
}

// Adds up the sizes of the header and of the rows before the field, so the result fits bytes whose
// texts are as long as those in Layout(). A field without a row gives -1.
qsizetype OffsetOf(SettingsField field)
{
    qsizetype offset = headerBytes.size();
    for (const auto &row : Layout()) {
        if (row.field == field)
            return offset;
        offset += row.bytes.size();
    }
    return -1;
}

// What a decode returned, with the numbers of the fields it reported, in the order they were
// reported.
struct Outcome {
    SettingsReadResult result;
    std::vector<int> applied;
};

// The caller passes the record so it can look at what a failed read left in it. The callback
// accepts each value by returning true; returning false would end the read at that field.
Outcome Decode(QByteArrayView bytes, SettingsRecord &record)
{
    Outcome out;
    out.result = DecodeSettings(bytes, record, [&](SettingsField f, const SettingsRecord &) {
        out.applied.push_back(static_cast<int>(f));
        return true;
    });
    return out;
}

// Numbers start at 2 because the header, field 1, is not reported to the callback; for 0 or 1 the
// list is empty.
std::vector<int> FieldsUpTo(int last)
{
    std::vector<int> fields;
    for (int f = 2; f <= last; ++f)
        fields.push_back(f);
    return fields;
}

TEST(SettingsCodec, EveryFieldIsWrittenAtItsPlaceInFileOrder)
{
    QByteArray expected = headerBytes;
    for (const auto &row : Layout())
        expected += row.bytes;
    // Fields 2 to 46 make 45 rows; the check catches a row dropped from the table or added to it.
    ASSERT_EQ(Layout().size(), 45u);
    // Compared as spaced hex so that a failure prints readable bytes.
    EXPECT_EQ(EncodeSettings(Changed()).toHex(' '), expected.toHex(' '));
}

TEST(SettingsCodec, DefaultRecordForAClosedPortBeginsAsDocumented)
{
    // After the header come a zero length for the port name, two zero bytes for the reserved flags
    // and the centre frequency: 0x08F0D180 is 150,000,000 Hz, lowest byte first.
    const QByteArray expected = QByteArray::fromHex("21") + QByteArray("QV Configuration File Version 0.2") +
                                QByteArray::fromHex("00"
                                                    "0000"
                                                    "80D1F00800000000");
    // Only the first 45 bytes are compared; the rest of the file is left to the other tests.
    EXPECT_EQ(EncodeSettings(SettingsRecord{}).left(expected.size()).toHex(' '), expected.toHex(' '));
}

TEST(SettingsCodec, WrittenFileReadsBackEveryField)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("all.cfg");
    ASSERT_TRUE(WriteConfiguration(path, Changed()).ok);

    SettingsRecord record;
    std::vector<int> applied;
    const auto result = ReadConfiguration(path, record, [&](SettingsField f, const SettingsRecord &r) {
        // The record already holds the field just read, and only fields up to it.
        EXPECT_EQ(r, AppliedUpTo(static_cast<int>(f))) << "field " << static_cast<int>(f);
        applied.push_back(static_cast<int>(f));
        return true;
    });
    EXPECT_TRUE(result.ok()) << result.description.toStdString();
    EXPECT_TRUE(result.portNameRead);
    // Fields 3, 4 and 46 are reported as well, although their values are fixed.
    EXPECT_EQ(applied, FieldsUpTo(46));
    EXPECT_EQ(record, AppliedUpTo(46));
    // A good read has nothing to tell the user.
    EXPECT_TRUE(SettingsReadMessages(result).isEmpty());
}

TEST(SettingsCodec, FileCutAtEveryOffsetAppliesOnlyWholeFieldsAndFails)
{
    const QByteArray full = EncodeSettings(Changed());
    // Carries the last applied field from one cut to the next, since a longer file must never
    // yield fewer fields.
    int lastApplied = 0;
    // Runs from an empty file to one that lacks a single byte, so each length here is too short
    // and must be malformed.
    for (qsizetype cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        SettingsRecord record;
        const Outcome out = Decode(QByteArrayView(full).first(cut), record);
        ASSERT_EQ(out.result.status, SettingsReadStatus::Malformed);
        // 0: the header itself was cut; 1: the header was read but no field after it.
        const int headerDone = cut >= headerBytes.size() ? 1 : 0;
        // When nothing was applied, the header decides whether field 1 or field 2 is the one that
        // fails. A cut at 33 gives last = 0 and failedField 1; a cut at 34 gives 1 and 2.
        const int last = out.applied.empty() ? headerDone : out.applied.back();
        EXPECT_EQ(out.applied, FieldsUpTo(last));
        EXPECT_GE(last, lastApplied);
        EXPECT_EQ(out.result.failedField, last + 1);
        EXPECT_EQ(out.result.portNameRead, last >= 2);
        // A field that was cut in the middle must leave its default in the record, not a half-read
        // value.
        EXPECT_EQ(record, AppliedUpTo(last));
        lastApplied = last;
    }
    EXPECT_EQ(lastApplied, 45); // the cut just before the trailing int32
}

TEST(SettingsCodec, FileCutAfterField45AppliesAllAndStillReportsTheReadError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.cfg");
    QByteArray bytes = EncodeSettings(Changed());
    // Removes the trailing int32, field 46, and nothing else.
    bytes.chop(4);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    SettingsRecord record;
    int applied = 0;
    const auto result = ReadConfiguration(path, record, [&](SettingsField, const SettingsRecord &) {
        ++applied;
        return true;
    });
    EXPECT_EQ(result.status, SettingsReadStatus::Malformed);
    EXPECT_EQ(result.failedField, 46);
    EXPECT_TRUE(result.portNameRead);
    // Fields 2 to 45 are 44 callbacks.
    EXPECT_EQ(applied, 44);
    // The error does not roll anything back: the values read before it stay in the record.
    EXPECT_EQ(record, AppliedUpTo(45));
    const QList<UserMessage> expected{{"Error in reading configuration",
                                       "The default configuration file does not exist or is incompatible. "
                                       "A new file will be written",
                                       MessageIcon::Information}};
    EXPECT_EQ(SettingsReadMessages(result), expected);
    const QList<UserMessage> kept{{"Error in reading configuration",
                                   "The default configuration file does not exist or is incompatible. "
                                   "A headless run does not write a new one",
                                   MessageIcon::Information}};
    // The second argument says whether a new file will be written. Only the wording changes, so a
    // run that keeps the old file does not announce a new one.
    EXPECT_EQ(SettingsReadMessages(result, false), kept);
}

TEST(SettingsCodec, OtherVersionAppliesNothingAndShowsBothMessages)
{
    QByteArray bytes = EncodeSettings(Changed());
    // Both versions have the same length, so the prefix stays right and the reader gets as far as
    // comparing the text.
    bytes.replace("Version 0.2", "Version 0.1");
    SettingsRecord record;
    const Outcome out = Decode(bytes, record);
    EXPECT_EQ(out.result.status, SettingsReadStatus::VersionMismatch);
    EXPECT_FALSE(out.result.portNameRead);
    EXPECT_TRUE(out.applied.empty());
    EXPECT_EQ(record, SettingsRecord{});

    const auto messages = SettingsReadMessages(out.result);
    // The specific message comes first, then the general one that other failed reads show alone.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0],
              (UserMessage{"Version Mismatch",
                           "Configuration File Version no longer compatible\n\rExpecting version 0.2",
                           MessageIcon::Information}));
    EXPECT_EQ(messages[1].caption, "Error in reading configuration");
}

TEST(SettingsCodec, MalformedLengthPrefixesFailCleanly)
{
    // A damaged string length, tried first as the port name and then at the start of the file.
    struct Case {
        const char *name;
        QByteArray prefix;
    };
    // Five groups of seven bits are the most a 32-bit length needs, so a fifth byte that still
    // asks for more is an error. FFFFFFFF07 decodes to 2147483647, and FFFFFFFF0F sets all 32
    // bits, which is -1 when signed.
    const Case cases[] = {
        {"continuation on the fifth byte", QByteArray::fromHex("FFFFFFFFFF01")},
        {"largest length, far beyond the file", QByteArray::fromHex("FFFFFFFF07")},
        {"negative as a 32-bit length", QByteArray::fromHex("FFFFFFFF0F")},

        {"prefix cut off", QByteArray::fromHex("80")},
    };
    {
        SettingsRecord record;
        // The prefix promises five bytes and only four follow, so the text is short although its
        // length is well formed.
        const Outcome shortText = Decode(headerBytes + QByteArray::fromHex("05") + "abcd", record);
        EXPECT_EQ(shortText.result.status, SettingsReadStatus::Malformed);
        EXPECT_FALSE(shortText.result.portNameRead);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRecord record;
        const Outcome asPort = Decode(headerBytes + c.prefix, record);
        EXPECT_EQ(asPort.result.status, SettingsReadStatus::Malformed);
        EXPECT_EQ(asPort.result.failedField, 2);
        EXPECT_FALSE(asPort.result.portNameRead);
        EXPECT_TRUE(asPort.applied.empty());

        // Here bytes follow the damaged prefix. The lone 80 no longer ends the input but joins the
        // header's 21 to give the length 0x21 << 7 = 4224, and that must fail as well.
        const Outcome asHeader = Decode(c.prefix + EncodeSettings(SettingsRecord{}), record);
        EXPECT_EQ(asHeader.result.status, SettingsReadStatus::Malformed);
        EXPECT_EQ(asHeader.result.failedField, 1);
        // Covers both reads, since they share the record and neither may change it.
        EXPECT_EQ(record, SettingsRecord{});
    }
}

TEST(SettingsCodec, AnyNonZeroBooleanByteReadsTrue)
{
    SettingsRecord written = Changed();
    // Changed() sets this flag, so it is cleared first to make its stored byte 00.
    written.secondLOCheck = false;
    QByteArray bytes = EncodeSettings(written);
    const qsizetype at = OffsetOf(SettingsField::SecondLOCheck);
    // Makes sure the offset points at the flag before it is overwritten.
    ASSERT_EQ(bytes[at], '\x00');
    // A reader that tested for exactly 1 would take this as false.
    bytes[at] = '\x02';
    SettingsRecord record;
    ASSERT_TRUE(Decode(bytes, record).result.ok());
    EXPECT_TRUE(record.secondLOCheck);
}

TEST(SettingsCodec, BytesAfterTheLastFieldAreIgnored)
{
    // The appended bytes would be malformed as a length prefix, so success shows that the reader
    // stops after field 46.
    const QByteArray bytes =
        EncodeSettings(Changed()) + QByteArray::fromHex("FFFFFFFFFFFF") + "trailing junk";
    SettingsRecord record;
    const Outcome out = Decode(bytes, record);
    EXPECT_TRUE(out.result.ok());
    EXPECT_EQ(record, AppliedUpTo(46));
}

TEST(SettingsCodec, RefusedValueStopsTheReadThere)
{
    SettingsRecord record;
    std::vector<int> applied;
    const auto result =
        DecodeSettings(EncodeSettings(Changed()), record, [&](SettingsField f, const SettingsRecord &) {
            applied.push_back(static_cast<int>(f));
            // Refuses field 6 only after logging it, which is why the list below includes it.
            return f != SettingsField::SpanHz;
        });
    // A refused value ends in the same status as damaged bytes; failedField tells where it
    // happened.
    EXPECT_EQ(result.status, SettingsReadStatus::Malformed);
    EXPECT_EQ(result.failedField, 6);
    EXPECT_TRUE(result.portNameRead);
    EXPECT_EQ(applied, FieldsUpTo(6));
    // Field 7 is the next in the file and must still have its default.
    EXPECT_EQ(record.mPointsText, SettingsRecord{}.mPointsText);
}

TEST(SettingsCodec, FileProblemsAreReportedNotThrown)
{
    QTemporaryDir dir;
    SettingsRecord record;
    // No callback is passed here; it is optional.
    const auto missing = ReadConfiguration(dir.filePath("absent.cfg"), record);
    EXPECT_EQ(missing.status, SettingsReadStatus::CannotOpen);
    EXPECT_FALSE(missing.portNameRead);
    EXPECT_EQ(SettingsReadMessages(missing).size(), 1);

    const QString huge = dir.filePath("huge.cfg");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(EncodeSettings(SettingsRecord{}));
    // The file starts with valid settings and exceeds the limit by their length. Bytes after the
    // last field are otherwise ignored, so it is the size that makes this read fail.
    file.write(QByteArray(maxSettingsFileSize, '\0'));
    file.close();
    EXPECT_EQ(ReadConfiguration(huge, record).status, SettingsReadStatus::Malformed);
    // Neither the missing nor the oversized file may alter the record.
    EXPECT_EQ(record, SettingsRecord{});

    // The folders are not created on the way; the write fails and gives a reason, which then goes
    // into the message box text.
    const auto write = WriteConfiguration(dir.filePath("no/such/folder/x.cfg"), record);
    EXPECT_FALSE(write.ok);
    EXPECT_FALSE(write.description.isEmpty());
    const UserMessage message = SettingsWriteErrorMessage(write.description);
    EXPECT_EQ(message.caption, "Configuration File Write Error");
    EXPECT_EQ(message.icon, MessageIcon::Error);
}

// A record as a file can hold it: the fixed fields at their written values.
SettingsRecord Writable(SettingsRecord r)
{
    // Without this a record from Changed() could not equal its own read-back, because the file
    // never holds its values for these three fields.
    const SettingsRecord defaults;
    r.reserved3 = defaults.reserved3;
    r.reserved4 = defaults.reserved4;
    r.trailer = defaults.trailer;
    return r;
}

// Every numeric field at one end of its type's range; texts at their awkward forms.
SettingsRecord Extremes(bool low)
{
    using L64 = std::numeric_limits<std::int64_t>;
    using L32 = std::numeric_limits<std::int32_t>;
    // The ends of the range show a lost sign, a narrowed type or a swapped byte that ordinary
    // values can hide.
    const std::int64_t i64 = low ? L64::min() : L64::max();
    const std::int32_t i32 = low ? L32::min() : L32::max();
    SettingsRecord r;
    r.portName = low ? QString() : QString(200, QChar(0x00E9)); // 400 bytes: a two-byte length
    r.centerHz = i64;
    r.spanHz = i64;
    // Both texts are the limits of a valid point count.
    r.mPointsText = low ? QStringLiteral("1") : QStringLiteral("100000");
    r.averageText = QString::fromUtf8("\xF0\x9F\x93\xA1 Max\tH"); // four-byte UTF-8 and a tab
    r.firstIF = r.secondIF = r.thirdIF = i64;
    r.firstLO = r.secondLO = r.thirdLO = r.speed = r.maxLevel = r.minLevel = i32;
    // The smallest positive subnormal and the largest finite double; rounding or printing as text
    // on the way would be likely to lose the first.
    r.perdB = low ? std::numeric_limits<double>::denorm_min() : std::numeric_limits<double>::max();
    r.zerodB = low ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    r.trackingHz = r.sigGen1Hz = r.sigGen2Hz = i64;
    r.trackingLO = r.sigGen1LO = r.sigGen2LO = r.rCounter = r.levelIndex = r.spurNoiseIndex = r.cpIndex = i32;
    r.loCorrection0 = r.loCorrection1 = r.loCorrection2 = r.loCorrection345 = i64;
    r.attenuatorText = QString(1, QChar(u'\0')) + "x"; // an embedded NUL is text like any other
    r.rbwText = QString(127, u'r');                    // the longest one-byte length
    r.firstLOCheck = r.secondLOCheck = r.thirdLOCheck = r.directCheck = !low;
    // At 128 characters the length needs two bytes, 80 01, one step beyond the 127 of the text
    // above.
    r.firstTimesText = r.secondTimesText = r.thirdTimesText = low ? QString() : QString(128, u't');
    r.RX = i32;
    // "-0" must stay text; a trip through a number would turn it into "0".
    r.peakWidthText = r.peakDeltaText = low ? QString() : QStringLiteral("-0");
    return r;
}

TEST(SettingsCodec, EveryFieldReadBackWritesTheSameBytes)
{
    // Passed through Writable() because the record read back is compared with this one as a whole.
    SettingsRecord negativeCenter = Writable(Changed());
    negativeCenter.centerHz = -433'920'001;
    SettingsRecord minusOne;
    // A centre of -1 is eight ff bytes, right before a span of 1, so an error in sign or field
    // width spills over visibly.
    minusOne.centerHz = -1;
    minusOne.spanHz = 1;
    SettingsRecord negativeZero;
    // Negative zero compares equal to zero, so only the byte comparison at the end of the loop can
    // notice a lost sign.
    negativeZero.perdB = -0.0;
    const std::pair<const char *, SettingsRecord> cases[] = {
        {"defaults", SettingsRecord{}},      {"every field changed", Writable(Changed())},
        {"negative center", negativeCenter}, {"center -1 Hz", minusOne},
        {"negative zero", negativeZero},     {"lowest values", Extremes(true)},
        {"highest values", Extremes(false)},
    };
    for (const auto &[name, written] : cases) {
        SCOPED_TRACE(name);
        const QByteArray bytes = EncodeSettings(written);
        SettingsRecord read;
        const Outcome out = Decode(bytes, read);
        ASSERT_TRUE(out.result.ok()) << out.result.description.toStdString();
        EXPECT_EQ(out.applied, FieldsUpTo(46));
        EXPECT_EQ(read, written);
        // Encoding again catches differences that the comparison of the records cannot see.
        EXPECT_EQ(EncodeSettings(read).toHex(' '), bytes.toHex(' '));
    }
}

TEST(SettingsCodec, DoublesKeepTheirExactBitsEvenWhenNotANumber)
{
    // NaN compares unequal to itself, so only the bytes can show that it came back unchanged.
    for (const std::uint64_t bits : {0x7FF8000000000001ull, 0xFFF4000000000000ull, 0x8000000000000000ull}) {
        SCOPED_TRACE(bits);
        QByteArray bytes = EncodeSettings(SettingsRecord{});
        bytes.replace(OffsetOf(SettingsField::PerdB), 8, Le(bits, 8));
        bytes.replace(OffsetOf(SettingsField::ZerodB), 8, Le(~bits, 8));
        SettingsRecord read;
        ASSERT_TRUE(Decode(bytes, read).result.ok());
        EXPECT_EQ(EncodeSettings(read).toHex(' '), bytes.toHex(' '));
    }
}

TEST(SettingsCodec, AnyPointsTextIsReadAndTheFieldsBehindItToo)
{
    struct Case {
        const char *text;
        bool valid;
    };
    // Valid means a plain whole number from 1 to 100000, with spaces around it allowed. The last
    // two rows overflow a signed 32-bit and a 64-bit integer and must be refused, not wrapped into
    // range.
    const Case cases[] = {
        {"1", true},
        {"    300", true},
        {"100000", true},
        {" 100000 ", true},
        {"100001", false},
        {"0", false},
        {"-300", false},
        {"", false},
        {"   ", false},
        {"3e2", false},
        {"300.0", false},
        {"2147483648", false},
        {"99999999999999999999", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ValidPointCount(QString::fromLatin1(c.text)), c.valid);

        // The text goes into the box as it is; a start refuses a count the analyzer cannot sweep.
        SettingsRecord written = Changed();
        // The text changes length from row to row and shifts all later fields, so a wrong length
        // would spoil everything after it.
        written.mPointsText = QString::fromLatin1(c.text);
        SettingsRecord read;
        const Outcome out = Decode(EncodeSettings(written), read);
        SettingsRecord expected = AppliedUpTo(46);
        expected.mPointsText = written.mPointsText;
        // The read succeeds for the invalid texts too: ValidPointCount() is a separate check that
        // the decoder does not apply.
        EXPECT_TRUE(out.result.ok());
        EXPECT_EQ(read, expected);
        EXPECT_EQ(out.applied, FieldsUpTo(46));
    }
}

TEST(BinaryFields, LengthPrefixUsesSevenBitGroups)
{
    struct Case {
        std::uint32_t length;
        const char *hex;
    };
    // Each byte carries seven bits, lowest group first, and its top bit says that more follow. 300
    // is 2 * 128 + 44, so it becomes 44 + 128 = ac and then 02. 127 and 128 lie on either side of
    // the step to a second byte.
    const Case cases[] = {
        {0, "00"}, {127, "7f"}, {128, "8001"}, {300, "ac02"}, {16384, "808001"}, {0x7FFFFFFF, "ffffffff07"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        BinaryWriter writer;
        writer.writeLength(c.length);
        EXPECT_EQ(writer.bytes().toHex(), QByteArray(c.hex));
        BinaryReader reader(writer.bytes());
        EXPECT_EQ(reader.readLength(), c.length);
        // Nothing may remain, or the text behind a prefix would be read from the wrong place.
        EXPECT_EQ(reader.remaining(), 0);
    }
}

TEST(BinaryFields, LongUtf8StringRoundTrips)
{
    const QString text = QString(150, QChar(0x00E9)); // 300 bytes in UTF-8
    BinaryWriter writer;
    writer.writeString(text);
    // The prefix counts UTF-8 bytes, not characters: 300 for these 150 letters, and two prefix
    // bytes bring the total to 302.
    EXPECT_EQ(writer.bytes().left(2).toHex(), "ac02");
    EXPECT_EQ(writer.bytes().size(), 302);
    BinaryReader reader(writer.bytes());
    EXPECT_EQ(reader.readString(), text);
}

} // namespace
} // namespace QV
