/*
 * Plays one SCPI client conversation against a fake instrument, written as a table of steps. Each
 * step gives the line sent, the answer expected (empty when none is due) and the start of the
 * error report expected after it. Unit, offset, correction tables and limit lines carry over
 * between steps, so moving or removing a row can change what later rows must expect: the -3.500
 * read after two refused offsets is the value set before them.
 */
#include "ClientFixture.h"

#include <gtest/gtest.h>

namespace {

using QV::test::ClientFixture;

using Step = ClientFixture::Step;

// One conversation over the chain and the limit lines, each step seeing the ones before it.
const Step kChainConversation[] = {
    {":UNIT:POW?", "DB", "0,"},
    {":UNIT:POW DBUV;POW?", "DBUV", "0,"},
    {":UNIT:POWer dbm;:UNIT:POWer?", "DBM", "0,"},
    {":UNIT:POW DBMV;POW?", "DBMV", "0,"},
    {":UNIT:POW DB;POW?", "DB", "0,"},
    {":UNIT:POW WATT", "", "-224,"},
    {":UNIT:POW 3", "", "-104,"},
    {":UNIT:POW DBM", "", "0,"},
    {":DISP:WIND:TRAC:Y:RLEV:OFFS 10;OFFS?", "10.000", "0,"},
    {":DISPlay:WINDow:TRACe:Y:SCALe:RLEVel:OFFSet -3.5 DB;OFFSet?", "-3.500", "0,"},
    {":DISP:TRAC:Y:RLEV:OFFS 10 MHZ", "", "-131,"},
    {":DISP:TRAC:Y:RLEV:OFFS 1e6", "", "-222,"},
    {":DISP:TRAC:Y:RLEV:OFFS?", "-3.500", "0,"},
    // Correction tables by plain name only.
    {":CORR:TABL \"antenna.csv\";TABL?", "\"antenna.csv\"", "0,"},
    {":SENS:CORR:TABL \"cable.csv\";:CORR:TABL?", "\"antenna.csv,cable.csv\"", "0,"},
    {":CORR:TABL \"../etc/passwd\"", "", "-257,\"File name error"},
    {":CORR:TABL \"/tmp/x.csv\"", "", "-257,"},
    {":CORR:TABL \"sub\\\\x.csv\"", "", "-257,"},
    {":CORR:TABL \"\"", "", "-257,"},
    {":CORR:TABL antenna", "", "-104,"},
    {":CORR:TABL \"missing.csv\"", "", "-200,"},
    {":CORR:TABL:CLE \"cable.csv\";:CORR:TABL?", "\"antenna.csv\"", "0,"},
    {":CORR:TABL:CLE \"cable.csv\"", "", "-200,"},
    {":CORR:TABL:CLE;:CORR:TABL?", "\"\"", "0,"},
    // Limit lines: levels in the shown unit.
    {":CALC:LIM1:TYPE?", "UPP", "0,"},
    {":CALC:LIM2:TYPE LOW;TYPE?", "LOW", "0,"},
    {":CALC:LIM1:DATA 150e6,-25,50 MHz,-25;DATA?", "50000000,-25.000,150000000,-25.000", "0,"},
    {":UNIT:POW DBUV;:CALC:LIM1:DATA?", "50000000,81.990,150000000,81.990", "0,"},
    {":UNIT:POW DBM", "", "0,"},
    {":CALC:LIM1:DATA 50e6", "", "-109,"},
    {":CALC:LIM1:DATA 50e6,-25 DB", "", "-131,"},
    {":CALC:LIM1:DATA -1,-25", "", "-222,"},
    {":CALC:LIM1:DATA?", "50000000,-25.000,150000000,-25.000", "0,"},
    {":CALC:LIM1:STAT?", "0", "0,"},
    {":CALC:LIM1:STAT ON;STAT?", "1", "0,"},
    {":CALC:LIM17:STAT ON", "", "-114,"},
    {":CALC:LIM0:FAIL?", "", "-114,"},
    // Line 1's last sweep failed by 5 dB at 100 MHz (set up by the test); line 2 tested nothing.
    {":CALC:LIM1:FAIL?;MARG?;MARG:X?", "1;-5.000;100000000", "0,"},
    {":CALC:LIM2:FAIL?", "0", "0,"},
    {":CALC:LIM2:MARG?", "", "-221,"},
    {":CALC:LIM1:FAIL 1", "", "-113,"},
};

// The limit line entered as -25 in DBM reads back as 81.990 in DBUV: -25 + 106.99, the conversion
// for 50 ohms.
TEST(ScpiLimitCommands, AnswersTheChainConversation)
{
    ClientFixture f;
    // The names the fake can load; missing.csv is not among them, so its step expects -200.
    f.fake.correctionFiles = {QStringLiteral("antenna.csv"), QStringLiteral("cable.csv")};
    QV::LimitResult failed;
    failed.verdict = QV::LimitVerdict::Fail;
    failed.worstMarginDb = -5;
    failed.worstMhz = 100;
    failed.tested = 101;
    f.fake.limitResults = {failed};
    f.runSteps(kChainConversation);
    EXPECT_EQ(f.fake.limitLine(2).type, QV::LimitType::Lower);
    // Reading the line in DBUV must convert only the answer, not the unit the line is stored in.
    EXPECT_EQ(f.fake.limitLine(1).unit, QV::LevelUnit::dBm);
}

} // namespace
