/*
 * Checks the remote commands that deal in limits, files, serial ports and trace data, mostly by
 * sending lines through a ClientFixture client and reading back the answer and the error queue.
 * The fake instrument behind it records which file names reached it and how many sweeps were
 * started, which shows whether a refused command was stopped in time. Order matters within a test,
 * since settings, the last port list and the current trace persist between lines. The rounding
 * test at the end needs no client and calls FormatValues directly.
 */
#include "ClientFixture.h"
#include "core/NumberFormat.h"
#include "core/PlainFileName.h"
#include "remote/ScpiFormat.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using QV::test::ClientFixture;

using Step = ClientFixture::Step;

// The start and stop limits follow from center and span: the default start is 150 MHz - 300 MHz /
// 2 = 0, and the lowest is -1 GHz - 1 GHz / 2 = -1500000000. Turning an automatic choice off picks
// the lowest value, 3000 for the bandwidth, unless a fixed one is already set: 100kHz stays
// 100000.
const Step kLimits[] = {
    {":FREQ:CENT? MIN;CENT? MAX;CENT? DEF", "-1000000000;1000000000;150000000", "0,"},
    {":FREQ:SPAN? MINimum;SPAN? MAXimum;SPAN? DEFault", "0;1000000000;300000000", "0,"},
    {":FREQ:STAR? DEF;:FREQ:STOP? DEF", "0;300000000", "0,"},
    {":FREQ:STAR? MIN;:FREQ:STOP? MAX", "-1500000000;1500000000", "0,"},
    {":FREQ:CENT 1e8;:FREQ:CENT DEF;CENT?", "150000000", "0,"},
    {":FREQ:SPAN MAX;SPAN?", "1000000000", "0,"},
    {":FREQ:SPAN MIN;SPAN?;:FREQ:SPAN DEF", "0", "0,"},
    {":FREQ:CENT? FOO", "", "-224,"},
    {":FREQ:CENT? 5", "", "-224,"},
    {":SWE:POIN? MIN;POIN? MAX;POIN? DEF", "1;100000;300", "0,"},
    {":SWE:POIN MAX;POIN?;POIN DEF;POIN?", "100000;300", "0,"},
    {":BAND? MIN;:BAND? MAX;:BAND? DEF", "3000;600000;AUTO", "0,"},
    {":BAND MAX;:BAND?;:BAND MIN;:BAND?;:BAND DEF;:BAND?", "600000;3000;AUTO", "0,"},
    {":INP:ATT? MIN;ATT? MAX;ATT? DEF", "0;31;AUTO", "0,"},
    {":INP:ATT MAX;ATT?;ATT DEF;ATT?", "31;AUTO", "0,"},
    {":AVER:COUN? MIN;COUN? MAX;COUN? DEF", "2;32;4", "0,"},
    {":AVER:COUN MAX;COUN?;COUN DEF;COUN?", "32;4", "0,"},
    {":CALC:MARK:COUN? MIN;COUN? MAX;COUN? DEF", "0;50;4", "0,"},
    {":CALC:MARK:COUN MAX", "", "0,"},
    // The automatic choices as booleans.
    {":BAND:AUTO OFF;AUTO?;:BAND?", "0;3000", "0,"},
    {":BAND 100kHz;:BAND:AUTO OFF;:BAND?", "100000", "0,"},
    {":BAND:AUTO ON;:BAND?;:BAND:AUTO?", "AUTO;1", "0,"},
    {":BAND:RES:AUTO 0;AUTO?", "0", "0,"},
    {":INP:ATT:AUTO OFF;AUTO?;:INP:ATT?", "0;0", "0,"},
    {":INP:ATT 12;:INP:ATT:AUTO 1;AUTO?;:INP:ATT?", "1;AUTO", "0,"},
    {":AVER ON;:AVER?;:TRAC:MODE?;:AVER:COUN?", "1;AVER;4", "0,"},
    {":AVER:STAT OFF;STAT?;:TRAC:MODE?", "0;WRIT", "0,"},
    {":AVER 2", "", "-224,"},
    {":BAND:AUTO MAYBE", "", "-224,"},
    {":SWE:TIME?", "0.000000", "0,"},
    {":INIT;*OPC?;:SWE:TIME?", "1;0.020000", "0,"},
    {":SWE:TIME 1", "", "-113,"},
};

TEST(ScpiData, LimitsAndAutomaticChoices)
{
    // The sweep time rows rely on the fake's default of 20 ms, which answers as 0.020000, and as
    // 0.000000 before the first sweep has ended.
    ClientFixture f;
    f.runSteps(kLimits);
}

// A remote client names files only by a plain name inside the files folder; anything else is
// refused before it reaches the instrument.
TEST(ScpiData, FileNamesArePlainNamesOrRefused)
{
    struct Case {
        const char *line;
        const char *error;
    };
    // The store rows come first so that the load rows find their files. never.cfg is a plain name
    // and does reach the instrument, which then has nothing stored under it, hence -256 and not
    // -257.
    const Case cases[] = {
        {":MMEM:STOR:STAT \"bench.cfg\"", "0,"},
        {":MMEM:LOAD:STAT \"bench.cfg\"", "0,"},
        {":MMEM:STOR:TRAC TRACE1,\"sweep.csv\"", "0,"},
        {":MMEM:LOAD:TRAC TRACE2,\"sweep.csv\"", "0,"},
        {":MMEM:LOAD:STAT \"never.cfg\"", "-256,\"File name not found; never.cfg\""},
        {":MMEM:STOR:STAT \"../bench.cfg\"", "-257,\"File name error"},
        {":MMEM:STOR:STAT \"/etc/passwd\"", "-257,"},
        {":MMEM:STOR:STAT \"a/b.cfg\"", "-257,"},
        {":MMEM:STOR:STAT \"a\\\\b.cfg\"", "-257,"},
        {":MMEM:STOR:STAT \"C:b.cfg\"", "-257,"},
        {":MMEM:STOR:STAT \"..\"", "-257,"},
        {":MMEM:STOR:STAT \".\"", "-257,"},
        {":MMEM:STOR:STAT \"x..y\"", "-257,"},
        {":MMEM:STOR:STAT \"\"", "-257,"},
        {":MMEM:STOR:STAT 'tab\tname'", "-257,"},
        {":MMEM:LOAD:STAT \"../../etc/shadow\"", "-257,"},
        {":MMEM:STOR:TRAC TRACE1,\"/tmp/x.csv\"", "-257,"},
        {":MMEM:LOAD:TRAC TRACE2,\"../x.csv\"", "-257,"},
        {":MMEM:STOR:TRAC TRACE3,\"x.csv\"", "-224,"},
        {":MMEM:STOR:TRAC \"x.csv\"", "-109,"},
        {":MMEM:STOR:TRAC TRACE1,\"x.csv\",1", "-108,"},
        {":MMEM:STOR:STAT bench", "-104,"},
    };
    ClientFixture f;
    auto &c = f.add();
    for (const Case &k : cases) {
        EXPECT_EQ(ClientFixture::run(c, k.line), "") << k.line;
        EXPECT_TRUE(ClientFixture::nextError(c).startsWith(k.error)) << k.line;
        // Clears whatever is left in the queue, so that one row's errors cannot be taken for the
        // next row's.
        ClientFixture::run(c, "*CLS");
    }
    // Only the names of the first five rows arrive. A refused name in this list would mean that
    // the check came too late.
    EXPECT_EQ(f.fake.filesTouched,
              QStringList({"bench.cfg", "bench.cfg", "sweep.csv", "sweep.csv", "never.cfg"}));

    // A leading dot, a space and letters outside ASCII are all allowed, although the bare names .
    // and .. are not.
    for (const char *name : {"a.cfg", "Sweep 1.csv", "ä.csv", ".hidden"})
        EXPECT_TRUE(QV::IsPlainFileName(QString::fromUtf8(name))) << name;
    // Made of harmless letters only, so it is the length that gets it refused.
    EXPECT_FALSE(QV::IsPlainFileName(QString(256, QLatin1Char('a'))));
}

// Only a port the last list gave may be connected; both are refused while sweeping.
TEST(ScpiData, AnalyzerPortListConnectAndState)
{
    // The port the fake is connected to from the start.
    const QByteArray port = "/dev/serial/by-id/usb-Rodedu-if00";
    ClientFixture f;
    auto &c = f.add();
    EXPECT_EQ(ClientFixture::run(c, ":SYST:COMM:SER:STAT?;:SYST:COMM:SER?"), "CONN;\"" + port + '"');
    // Even the port in use is refused here, because this client has not been given a list yet.
    EXPECT_EQ(ClientFixture::run(c, ":SYST:COMM:SER \"" + port + '"'), "");
    EXPECT_TRUE(ClientFixture::nextError(c).startsWith("-224,"));
    EXPECT_EQ(ClientFixture::run(c, ":SYST:COMM:SER:LIST?"), '"' + port + '"');
    EXPECT_EQ(ClientFixture::run(c, ":SYST:COMM:SER \"" + port + "\";:SYST:COMM:SER:STAT?"), "CONN");
    EXPECT_EQ(ClientFixture::nextError(c), "0,\"No error\"");
    EXPECT_EQ(ClientFixture::run(c, ":SYST:COMM:SER \"/dev/ttyS0\""), "");
    EXPECT_TRUE(ClientFixture::nextError(c).startsWith("-224,"));

    f.fake.analyzerPorts.clear();
    // An empty list still answers, with one empty quoted string, so a client waiting for a reply
    // gets one.
    EXPECT_EQ(ClientFixture::run(c, ":SYST:COMM:SER:LIST?"), "\"\"");

    ClientFixture::run(c, ":INIT:CONT ON");
    // The refused list query leaves nothing in the answer, and the rest of the line still runs.
    EXPECT_EQ(ClientFixture::run(c, ":SYST:COMM:SER:LIST?;*IDN?"), "Zoraruva,Rodedu,0,1.0.9500.100");
    EXPECT_EQ(ClientFixture::nextError(c),
              "-200,\"Execution error; Stop sweeping before changing the serial port\"");
    ClientFixture::run(c, ":ABOR");
}

// :READ:TRACe? starts a sweep and answers its trace; :FETCh:TRACe? waits for the sweep this client
// started, and answers at once when there is none.
TEST(ScpiData, FetchAndReadWaitForTheSweep)
{
    ClientFixture f;
    auto &c = f.add();
    ClientFixture::run(c, ":SWE:POIN 10");
    // There is one comma fewer than there are levels. No sweep has run since the change to 10
    // points, so the fetch answers the 300 levels already held.
    EXPECT_EQ(ClientFixture::run(c, ":FETC:TRAC?").count(','), 299);
    EXPECT_EQ(ClientFixture::run(c, ":READ:TRAC?").count(','), 9);
    // Only the read started a sweep; the fetch before it did not.
    EXPECT_EQ(f.fake.sweepsStarted, 1);
    ClientFixture::run(c, ":SWE:POIN 20");
    // Twenty levels have 19 commas and the *IDN? text has three more. A fetch that did not wait
    // would still answer the old ten levels.
    EXPECT_EQ(ClientFixture::run(c, ":INIT;:FETC:TRAC?;*IDN?").count(','), 19 + 3);
    EXPECT_EQ(ClientFixture::run(c, ":READ:TRAC? TRACE2").count(','), 19);
    EXPECT_EQ(ClientFixture::nextError(c), "0,\"No error\"");

    // A failed sweep leaves its error and no answer.
    f.fake.failNextSweep = QStringLiteral("No answer from the Rodedu");
    EXPECT_EQ(ClientFixture::run(c, ":READ:TRAC?"), "");
    EXPECT_EQ(ClientFixture::nextError(c), "-200,\"Execution error; No answer from the Rodedu\"");
    // From here on no sweep can even start, and the read must report that instead of waiting for
    // one.
    f.fake.refuseChanges = QV::Refusal::message(QStringLiteral("Error sending command to Rodedu"));
    EXPECT_EQ(ClientFixture::run(c, ":READ:TRAC?"), "");
    EXPECT_TRUE(ClientFixture::nextError(c).startsWith("-200,"));
}

// The trace cached per sweep follows the format and the next sweep.
TEST(ScpiData, TraceAnswerFollowsFormatAndSweep)
{
    ClientFixture f;
    auto &c = f.add();
    ClientFixture::run(c, ":SWE:POIN 4;:INIT;*OPC?");
    const QByteArray ascii = ClientFixture::run(c, ":TRAC?");
    EXPECT_EQ(ascii, "-95.000,-35.500,-20.250,-50.000");
    // Four levels of four bytes make 16 bytes, so the header is #216: two digits, then the length.
    EXPECT_TRUE(ClientFixture::run(c, ":FORM REAL,32;:TRAC?").startsWith("#216"));
    EXPECT_EQ(ClientFixture::run(c, ":FORM ASC;:TRAC?"), ascii);
    ClientFixture::run(c, ":SWE:POIN 5;:INIT;*OPC?");
    // Five levels now, which an answer kept from the four-point sweep could not give.
    EXPECT_EQ(ClientFixture::run(c, ":TRAC?").count(','), 4);
}

// ASCII levels are rounded as the trace CSV rounds them: three decimals, half away from zero.
TEST(ScpiData, AsciiLevelsRoundLikeTheTraceCsv)
{
    std::vector<double> values = {0.0005,    -0.0005,   2.0005,     1.2345,      -1.2345, 2.675, -2.675,
                                  1e-9,      -0.0004,   -95.03125,  123456.7895, 0.0,     -0.0,  999.9995,
                                  -999.9995, 0.1 + 0.2, 1e14 + 0.5, -128.0,      4.0005,  8.0015};
    // A fixed seed, so a failing value turns up again at the same index.
    QRandomGenerator rng(7);
    for (int i = 0; i < 200'000; ++i) {
        // The exponent runs from -3 to 6, as the upper bound is left out.
        const double scale = std::pow(10.0, rng.bounded(-3, 7));
        values.push_back((rng.generateDouble() * 2 - 1) * scale);
        // Averages of raw readings: multiples of 1/32 divided by small counts.
        values.push_back((static_cast<int>(rng.bounded(8192)) / 32.0 - 128.0) / (1 + rng.bounded(32)));
        // Raw readings, ties at the third decimal among them (2/32 = 0.0625).
        values.push_back(static_cast<int>(rng.bounded(1 << 16)) / 32.0 - 1024.0);
        // Values a hair from a tie at the third decimal.
        values.push_back((static_cast<int>(rng.bounded(2'000'000)) - 1'000'000 + 0.5) / 1000.0);
    }
    const QByteArray answer = QV::FormatValues(values, 3, QV::ScpiFormat::Ascii, false);
    const QList<QByteArray> fields = answer.split(',');
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(fields.size(), static_cast<qsizetype>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The C locale keeps the decimal point whatever the machine's settings are. The two are
        // compared as text, so the sign of a value that rounds to zero has to agree as well.
        const QString csv = QV::FormatFixed(values[i], 3, QLocale::c());
        ASSERT_EQ(QString::fromLatin1(fields[static_cast<qsizetype>(i)]), csv)
            << i << " " << std::numeric_limits<double>::max_digits10 << " " << values[i];
    }
}

} // namespace
