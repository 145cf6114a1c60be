/*
 * Sends SCPI lines through a ScpiClient to a FakeInstrument and checks the answer text, the queued
 * errors and what the instrument was left with. ClientFixture supplies both ends: run() gives back
 * a line's answer, start() only hands the line in, and nextError() takes the oldest entry off one
 * client's error queue. Sweeps end on the event loop, so tests about waiting must let it spin.
 * Settings and errors carry over from line to line within a test, which makes the order of lines
 * matter, while each test builds its own fixture.
 */
#include "ClientFixture.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using QV::FakeInstrument;
using QV::test::ClientFixture;

using Step = ClientFixture::Step;

// One conversation, in order: each step sees what the steps before it changed.
const Step kConversation[] = {
    {"*IDN?", "Zoraruva,Rodedu,0,1.0.9500.100", "0,\"No error\""},
    {":FREQ:CENT 100 MHz", "", "0,"},
    {":FREQuency:CENTer?", "100000000", "0,"},
    {":FREQ:SPAN 2e6;:FREQ:SPAN?", "2000000", "0,"},
    {"FREQ:STAR 99e6;STOP 103e6", "", "0,"},
    {":FREQ:CENT?;SPAN?", "101000000;4000000", "0,"},
    {":SENSe:FREQ:STAR?;:FREQ:STOP?", "99000000;103000000", "0,"},
    {"sense:frequency:center 101.5e6hz;center?", "101500000", "0,"},
    // Refused: out of the boxes' range, or start above stop; nothing changes.
    {":FREQ:SPAN 2000MHZ", "", "-222,\"Data out of range\""},
    {":FREQ:STAR 200e6", "", "-222,"},
    {":FREQ:SPAN?", "4000000", "0,"},
    {":FREQ:CENT 10 dB", "", "-131,"},
    {":FREQ:CENT AUTO", "", "-104,"},
    {":FREQ:CENT", "", "-109,"},
    {":FREQ:CENT 1e999", "", "-222,"},
    {":SWE:POIN 1000;POIN?", "1000", "0,"},
    {":SWE:POIN 0", "", "-222,"},
    {":SWE:POIN 10.5", "", "-224,"},
    {":BAND 10kHz;:BAND?", "10000", "0,"},
    {":BAND:RES 600000;:BANDwidth:RESolution?", "600000", "0,"},
    {":BWID 20kHz", "", "-224,\"Illegal parameter value\""},
    {":BAND AUTO;:BAND?", "AUTO", "0,"},
    {":INP:ATT 10;ATT?", "10", "0,"},
    {":INPut:ATTenuation 31 dB;ATT?", "31", "0,"},
    {":INP:ATT 32", "", "-222,"},
    {":INP:ATT?", "31", "0,"},
    {":INP:ATT auto;ATT?", "AUTO", "0,"},
    {":TRAC:MODE MAXH;MODE?", "MAXH", "0,"},
    {":AVER:COUN 8;COUN?", "8", "0,"},
    {":TRAC:MODE?", "MAXH", "0,"},
    {":TRAC:MODE AVER;MODE?", "AVER", "0,"},
    {":AVER:COUN 16;COUN?", "16", "0,"},
    {":AVER:COUN 3", "", "-224,"},
    {":TRAC:MODE MINHold;MODE?", "MINH", "0,"},
    {":TRAC:MODE WRITe;MODE?", "WRIT", "0,"},
    {":TRAC:MODE FOO", "", "-224,"},
    {":CALC:MARK:COUN 2", "", "0,"},
    {":CALC:MARK:COUN 51", "", "-222,"},
    {":CALC:MEAS MINM;MEAS?", "MINM", "0,"},
    {":CALC:MEAS DIST;MEAS?", "DIST", "0,"},
    {":CALC:MEAS BOGUS", "", "-224,"},
    {":FORM?", "ASC", "0,"},
    {":FORM REAL;FORM?", "REAL,32", "0,"},
    {":FORM:DATA REAL,64;:FORM?", "REAL,64", "0,"},
    {":FORM REAL,16", "", "-224,"},
    {":FORM ASC;:FORM:BORD SWAP;BORD?", "SWAP", "0,"},
    // FORMat is a root node, so a relative BORDer after it starts from the root.
    {":FORM ASC;BORD NORM", "", "-113,"},
    {":FORM:BORD NORM;BORD?", "NORM", "0,"},
    {":INIT:CONT?", "0", "0,"},
    {":FOO?", "", "-113,\"Undefined header\""},
    {"*IDN", "", "-113,"},
    {":ABOR?", "", "-113,"},
    {":FREQ:CENT:FOO 1", "", "-113,"},
    {"*IDN? 1", "", "-108,"},
    {":CALC:MARK0:X?", "", "-114,"},
    {":CALC:MARK3:X?", "", "-221,\"Settings conflict; marker 3 is not shown\""},
    // A relative header continues the previous one's path, or else starts from the root.
    {":FREQ:CENT 1e8;SPAN 1e6;:FREQ:SPAN?", "1000000", "0,"},
    {"FREQ:CENT 2e8;FREQ:CENT?", "200000000", "0,"},
    // An execution error does not stop the line; a syntax error drops the rest of it.
    {"*IDN?;:FOO;*OPC?", "Zoraruva,Rodedu,0,1.0.9500.100;1", "-113,"},
    {"*IDN?;FREQ:CENT 1 2;*OPC?", "Zoraruva,Rodedu,0,1.0.9500.100", "-102,\"Syntax error;"},
    {"\x01\x02\xff", "", "-102,"},
    {"", "", "0,"},
    {"*CLS", "", "0,\"No error\""},
};

// The rows build on each other, so adding or moving one can change the answers further down. For
// example, start 99 MHz and stop 103 MHz give center 101000000 and span 4000000, and that span
// must still be there after the refused :FREQ:SPAN 2000MHZ and :FREQ:STAR 200e6.
TEST(ScpiClient, AnswersTheConversationTable)
{
    ClientFixture f;
    f.runSteps(kConversation);
}

TEST(ScpiClient, LongLineRunsInTurnsAndAnswersAsOneLine)
{
    ClientFixture f;
    auto &c = f.add();
    // A hundred queries on one line are enough work that the client has to break off and resume
    // through the event loop.
    QByteArrayList queries(100, "*IDN?");
    QByteArrayList answers(100, "Zoraruva,Rodedu,0,1.0.9500.100");
    ClientFixture::start(c, queries.join(';'));
    // The event loop gets its turn before the line is done.
    EXPECT_FALSE(c.client->idle());
    // Ends the test on a timeout, so that a half-finished answer is not compared below.
    ASSERT_TRUE(ClientFixture::spinUntil([&] { return c.client->idle(); }));
    // The turns must not show in the output: the answers are joined by semicolons, with a single
    // newline after the last.
    EXPECT_EQ(c.output, answers.join(';') + '\n');
}

TEST(ScpiClient, ErrorQueueHoldsSixteenThenOverflows)
{
    ClientFixture f;
    auto &c = f.add();
    // Twenty errors are four more than the queue has room for.
    for (int i = 0; i < 20; ++i)
        ClientFixture::run(c, ":FOO");
    // The oldest fifteen errors survive. The sixteenth place is given to the overflow entry, and
    // the errors after it are lost, so the queue is empty once -350 has been read.
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(ClientFixture::nextError(c).startsWith("-113,")) << i;
    EXPECT_EQ(ClientFixture::nextError(c), "-350,\"Queue overflow\"");
    EXPECT_EQ(ClientFixture::nextError(c), "0,\"No error\"");
}

TEST(ScpiClient, RefusalWithTheWindowsMessageIsAnExecutionErrorAndChangesNothing)
{
    ClientFixture f;
    auto &c = f.add();
    // The fake answers every setter and sweep request with this refusal until it is cleared.
    f.fake.refuseChanges = QV::Refusal::message(QStringLiteral("Error sending command to Rodedu"));
    // Three commands are refused and each queues its own error, yet the line runs on to *OPC?.
    // That answers at once, as the refused :INIT left no sweep to wait for.
    EXPECT_EQ(ClientFixture::run(c, ":FREQ:CENT 1e8;:SWE:POIN 1000;:INIT;*OPC?"), "1");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ClientFixture::nextError(c), "-200,\"Execution error; Error sending command to Rodedu\"");
    EXPECT_EQ(ClientFixture::nextError(c), "0,\"No error\"");
    // These are the fake's starting values, read directly and not through the client.
    EXPECT_EQ(f.fake.centerHz(), 150'000'000);
    EXPECT_EQ(f.fake.points(), 300);
    EXPECT_EQ(f.fake.sweepsStarted, 0);
}

TEST(ScpiClient, OpcAfterInitAnswersOnlyOnceTheSweepHasEnded)
{
    ClientFixture f;
    auto &c = f.add();
    // A longer sweep than the default leaves a clear gap in which an answer sent too early would
    // be noticed.
    f.fake.sweepMs = 50;
    bool endedBeforeAnswer = false;
    // The flag is worked out anew at every output, so it has to be read right after the answer it
    // is about. Once a second sweep has started, sweepsStarted is 2 and a later output would set
    // it to false.
    QObject::connect(c.client.get(), &QV::ScpiClient::output, c.client.get(),
                     [&] { endedBeforeAnswer = f.fake.sweepsStarted == 1 && !f.fake.sweepInFlight(); });
    // Set before the sweep, because the marker and measurement answers below are taken from the
    // sweep's results.
    ClientFixture::run(c, ":CALC:MARK:COUN 2;:CALC:MEAS MINM");
    EXPECT_EQ(ClientFixture::run(c, ":INIT;*OPC?"), "1");
    EXPECT_TRUE(endedBeforeAnswer);
    // The last complete sweep's markers and measurement, in the chart's order.
    EXPECT_EQ(ClientFixture::run(c, ":CALC:MARK:COUN?"), "2");
    // The 300 points from 0 to 300 MHz are 300000000 / 299 = 1003344.48 Hz apart, so the strongest
    // carrier at point 150 reads 150501672 Hz, in whole Hz. Marker 2 below is at point 75, which
    // gives 75250836.
    EXPECT_EQ(ClientFixture::run(c, ":CALC:MARK1:X?;:CALC:MARK1:Y?"), "150501672;-20.250");
    EXPECT_EQ(ClientFixture::run(c, ":CALC:MARK2:X?;Y?"), "75250836;-35.500");
    // Range is the maximum less the minimum: -20.25 - (-95.00) = 74.75.
    EXPECT_EQ(ClientFixture::run(c, ":CALC:MEAS:RES?"), "\"Min=-95.00dB, Max=-20.25dB, Range=74.75dB\"");
    // *WAI holds the rest of the line the same way, without an answer of its own.
    EXPECT_EQ(ClientFixture::run(c, ":INIT;*WAI;:SWE:POIN?"), "300");
    EXPECT_EQ(f.fake.sweepsStarted, 2);
    EXPECT_FALSE(f.fake.sweepInFlight());
}

TEST(ScpiClient, BandMeasurementsAnswerNumbers)
{
    // The choice is sent in a long form, while the query must answer with the short form.
    struct Case {
        const char *choice;
        const char *query;
        const char *result;
    };
    // Channel power in dB; the occupied bandwidth and its edges in whole Hz; ACPR with NaN for a
    // channel outside the sweep.
    const Case cases[] = {
        {"CPOWer", "CPOW", "-20.000"},
        {"OBW", "OBW", "1980000,99010000,100990000"},
        {"ACPR", "ACPR", "-10.000,-60.000,-40.000,-41.500,9.91E+37"},
    };
    ClientFixture f;
    auto &c = f.add();
    // One client goes through all the choices, so each one replaces the measurement before it.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.choice);
        ClientFixture::run(c, QByteArray(":CALC:MEAS ") + k.choice);
        EXPECT_EQ(ClientFixture::run(c, ":CALC:MEAS?"), k.query);
        // A new sweep for every choice, so that the result read next belongs to this measurement.
        // For OBW the three numbers agree with each other: 100990000 - 99010000 = 1980000.
        EXPECT_EQ(ClientFixture::run(c, ":INIT;*OPC?"), "1");
        EXPECT_EQ(ClientFixture::run(c, ":CALC:MEAS:RES?"), k.result);
    }
}

// MEASure, the spelling other instruments' scripts use, is a long form beside MEASurement; the short
// form MEAS stays, and a word that is neither is no header.
TEST(ScpiClient, MeasurementNodeTakesBothLongFormsAndTheShortForm)
{
    // The :RESult? rows need the sweep that :INIT;*OPC? completes in the same or an earlier row.
    // MEASur, MEASurem and MEASures are there because matching by prefix alone would let them
    // through.
    const Step steps[] = {
        {":CALCulate:MEASure CPOWer;:CALCulate:MEASure?", "CPOW", "0,"},
        {":INIT;*OPC?;:CALCulate:MEASure:RESult?", "1;-20.000", "0,"},
        {":CALCulate:MEASurement:RESult?", "-20.000", "0,"},
        {":CALCulate:MEASurement OBWidth;:CALCulate:MEASurement?", "OBW", "0,"},
        {":INIT;*OPC?;:CALCulate:MEASure:RESult?", "1;1980000,99010000,100990000", "0,"},
        {":calculate:measure acpr;:CALC:MEAS?", "ACPR", "0,"},
        {":INIT;*OPC?;:CALC:MEAS:RES?", "1;-10.000,-60.000,-40.000,-41.500,9.91E+37", "0,"},
        {":CALCulate:MEASure:RESult?;:CALCulate:MEASurement:RESult?",
         "-10.000,-60.000,-40.000,-41.500,9.91E+37;-10.000,-60.000,-40.000,-41.500,9.91E+37", "0,"},
        // A relative header after either form continues its path.
        {":CALCulate:MEASure OFF;MEASurement?", "OFF", "0,"},
        {":CALC:MEASure:OBWidth:PERCent 95;:CALCulate:MEASurement:OBW:PERC?", "95.00", "0,"},
        {":CALCulate:MEASur?", "", "-113,"},
        {":CALCulate:MEASurem?", "", "-113,"},
        {":CALCulate:MEASures?", "", "-113,"},
    };
    ClientFixture f;
    f.runSteps(steps);
}

// Each band setting with its query, MINimum/MAXimum/DEFault and the refusals that leave it as it was.
TEST(ScpiClient, BandSettingsHaveQueriesLimitsAndRefusals)
{
    // Every group of refusals is followed by a plain query that shows the old value still in
    // place, such as 99.99 after five bad percentages. A number outside the limits gives -222, a
    // wrong unit -131, an unknown word -104 and a missing value -109.
    const Step steps[] = {
        {":CALC:MEAS:OBW:PERC?;:CALC:MEAS:BAND?", "99.00;MARK", "0,"},
        {":CALC:MEAS:OBW:PERC 99.5;PERC?", "99.50", "0,"},
        {":CALC:MEAS:OBW:PERC 90 PCT;PERC?", "90.00", "0,"},
        {":CALC:MEAS:OBW:PERC? MIN;PERC? MAX;PERC? DEF", "1.00;99.99;99.00", "0,"},
        {":CALC:MEAS:OBW:PERC MAX;PERC?", "99.99", "0,"},
        {":CALC:MEAS:OBW:PERC 100", "", "-222,"},
        {":CALC:MEAS:OBW:PERC 0.5", "", "-222,"},
        {":CALC:MEAS:OBW:PERC 50 HZ", "", "-131,"},
        {":CALC:MEAS:OBW:PERC ALL", "", "-104,"},
        {":CALC:MEAS:OBW:PERC", "", "-109,"},
        {":CALC:MEAS:OBW:PERC?", "99.99", "0,"},
        {":CALC:MEAS:OBW:PERC DEF;PERC?", "99.00", "0,"},
        {":CALC:MEAS:ACPR:MAIN:WIDT 3 MHZ;WIDT?", "3000000", "0,"},
        {":CALC:MEAS:ACPR:SPAC 5e6;SPAC?", "5000000", "0,"},
        {":CALC:MEAS:ACPR:ADJ:WIDT 2500 kHz;WIDT?", "2500000", "0,"},
        {":CALCulate:MEASurement:ACPR:ADJacent:WIDTh?", "2500000", "0,"},
        {":CALC:MEAS:ACPR:SPAC? MIN;SPAC? MAX;SPAC? DEF", "0;1000000000;0", "0,"},
        {":CALC:MEAS:ACPR:MAIN:WIDT? MAX;:CALC:MEAS:ACPR:ADJ:WIDT? DEF", "1000000000;0", "0,"},
        {":CALC:MEAS:ACPR:SPAC 2 GHZ", "", "-222,"},
        {":CALC:MEAS:ACPR:SPAC -1 MHZ", "", "-222,"},
        {":CALC:MEAS:ACPR:MAIN:WIDT 3 DB", "", "-131,"},
        {":CALC:MEAS:ACPR:MAIN:WIDT WIDE", "", "-104,"},
        {":CALC:MEAS:ACPR:SPAC?;:CALC:MEAS:ACPR:MAIN:WIDT?", "5000000;3000000", "0,"},
        {":CALC:MEAS:ACPR:MAIN:WIDT DEF;WIDT?", "0", "0,"},
        {":CALC:MEAS:ACPR:SPAC MAX;SPAC?", "1000000000", "0,"},
        {":CALC:MEAS:BAND SWEep;BAND?", "SWE", "0,"},
        {":CALC:MEAS:BAND MARK;BAND?", "MARK", "0,"},
        {":CALC:MEAS:BAND M1", "", "-224,"},
        {":CALC:MEAS:BAND? MAX", "", "-108,"},
    };
    ClientFixture f;
    f.runSteps(steps);
    // What the accepted rows add up to: the percentage and the main width went back to their
    // defaults of 99 and 0, the spacing ended at its maximum of 1 GHz, and the adjacent width kept
    // the 2500 kHz set earlier.
    const QV::BandSetup expected{99.0, 0, 1'000'000'000, 2'500'000, QV::BandChoice::Markers};
    EXPECT_TRUE(f.fake.bandSetup() == expected);
}

TEST(ScpiClient, InitDuringARunWaitsForTheNextSweepThatStarts)
{
    ClientFixture f;
    auto &c = f.add();
    f.fake.sweepMs = 40;
    // The two ids follow the instrument's own signals, so the test can tell which sweep the client
    // waited for.
    quint64 inFlight = 0;
    quint64 lastEnded = 0;
    QObject::connect(&f.fake, &FakeInstrument::sweepStarted, &f.fake, [&](quint64 id) { inFlight = id; });
    QObject::connect(&f.fake, &FakeInstrument::sweepEnded, &f.fake, [&](quint64 id) { lastEnded = id; });
    ClientFixture::run(c, ":INIT:CONT ON");
    // :INIT has to arrive in the middle of a sweep, otherwise there would be no sweep in flight to
    // tell apart from the next one.
    ASSERT_TRUE(ClientFixture::spinUntil([&] { return f.fake.sweepInFlight(); }));
    const quint64 atInit = inFlight;
    // The second 1 shows that :INIT did not turn the continuous run into a single sweep.
    EXPECT_EQ(ClientFixture::run(c, ":INIT;*OPC?;:INIT:CONT?"), "1;1");
    // Ids grow from sweep to sweep, so a greater one means that a sweep begun after :INIT has
    // ended, and not just the one that was in flight.
    EXPECT_GT(lastEnded, atInit);
    EXPECT_TRUE(f.fake.running());

    // A run stopped before its next sweep: the wait ends with the sweep in flight.
    ASSERT_TRUE(ClientFixture::spinUntil([&] { return f.fake.sweepInFlight(); }));
    // A second client is needed because the first one is held up in its own *OPC? and cannot send
    // :ABOR.
    auto &other = f.add();
    // start() instead of run(), since this answer comes only after the other client has acted.
    ClientFixture::start(c, ":INIT;*OPC?");
    EXPECT_FALSE(c.client->idle());
    // With the run stopped, the sweep the first client waits for will not start. Its wait must
    // fall back to the sweep in flight or it would hang.
    ClientFixture::run(other, ":ABOR");
    ASSERT_TRUE(ClientFixture::spinUntil([&] { return c.client->idle(); }));
    EXPECT_EQ(c.output, "1\n");
    EXPECT_FALSE(f.fake.running());
}

TEST(ScpiClient, MessagesGoToTheClientTheyConcern)
{
    ClientFixture f;
    auto &a = f.add();
    auto &b = f.add();
    // The same text is used for every case below, so only the client that receives it makes the
    // difference.
    const QByteArray lost = "-200,\"Execution error; Serial port lost\"";

    // Raised while a's command runs: a's alone.
    f.fake.raiseOnChange = QStringLiteral("Serial port lost");
    // The fake raises the message from inside the setter, while this client's command is still
    // being carried out.
    ClientFixture::run(a, ":SWE:POIN 500");
    EXPECT_EQ(ClientFixture::nextError(a), lost);
    EXPECT_EQ(ClientFixture::nextError(b), "0,\"No error\"");

    // A failed sweep: the client that started it.
    f.fake.failNextSweep = QStringLiteral("Serial port lost");
    // A failed sweep still completes the operation, so *OPC? answers 1 and the failure shows only
    // in the error queue.
    EXPECT_EQ(ClientFixture::run(b, ":INIT;*OPC?"), "1");
    EXPECT_EQ(ClientFixture::nextError(b), lost);
    EXPECT_EQ(ClientFixture::nextError(a), "0,\"No error\"");

    // Raised outside any command: everyone.
    emit f.fake.messageRaised(QStringLiteral("Serial port lost"));
    EXPECT_EQ(ClientFixture::nextError(a), lost);
    EXPECT_EQ(ClientFixture::nextError(b), lost);

    // A sweep failure once its starter has gone: everyone left.
    ClientFixture::run(b, ":INIT");
    // b was added second and is gone after this line, so its reference must not be used again.
    f.clients.erase(f.clients.begin() + 1);
    f.fake.failNextSweep = QStringLiteral("Serial port lost");
    // The count of 2 is b's earlier sweep and this one. The count alone would be reached while the
    // sweep is still running, before its failure has been reported.
    ASSERT_TRUE(
        ClientFixture::spinUntil([&] { return f.fake.sweepsStarted == 2 && !f.fake.sweepInFlight(); }));
    EXPECT_EQ(ClientFixture::nextError(a), lost);
}

// The levels back from an answer in each format, to compare with what the instrument holds.
QList<double> decode(const QByteArray &answer, const char *format, bool swapped)
{
    // A malformed block gives an empty list, which then fails the caller's comparison of sizes.
    QList<double> out;
    // An empty answer still splits into one empty field and so decodes to a single 0.
    if (std::strcmp(format, "ASC") == 0) {
        for (const QByteArray &v : answer.split(','))
            out.append(v.toDouble());
        return out;
    }
    // Any format other than the exact text REAL,32 is read as eight bytes a value.
    const int width = std::strcmp(format, "REAL,32") == 0 ? 4 : 8;
    if (!answer.startsWith('#'))
        return out;
    // The digit after # tells how many digits the length has. 1001 values of four bytes begin with
    // #44004: four digits, 4004 bytes, and the data from offset 6.
    const int digits = answer.at(1) - '0';
    const qsizetype length = answer.mid(2, digits).toLongLong();
    const QByteArray bytes = answer.mid(2 + digits);
    // The data must fill the announced length exactly and divide into whole values, which also
    // keeps the loop from reading past the end.
    if (bytes.size() != length || length % width != 0)
        return out;
    for (qsizetype i = 0; i < length; i += width) {
        const uchar *p = reinterpret_cast<const uchar *>(bytes.constData() + i);
        if (width == 4) {
            // The byte order is settled on the integer first. The copy then takes over the bit
            // pattern as a float, where a cast would convert the number.
            const quint32 bits = swapped ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
            float v;
            std::memcpy(&v, &bits, 4);
            out.append(v);
        } else {
            const quint64 bits = swapped ? qFromLittleEndian<quint64>(p) : qFromBigEndian<quint64>(p);
            double v;
            std::memcpy(&v, &bits, 8);
            out.append(v);
        }
    }
    return out;
}

TEST(ScpiClient, TracesInEveryFormatAndByteOrder)
{
    ClientFixture f;
    auto &c = f.add();
    // 1001 points divide the default 300 MHz span into 1000 steps of exactly 300 kHz, so the
    // frequencies lose nothing when they are written in whole Hz.
    ASSERT_EQ(ClientFixture::run(c, ":SWE:POIN 1001;:INIT;*OPC?"), "1");
    const QList<double> live = f.fake.liveLevels();
    const QList<double> stored = f.fake.storedLevels();
    const QList<double> hz = f.fake.frequenciesHz();
    ASSERT_EQ(live.size(), 1001);

    struct Case {
        const char *format;
        const char *order;
        double tolerance;
    };
    // Three decimals are off by at most 0.0005. A 32-bit float between 64 and 128 is off by less
    // than 4e-6, within the 1e-5 allowed. 64-bit floats must match exactly.
    const Case cases[] = {{"ASC", "NORM", 0.0005},
                          {"REAL,32", "NORM", 1e-5},
                          {"REAL,32", "SWAP", 1e-5},
                          {"REAL,64", "NORM", 0},
                          {"REAL,64", "SWAP", 0}};
    for (const Case &k : cases) {
        const bool swapped = std::strcmp(k.order, "SWAP") == 0;
        ClientFixture::run(c, QByteArray(":FORM ") + k.format + ";:FORM:BORD " + k.order);
        // The first two queries both ask for the live trace, as TRACE1 is the default; TRACE2 is
        // the stored one.
        for (const char *query : {":TRAC?", ":TRAC:DATA? TRACE1", ":TRAC? TRACE2"}) {
            const QList<double> expected = std::strcmp(query, ":TRAC? TRACE2") == 0 ? stored : live;
            const QList<double> got = decode(ClientFixture::run(c, query), k.format, swapped);
            ASSERT_EQ(got.size(), expected.size()) << k.format << " " << k.order << " " << query;
            for (qsizetype i = 0; i < got.size(); ++i)
                ASSERT_NEAR(got[i], expected[i], k.tolerance) << k.format << " " << query << " @" << i;
        }
        // Frequencies are 64-bit floats in either binary format, exact to the Hz.
        const bool ascii = std::strcmp(k.format, "ASC") == 0;
        // The format handed to decode() differs from the one set: under REAL,32 the levels take
        // four bytes but the frequencies take eight.
        const QList<double> x = decode(ClientFixture::run(c, ":TRAC:X?"), ascii ? "ASC" : "REAL,64", swapped);
        ASSERT_EQ(x.size(), hz.size()) << k.format;
        for (qsizetype i = 0; i < x.size(); ++i)
            ASSERT_EQ(x[i], hz[i]) << k.format << " @" << i;
    }
    // ASCII: levels with three decimals, frequencies in whole Hz.
    ClientFixture::run(c, ":FORM ASC");
    EXPECT_TRUE(ClientFixture::run(c, ":TRAC?").startsWith("-95.000,-94.875,-94.750,"));
    EXPECT_TRUE(ClientFixture::run(c, ":TRAC:X?").startsWith("0,300000,600000,"));
    // An unknown trace name gives no answer at all, only the error.
    EXPECT_EQ(ClientFixture::run(c, ":TRAC? TRACE3"), "");
    EXPECT_TRUE(ClientFixture::nextError(c).startsWith("-224,"));
}

TEST(ScpiClient, ScreenDumpIsAPngInABlockOrAnExecutionError)
{
    ClientFixture f;
    auto &c = f.add();
    const QByteArray answer = ClientFixture::run(c, ":HCOP:SDUM:DATA?");
    ASSERT_TRUE(answer.startsWith('#'));
    const int digits = answer.at(1) - '0';
    const QByteArray png = answer.mid(2 + digits);
    // The announced length must cover the rest of the answer exactly, with no byte missing or left
    // over.
    EXPECT_EQ(png.size(), answer.mid(2, digits).toLongLong());
    // The eight-byte signature that every PNG file starts with.
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));

    f.fake.captureFailure = QStringLiteral("Capture failed: no picture from Rodedu");
    // The failed capture adds neither text nor a semicolon, and the query after it is still
    // answered.
    EXPECT_EQ(ClientFixture::run(c, ":HCOP:SDUM:DATA?;*IDN?"), "Zoraruva,Rodedu,0,1.0.9500.100");
    EXPECT_EQ(ClientFixture::nextError(c),
              "-200,\"Execution error; Capture failed: no picture from Rodedu\"");
}

} // namespace
