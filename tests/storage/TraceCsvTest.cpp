/*
 * Checks that traces written as comma-separated text have the expected bytes and read back into a
 * store, and that damaged, overlong or oddly encoded input is handled point by point. Blank fills
 * a store with marker values, Written and ReadBytes pass it through in-memory buffers, and the
 * tests then tell loaded points from untouched ones by those markers. The stored flag chooses
 * whether levels belong to Storage or Measurement, while frequencies belong to Measurement either
 * way. A read changes the store as it goes, so points ahead of a bad line keep their new values.
 */
#include "storage/TraceCsv.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace QV {
namespace {

TracePoint Point(double x, double y)
{
    TracePoint p;
    p.x = x;
    p.y = y;
    return p;
}

// A trace with awkward values: fractions that need all 15 digits, negatives, tiny and large x.
TraceStore MakeTrace(int points)
{
    TraceStore store;
    store.Measurement.points.resize(points);
    store.Storage.points.resize(points);
    for (int i = 0; i < points; ++i) {
        // The last term forces long fractions: for i = 4 it adds 4 / 3.0e6, so x is 100.4 +
        // 0.00000133333..., which is 100.400001333333 in 15 digits. The German locale test looks
        // for exactly that text.
        store.Measurement.points[i].x = 100.0 + i * 0.1 + (i % 7) / 3.0e6;
        store.Measurement.points[i].y = -85.12 + std::sin(i) * 40.0;
        store.Storage.points[i].x = -1.0 - i;
        store.Storage.points[i].y = -20.0 - i * 0.0125;
    }
    // Indexes 1 and 2 are overwritten, so the trace must hold at least three points.
    if (points > 2) {
        store.Measurement.points[1].x = 0.00001234;
        store.Measurement.points[2].x = 2.5e15;
    }
    return store;
}

// The two x markers differ (-1 live, -2 stored), so a test can also see when a frequency lands in
// the wrong trace.
TraceStore Blank(int points, double y = 7.0)
{
    TraceStore store;
    store.Measurement.points.resize(points);
    store.Storage.points.resize(points);
    for (auto &p : store.Measurement.points)
        p = Point(-1.0, y);
    for (auto &p : store.Storage.points)
        p = Point(-2.0, y);
    return store;
}

// Gives the x a round trip should return: the value after being cut to 15 significant digits,
// which may differ from the original in its last bits. Tests can therefore compare x exactly.
double Round15(double v)
{
    return QString::number(v, 'g', 15).toDouble();
}
double Round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

// Uses EXPECT because ASSERT needs a function returning void; after a failed write the caller
// still gets whatever reached the buffer.
QByteArray Written(const TraceStore &store, bool stored)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(WriteData(buffer, store, stored).ok);
    return buffer.data();
}

StorageResult ReadBytes(const QByteArray &bytes, TraceStore &store, bool stored)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadData(buffer, store, stored);
}

TEST(TraceCsv, WritesTheDocumentedLines)
{
    TraceStore store = Blank(2);
    store.Measurement.points[0] = Point(100.0, -85.12);
    store.Measurement.points[1] = Point(100.1, -84.0);
    EXPECT_EQ(Written(store, false),
              QByteArray("sep=,\r\nIndex, MHz, dB\r\n0, 100, -85.120\r\n1, 100.1, -84.000\r\n"));
}

TEST(TraceCsv, ThreeHundredPointsRoundTripThroughAFile)
{
    const TraceStore original = MakeTrace(300);
    QTemporaryDir dir;
    const QString path = dir.filePath("trace.csv");
    ASSERT_TRUE(WriteData(path, original, false).ok);

    QFile file(path);
    // Opened without QIODevice::Text, which would turn CR LF into LF on reading and spoil the
    // count of line endings below.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // 300 point lines plus the two header lines.
    EXPECT_EQ(bytes.count("\r\n"), 302);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    // With 15 significant digits, 2.5e15 needs exponent form because its exponent reaches the
    // precision. Either case of the letter is accepted.
    EXPECT_TRUE(bytes.contains("\r\n2, 2.5E+15, ") || bytes.contains("\r\n2, 2.5e+15, "))
        << bytes.left(120).data();

    TraceStore loaded = Blank(300);
    // Loading must raise the revision, so it is taken after Blank has finished filling the store.
    const auto before = loaded.revision();
    const auto result = ReadData(path, loaded, false);
    ASSERT_TRUE(result.ok) << result.description.toStdString();
    EXPECT_GT(loaded.revision(), before);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.Measurement.points[i].x, Round15(original.Measurement.points[i].x));
        EXPECT_NEAR(loaded.Measurement.points[i].y, Round3(original.Measurement.points[i].y), 1e-9);
        EXPECT_EQ(loaded.Storage.points[i].y, 7.0);
    }
}

TEST(TraceCsv, StoredTraceIsWrittenBesideLiveFrequencies)
{
    TraceStore store = Blank(2);
    store.Measurement.points[0] = Point(433.92, -50.0);
    store.Measurement.points[1] = Point(434.0, -51.0);
    // The stored frequencies 1 and 2 must not show up in the output; only the stored levels may.
    store.Storage.points[0] = Point(1.0, -10.5);
    store.Storage.points[1] = Point(2.0, -11.25);
    EXPECT_EQ(Written(store, true),
              QByteArray("sep=,\r\nIndex, MHz, dB\r\n0, 433.92, -10.500\r\n1, 434, -11.250\r\n"));
}

TEST(TraceCsv, LoadingStoredSetsStoredLevelsAndLiveFrequencies)
{
    TraceStore store = Blank(2);
    const auto result = ReadBytes("a\r\nb\r\n0, 10.5, -3\r\n1, 11.5, -4\r\n", store, true);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(store.Measurement.points[0].x, 10.5);
    EXPECT_EQ(store.Measurement.points[1].x, 11.5);
    EXPECT_EQ(store.Measurement.points[0].y, 7.0);
    EXPECT_EQ(store.Storage.points[0].y, -3.0);
    EXPECT_EQ(store.Storage.points[1].y, -4.0);
    // The stored trace keeps its own x marker, since the file's 10.5 went to the live trace.
    EXPECT_EQ(store.Storage.points[0].x, -2.0);
}

struct ReadCase {
    const char *name;
    QByteArray file;
    bool ok;
    int loaded; // points that took the file's values, counted from 0
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class TraceCsvRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TraceCsvRead, LoadsThePointsBeforeAnyFailure)
{
    const ReadCase &c = GetParam();
    TraceStore store = Blank(3);
    const auto result = ReadBytes(c.file, store, false);
    EXPECT_EQ(result.ok, c.ok) << result.description.toStdString();
    EXPECT_EQ(result.description.isEmpty(), c.ok);
    // Point i must hold 1 + i and -10 - i when loaded, so new cases have to use these numbers.
    // With loaded = 1, point 0 is (1, -10) and points 1 and 2 still hold (-1, 7).
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (i < c.loaded) {
            EXPECT_EQ(store.Measurement.points[i].x, 1.0 + i);
            EXPECT_EQ(store.Measurement.points[i].y, -10.0 - i);
        } else {
            EXPECT_EQ(store.Measurement.points[i].x, -1.0);
            EXPECT_EQ(store.Measurement.points[i].y, 7.0);
        }
    }
}

const QByteArray head = "sep=,\r\nIndex, MHz, dB\r\n";

// Reading stops once the store's three points are filled, so the bad line "3, x, y" does no harm.
// The two header lines are skipped by count, not content: "1, 2, 3" in second place is not taken
// as a point. An empty data line is an error rather than being skipped, and the first field is
// ignored, so indexes 9, 9 and 7 still fill points 0, 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceCsvRead,
    ::testing::Values(
        ReadCase{"exact", head + "0, 1, -10\r\n1, 2, -11\r\n2, 3, -12\r\n", true, 3},
        ReadCase{"more lines than points", head + "0, 1, -10\r\n1, 2, -11\r\n2, 3, -12\r\n3, x, y\r\n", true,
                 3},
        ReadCase{"last line without ending", head + "0, 1, -10\r\n1, 2, -11\r\n2, 3, -12", true, 3},
        ReadCase{"fewer lines than points", head + "0, 1, -10\r\n1, 2, -11\r\n", false, 2},
        ReadCase{"empty data line", head + "0, 1, -10\r\n\r\n2, 3, -12\r\n", false, 1},
        ReadCase{"no third field", head + "0, 1, -10\r\n1, 2\r\n2, 3, -12\r\n", false, 1},
        ReadCase{"not a number", head + "0, 1, -10\r\n1, 2, loud\r\n2, 3, -12\r\n", false, 1},
        ReadCase{"empty file", "", false, 0}, ReadCase{"header only", head, false, 0},
        ReadCase{"any header text", "whatever\r\n1, 2, 3\r\n0, 1, -10\r\n1, 2, -11\r\n2, 3, -12\r\n", true,
                 3},
        ReadCase{"blanks, extra fields, index ignored",
                 head + "9,  1 ,\t-10 , extra\r\n9,2,-11\r\n 7 , 3.0e0 , -1.2e1\r\n", true, 3},
        ReadCase{"UTF-8 byte-order mark", "\xEF\xBB\xBF" + head + "0, 1, -10\r\n1, 2, -11\r\n2, 3, -12\r\n",
                 true, 3},
        ReadCase{"byte-order mark on a first data line",
                 "\xEF\xBB\xBFx\r\ny\r\n0, 1, -10\r\n1, 2, -11\r\n2, 3, -12", true, 3},
        ReadCase{"line feeds only", "sep=,\nh\n0, 1, -10\n1, 2, -11\n2, 3, -12\n", true, 3},
        ReadCase{"carriage returns only", "sep=,\rh\r0, 1, -10\r1, 2, -11\r2, 3, -12\r", true, 3}),
    [](const ::testing::TestParamInfo<ReadCase> &param) {
        std::string name = param.param.name;
        // GoogleTest accepts only letters, digits and underscores here, and names must stay unique
        // after the change: "empty file" becomes "empty_file". The cast matters because isalnum is
        // undefined for negative char values.
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(TraceCsv, Utf16ByteOrderMarkSelectsTheEncoding)
{
    const QString text = QStringLiteral("sep=,\r\nIndex, MHz, dB\r\n0, 1, -10\r\n1, 2, -11\r\n2, 3, -12\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    // Each UTF-16 unit is two bytes, hence the doubled size. The units are copied in the machine's
    // own byte order, which agrees with the FF FE mark on a little-endian host.
    bytes += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    TraceStore store = Blank(3);
    ASSERT_TRUE(ReadBytes(bytes, store, false).ok);
    EXPECT_EQ(store.Measurement.points[2].x, 3.0);
    EXPECT_EQ(store.Measurement.points[2].y, -12.0);
}

TEST(TraceCsv, LinesLongerThanOneReadChunkAreWhole)
{
    // A CR LF split across the reader's chunks must still end exactly one line.
    TraceStore store = Blank(2);
    QByteArray bytes = head + "0, 1, -10";
    // The header takes 23 bytes and the point text 9, so 65,503 blanks bring the size to 65,535.
    // CR then sits at offset 65,535 and LF at 65,536. Were they taken as two line ends, an empty
    // data line would follow and the read would fail.
    bytes += QByteArray(64 * 1024 - 1 - bytes.size(), ' '); // CR is the chunk's last byte
    bytes += "\r\n1, 2, -11\r\n";
    ASSERT_TRUE(ReadBytes(bytes, store, false).ok);
    EXPECT_EQ(store.Measurement.points[1].y, -11.0);
}

TEST(TraceCsv, GermanLocaleStillWritesPointsAndReadsBack)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TraceStore original = MakeTrace(50);
    const QByteArray bytes = Written(original, false);
    TraceStore loaded = Blank(50);
    const auto result = ReadBytes(bytes, loaded, false);
    // Restored before the first ASSERT, which returns early on failure and would leave the German
    // default in place for later tests.
    QLocale::setDefault(previous);

    EXPECT_TRUE(bytes.contains("\r\n4, 100.400001333333, ")) << bytes.left(200).data();
    ASSERT_TRUE(result.ok) << result.description.toStdString();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(loaded.Measurement.points[i].x, Round15(original.Measurement.points[i].x)) << i;
        EXPECT_NEAR(loaded.Measurement.points[i].y, Round3(original.Measurement.points[i].y), 1e-9) << i;
    }
}

TEST(TraceCsv, SpecialLevelsAndFrequenciesReadBackAsWritten)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double values[] = {
        inf,  -inf, std::numeric_limits<double>::quiet_NaN(), -0.0, std::numeric_limits<double>::denorm_min(),
        1e308};
    TraceStore store = Blank(6);
    // Pairing the list with its reverse sends each value through both columns: row 0 has infinity
    // as x and 1e308 as y.
    for (int i = 0; i < 6; ++i)
        store.Measurement.points[i] = Point(values[i], values[5 - i]);
    const QByteArray bytes = Written(store, false);
    EXPECT_TRUE(bytes.contains("\r\n0, Infinity, 100000000")) << bytes.data();
    TraceStore loaded = Blank(6);
    const auto result = ReadBytes(bytes, loaded, false);
    ASSERT_TRUE(result.ok) << result.description.toStdString();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const TracePoint &p = loaded.Measurement.points[i];
        // NaN is unequal to itself, so it needs isnan. The comparison treats -0.0 and 0.0 as
        // equal, so the sign of zero is not checked.
        EXPECT_TRUE(std::isnan(values[i]) ? std::isnan(p.x) : p.x == Round15(values[i]));
        // Three decimals: the smallest double reads back as 0, 1e308 exactly.
        const double y = values[5 - i] == values[4] ? 0.0 : values[5 - i];
        EXPECT_TRUE(std::isnan(y) ? std::isnan(p.y) : p.y == y) << p.y;
    }
    // A level just below the largest double is rounded up beyond it when written, and reads as infinity.
    TraceStore huge = Blank(1);
    huge.Measurement.points[0] = Point(1.0, -std::numeric_limits<double>::max());
    TraceStore hugeLoaded = Blank(1);
    ASSERT_TRUE(ReadBytes(Written(huge, false), hugeLoaded, false).ok);
    EXPECT_EQ(hugeLoaded.Measurement.points[0].y, -inf);
}

TEST(TraceCsv, FileProblemsAreReported)
{
    QTemporaryDir dir;
    TraceStore store = Blank(3);
    const auto missing = ReadData(dir.filePath("absent.csv"), store, false);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.description.isEmpty());
    // A file that cannot be opened leaves the points as they were.
    EXPECT_EQ(store.Measurement.points[0].x, -1.0);

    const auto write = WriteData(dir.filePath("no/such/folder/t.csv"), store, false);
    EXPECT_FALSE(write.ok);
    EXPECT_FALSE(write.description.isEmpty());

    EXPECT_EQ(DataReadErrorMessage("why"), (UserMessage{"Data File Read Error", "why", MessageIcon::Error}));
    EXPECT_EQ(DataWriteErrorMessage("why"),
              (UserMessage{"Data File Write Error", "why", MessageIcon::Error}));
}

TEST(TraceCsv, StoredTraceShorterThanLiveIsAnErrorNotACrash)
{
    TraceStore store = Blank(3);
    // With three live points and one stored, writing fails for lack of levels. Reading fills
    // stored point 0 with -10 and then fails, as there is no stored point 1 to take the next
    // level.
    store.Storage.points.resize(1);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(WriteData(buffer, store, true).ok);
    const auto read = ReadBytes(head + "0, 1, -10\r\n1, 2, -11\r\n2, 3, -12\r\n", store, true);
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(store.Storage.points[0].y, -10.0);
}

// A file of `size` bytes made on demand: the head, then `filler` up to the size. It counts what the
// reader took, so a test sees whether a long line was read whole.
class LazyFile : public QIODevice {
public:
    LazyFile(QByteArray head, char filler, qint64 size) : head_(std::move(head)), filler_(filler), size_(size)
    {
        open(QIODevice::ReadOnly);
    }
    // taken() and readData() rely on this: QIODevice keeps a position only for random-access
    // devices, and pos() is 0 for sequential ones.
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    qint64 taken() const { return pos(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        // Limits the copy to what is left, so a read at the end returns 0.
        const qint64 n = std::min(maxSize, size_ - at);
        for (qint64 i = 0; i < n; ++i)
            data[i] = at + i < head_.size() ? head_[static_cast<qsizetype>(at + i)] : filler_;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray head_;
    char filler_;
    qint64 size_;
};

TEST(TraceCsv, OverlongLinesAreRefusedWithTheirNumberWithoutReadingThemWhole)
{
    struct Case {
        const char *name;
        QByteArray head;
        char filler;
        int line;
    };
    const QByteArray points = QByteArray(head) + "0, 1, -10\r\n";
    const Case cases[] = {
        {"a point's line", points, 'x', 4},
        {"NUL bytes", points, '\0', 4},
        {"the first header line", "sep=,", ' ', 1},
        {"the first point", QByteArray(head) + "0, 1, ", '7', 3},
    };
    // No filler is a line ending, so the last line runs to the end of the 16 MiB. The limit below,
    // 512 KiB, is eight times the 65,536 bound and leaves room for reading in chunks.
    constexpr qint64 fileSize = 16 * 1024 * 1024;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LazyFile file(c.head, c.filler, fileSize);
        TraceStore store = Blank(3);
        const StorageResult result = ReadData(file, store, false);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.description, QStringLiteral("Line %1 is longer than 65,536 characters").arg(c.line));
        EXPECT_LT(file.taken(), 512 * 1024) << "the reader kept reading the long line";
    }
}

TEST(TraceCsv, ALineOfExactlyTheBoundIsRead)
{
    TraceStore store = Blank(1);
    QByteArray line = "0, 1, -10";
    // 9 characters and 65,527 blanks make 65,536. The bound is inclusive and does not count the CR
    // LF.
    line += QByteArray(65'536 - line.size(), ' ');
    ASSERT_TRUE(ReadBytes(QByteArray(head) + line + "\r\n", store, false).ok);
    EXPECT_EQ(store.Measurement.points[0].y, -10.0);
}

} // namespace
} // namespace QV
