/*
 * Checks that a session's settings survive the trip through a settings file. The usual path is to
 * set values on one session, write the file, read it into a fresh session and compare the two.
 * Tests that loop over SettingsFieldCases() cover whatever rows the table holds, while others
 * write a SettingsRecord straight through the codec to put values into a file without using the
 * session's setters. The later tests turn to points texts and speeds that are refused and to
 * damaged files, and pin down what is kept, what is reported and when the port dialog follows.
 */
#include "SessionHarness.h"
#include "SettingsFieldTable.h"

#include "storage/SettingsCodec.h"
#include "sweep/TraceStore.h"

#include <QFile>

#include <functional>
#include <set>

namespace {

using namespace QV;
using namespace QV::sessiontest;

using SettingsRoundTrip = SessionHarness;

TEST_F(SettingsRoundTrip, EveryFieldTheFileHoldsHasACase)
{
    // A set, because a box and its copy are two rows of the same field, as with firstLOBox and
    // firstLO.
    std::set<int> covered;
    for (const SettingsFieldCase &c : SettingsFieldCases())
        covered.insert(static_cast<int>(c.field));
    // Field numbers start at 1 and end at settingsFieldCount itself, hence the inclusive bound.
    for (int f = 1; f <= settingsFieldCount; ++f) {
        if (SessionAppliesField(static_cast<SettingsField>(f))) {
            EXPECT_TRUE(covered.contains(f)) << "no case for field " << f;
        }
    }
}

// Read by the program's start-up, or later through "Load Settings...".
class EveryField : public SessionHarness, public ::testing::WithParamInterface<bool> {};

// Three sessions play fixed parts: `defaults` stays untouched as the baseline, `writer` takes
// every value, and `reader` learns of them only through the file. The parameter decides whether
// the file goes to startUp or is read afterwards.
TEST_P(EveryField, SurvivesWritingAndReadingIntoAFreshSession)
{
    const bool atStartUp = GetParam();
    RecordedSession &defaults = newSession();
    defaults.session.startUp(QString());
    RecordedSession &writer = newSession();
    writer.session.startUp(QString());
    for (const SettingsFieldCase &c : SettingsFieldCases()) {
        if (c.set) {
            EXPECT_TRUE(c.set(writer.session)) << c.name << " refused its value";
        }
    }
    // This guards the test itself: a value equal to the start-up one would compare equal below
    // even if the file had lost it.
    for (const SettingsFieldCase &c : SettingsFieldCases())
        EXPECT_NE(c.shown(writer.session), c.shown(defaults.session)) << c.name << " kept its start-up value";

    const QString file = tempPath(QStringLiteral("all.cfg"));
    ASSERT_TRUE(writer.session.WriteConfiguration(file));
    RecordedSession &reader = newSession();
    if (atStartUp) {
        reader.session.startUp(file);
    } else {
        reader.session.startUp(QString());
        reader.session.ReadConfiguration(file);
    }

    EXPECT_TRUE(reader.messages.empty()) << reader.messageTexts().join(QLatin1Char('\n')).toStdString();
    for (const SettingsFieldCase &c : SettingsFieldCases())
        EXPECT_EQ(c.shown(reader.session), c.shown(writer.session)) << c.name;
    // Nothing outside the file moved either.
    EXPECT_TRUE(reader.session.state() == writer.session.state());
    // The box holds -123.456789 MHz, which must come back as whole Hz with the last digit intact.
    EXPECT_EQ(reader.session.GetCenter(), -123'456'789);
    // Written while the port was closed: the empty port name ends in the dialog.
    EXPECT_EQ(reader.portDialogs, 1);
    // The start-up builds the trace with the file's point count; a later read leaves it to the next
    // sweep start.
    EXPECT_EQ(reader.session.trace().size(), atStartUp ? 1000 : 300);
}

INSTANTIATE_TEST_SUITE_P(SettingsRoundTrip, EveryField, ::testing::Values(true, false),
                         [](const auto &row) { return std::string(row.param ? "AtStartUp" : "FromMenu"); });

// Centers in Hz that the Hz field and the box's 6-decimal MHz value must carry exactly.
class CenterCycles : public SessionHarness, public ::testing::WithParamInterface<std::int64_t> {};

// Each cycle writes from the session that read the previous file, so an error of 1 Hz per trip
// would carry on into the next file instead of starting afresh.
TEST_P(CenterCycles, CenterSurvivesThreeWriteReadCycles)
{
    const std::int64_t hz = GetParam();
    RecordedSession *last = &newSession();
    last->session.startUp(QString());
    // The Hz count is taken as MHz with six decimals, so 1 becomes 0.000001 and 999'999'999
    // becomes 999.999999.
    ASSERT_TRUE(last->session.setDecimal(&SessionState::centerFreqBox, Decimal::exact(hz, 6)));
    for (int cycle = 1; cycle <= 3; ++cycle) {
        const QString file = tempPath(QStringLiteral("cycle%1.cfg").arg(cycle));
        ASSERT_TRUE(last->session.WriteConfiguration(file));
        RecordedSession &next = newSession();
        next.session.startUp(QString());
        next.session.ReadConfiguration(file);
        EXPECT_TRUE(next.messages.empty()) << next.messageTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(next.session.GetCenter(), hz) << "cycle " << cycle;
        EXPECT_EQ(next.session.state().centerFreqBox, Decimal::exact(hz, 6)) << "cycle " << cycle;
        // `next` is a reference to a session that newSession() keeps, so its address stays good
        // after the loop body ends.
        last = &next;
    }
}

// 1 and -1 are the smallest step the six decimals can hold, 999'999'999 fills all of them, and
// -1'000'000'000 is a whole -1000 MHz.
INSTANTIATE_TEST_SUITE_P(SettingsRoundTrip, CenterCycles,
                         ::testing::Values(-123'456'789, 1, -1, 999'999'999, -1'000'000'000));

// Numbers that are no entry of the LO and RX lists, each its own, in a file made by hand.
TEST_F(SettingsRoundTrip, OscillatorNumbersOutsideTheirListsAreWrittenBackAsRead)
{
    // Member pointers let one loop reach the same oscillator in the file record, in its box and in
    // the number kept beside it.
    struct Row {
        const char *name;
        std::int32_t SettingsRecord::*field;
        Choice SessionState::*box;
        std::int32_t value;
        int SessionState::*copy; // null: the box has no number kept beside it
    };
    const Row rows[] = {
        {"firstLO", &SettingsRecord::firstLO, &SessionState::firstLOBox, 7, &SessionState::firstLO},
        {"secondLO", &SettingsRecord::secondLO, &SessionState::secondLOBox, 8, &SessionState::secondLO},
        {"thirdLO", &SettingsRecord::thirdLO, &SessionState::thirdLOBox, -7, &SessionState::thirdLO},
        {"RX", &SettingsRecord::RX, &SessionState::RXBox, 9, &SessionState::RX},
        {"trackingLO", &SettingsRecord::trackingLO, &SessionState::trackingLOBox, 10, nullptr},
        {"sigGen1LO", &SettingsRecord::sigGen1LO, &SessionState::sigGen1LOBox, 11, nullptr},
        {"sigGen2LO", &SettingsRecord::sigGen2LO, &SessionState::sigGen2LOBox, 12, nullptr},
    };
    // Starts from the record's defaults, so only the fields named in the rows are changed.
    SettingsRecord original;
    for (const Row &r : rows)
        original.*r.field = r.value;
    const QString in = tempPath(QStringLiteral("in.cfg"));
    // The codec's free function writes the record as it stands, so the numbers reach the file
    // without passing through the session's boxes.
    ASSERT_TRUE(QV::WriteConfiguration(in, original).ok);

    RecordedSession &s = newSession();
    s.session.startUp(QString());
    s.session.ReadConfiguration(in);
    EXPECT_TRUE(s.messages.empty()) << s.messageTexts().join(QLatin1Char('\n')).toStdString();
    for (const Row &r : rows) {
        // A number without a list entry stays as text with index -1, so 7 becomes "7" at -1.
        // Falling back to some list entry would lose the number at the next save.
        EXPECT_EQ(s.session.state().*r.box, (Choice{QString::number(r.value), -1})) << r.name;
        if (r.copy) {
            EXPECT_EQ(s.session.state().*r.copy, r.value) << r.name;
        }
    }

    const QString out = tempPath(QStringLiteral("out.cfg"));
    ASSERT_TRUE(s.session.WriteConfiguration(out));
    SettingsRecord written;
    ASSERT_TRUE(QV::ReadConfiguration(out, written).ok());
    for (const Row &r : rows)
        EXPECT_EQ(written.*r.field, r.value) << r.name;
    // This goes beyond the rows: a field that the session changed on its own between reading and
    // writing would show here.
    EXPECT_EQ(written, original) << "a file read and written back unchanged";
}

struct PointsRow {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores, and must be unique within the suite.
    const char *name;
    const char *points;
    bool atStartUp; // read by the start-up rather than later from the menu
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PointsRow; without it the parameter would be printed as raw bytes.
void PrintTo(const PointsRow &row, std::ostream *os)
{
    *os << row.name;
}

class RefusedPoints : public SessionHarness, public ::testing::WithParamInterface<PointsRow> {};

// Reading and judging are separate steps: the text lands in the box exactly as the file has it,
// and only the start of a sweep refuses it.
TEST_P(RefusedPoints, PointsTextThatIsNoCountIsReadAndRefusedByTheStartAndTheTraceKeepsItsLength)
{
    SettingsRecord record;
    record.centerHz = 100'000'000; // before the points field
    record.mPointsText = QString::fromLatin1(GetParam().points);
    record.averageText = QStringLiteral("4"); // after it: read all the same
    const QString file = tempPath(QStringLiteral("points.cfg"));
    ASSERT_TRUE(QV::WriteConfiguration(file, record).ok);

    RecordedSession &s = newSession();
    if (GetParam().atStartUp) {
        s.session.startUp(file);
    } else {
        s.session.startUp(QString());
        s.session.ReadConfiguration(file);
    }
    // Only the read error is counted here, so a message about something else would not fail this
    // check.
    EXPECT_EQ(s.countMessages(QString::fromLatin1(settingsReadErrorText)), 0)
        << s.messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.session.GetCenter(), 100'000'000);
    EXPECT_EQ(s.session.state().mPointsBox.text, QString::fromLatin1(GetParam().points));
    EXPECT_EQ(s.session.state().averageBox.text, QStringLiteral("4"));
    // A usable count read at start-up sizes the trace, as the 1000 in EveryField shows. Here the
    // trace must stay at 300 points instead of being built for, say, 999999999.
    EXPECT_EQ(s.session.trace().size(), 300);
    // The start refuses the text as it refuses a typed one, and builds no trace from it.
    s.session.SingleSweep_Click();
    // Matched by caption and expected exactly once, so neither a silent refusal nor a repeated one
    // passes.
    EXPECT_EQ(
        std::count_if(s.messages.begin(), s.messages.end(),
                      [](const UserMessage &m) { return m.caption == QLatin1String("Sweep not started"); }),
        1)
        << s.messageTexts().join(QLatin1Char('\n')).toStdString();
    s.session.timer2_Tick();
    // The number of points held and the separate mPoints count are checked side by side, since the
    // two have to agree.
    EXPECT_EQ(s.session.trace().size(), 300);
    EXPECT_EQ(s.session.trace().mPoints, 300);
}

// "0" and "100001" are plain integers, so the refusal has to rest on the range as well as on
// whether the text is a number.
INSTANTIATE_TEST_SUITE_P(SettingsRoundTrip, RefusedPoints,
                         ::testing::Values(PointsRow{"NineDigitsAtStartUp", "999999999", true},
                                           PointsRow{"NineDigitsFromMenu", "999999999", false},
                                           PointsRow{"OneOverTheLimit", "100001", true},
                                           PointsRow{"Zero", "0", true}),
                         [](const auto &row) { return std::string(row.param.name); });

// A speed the box refuses stops the reading there and never reaches the next save.
TEST_F(SettingsRoundTrip, RefusedSpeedIsNotWrittenBack)
{
    // One value lies below and one above what the speed box takes.
    for (const std::int32_t speed : {-1, 10'001}) {
        SCOPED_TRACE(speed);
        SettingsRecord record;
        record.speed = speed;
        const QString in = tempPath(QStringLiteral("speed.cfg"));
        ASSERT_TRUE(QV::WriteConfiguration(in, record).ok);

        RecordedSession &s = newSession();
        s.session.startUp(QString());
        s.session.ReadConfiguration(in);
        EXPECT_EQ(s.countMessages(QString::fromLatin1(settingsReadErrorText)), 1);
        // The box ends at 30 rather than at a value clamped to the nearest bound, and the save
        // below must carry the same 30.
        EXPECT_EQ(s.session.state().speedBox, Decimal::exact(30));

        const QString out = tempPath(QStringLiteral("speed-out.cfg"));
        ASSERT_TRUE(s.session.WriteConfiguration(out));
        SettingsRecord written;
        ASSERT_TRUE(QV::ReadConfiguration(out, written).ok());
        EXPECT_EQ(written.speed, 30);
    }
}

// --- damaged files --------------------------------------------------------------------------------

struct DamagedFile {
    const char *name;
    std::function<void(QByteArray &)> damage; // absent: the file is missing
    bool applied;                             // the fields came through; otherwise nothing changed
    // The texts in the order they are raised; the list is compared whole, so an extra message
    // fails as well as a missing one.
    QStringList messages;
    int portDialogs; // the probe of the file's empty port name ends in the dialog
};

void PrintTo(const DamagedFile &c, std::ostream *os)
{
    *os << c.name;
}

class DamagedFiles : public SessionHarness, public ::testing::WithParamInterface<DamagedFile> {};

// `defaults` and `writer` stand for the two possible outcomes. The reader has to match one of them
// in every row, not a mix of both.
TEST_P(DamagedFiles, FieldsBeforeTheDamageAreAppliedAndTheProbeFollowsTheFile)
{
    const DamagedFile &c = GetParam();
    RecordedSession &defaults = newSession();
    defaults.session.startUp(QString());
    RecordedSession &writer = newSession();
    writer.session.startUp(QString());
    for (const SettingsFieldCase &f : SettingsFieldCases()) {
        if (f.set) {
            ASSERT_TRUE(f.set(writer.session)) << f.name;
        }
    }
    const QString file = tempPath(QStringLiteral("damaged.cfg"));
    ASSERT_TRUE(writer.session.WriteConfiguration(file));
    if (c.damage) {
        // The file object lives only in this block, so it is closed and its data flushed before
        // the reader opens the same path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        c.damage(bytes);
        // Emptying the file first keeps old bytes from trailing a shortened result, and seek(0)
        // makes the write begin at the first byte.
        ASSERT_TRUE(f.resize(0) && f.seek(0) && f.write(bytes) == bytes.size());
    } else {
        ASSERT_TRUE(QFile::remove(file));
    }

    RecordedSession &reader = newSession();
    reader.session.startUp(QString());
    reader.session.ReadConfiguration(file);
    QStringList texts;
    for (const UserMessage &m : reader.messages)
        texts << m.text;
    EXPECT_EQ(texts, c.messages);
    // The rows that apply nothing expect 0: a file that is missing or of another version must not
    // set off the probe of its port name.
    EXPECT_EQ(reader.portDialogs, c.portDialogs);
    const RecordedSession &expected = c.applied ? writer : defaults;
    for (const SettingsFieldCase &f : SettingsFieldCases())
        EXPECT_EQ(f.shown(reader.session), f.shown(expected.session)) << f.name;
}

const QString kReadError = QString::fromLatin1(settingsReadErrorText);

// A wrong version gives two messages, the specific one before the general read error. Cutting four
// bytes harms only the end of the file, so the error comes although the fields are applied, while
// bytes added after the trailer raise no message at all.
INSTANTIATE_TEST_SUITE_P(
    SettingsRoundTrip, DamagedFiles,
    ::testing::Values(
        DamagedFile{"Missing", {}, false, {kReadError}, 0},
        DamagedFile{"OtherVersion",
                    [](QByteArray &b) { b[33] = '1'; }, // "... Version 0.1"
                    false,
                    {QString::fromLatin1(versionMismatchText), kReadError},
                    0},
        DamagedFile{"CutBeforeTheTrailer", [](QByteArray &b) { b.chop(4); }, true, {kReadError}, 1},
        DamagedFile{"BytesAfterTheTrailer", [](QByteArray &b) { b.append("tail"); }, true, {}, 1}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
