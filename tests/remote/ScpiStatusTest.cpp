#include "remote/ScpiStatus.h"
#include "ClientFixture.h"

#include <gtest/gtest.h>

namespace {

using QV::test::ClientFixture;

int number(const QByteArray &answer)
{
    bool ok = false;
    const int n = answer.toInt(&ok);
    return ok ? n : -1;
}

// The sequence a generic instrument driver opens with: *OPC sets operation complete once the sweep
// has ended, the status byte summarises it through *ESE, and reading *ESR? clears it.
TEST(ScpiStatus, GenericDriverSequenceFollowsTheStandard)
{
    ClientFixture f;
    auto &c = f.add();
    EXPECT_EQ(ClientFixture::run(c, "*RST;*CLS;*ESE 1;*SRE 32;*ESE?;*SRE?"), "1;32");
    EXPECT_EQ(ClientFixture::run(c, "*ESR?;*STB?"), "0;0");
    // Without a pending sweep *OPC completes at once.
    EXPECT_EQ(ClientFixture::run(c, "*OPC;*ESR?;*ESR?"), "1;0");

    f.fake.sweepMs = 50;
    EXPECT_EQ(ClientFixture::run(c, ":INIT;*OPC;*ESR?"), "0");
    ASSERT_TRUE(ClientFixture::spinUntil([&] { return number(ClientFixture::run(c, "*STB?")) & 32; }));
    // ESB and, since *SRE enables it, the request bit; nothing else.
    EXPECT_EQ(ClientFixture::run(c, "*STB?"), "96");
    EXPECT_EQ(ClientFixture::run(c, "*ESR?"), "1");
    EXPECT_EQ(ClientFixture::run(c, "*ESR?;*STB?"), "0;0");
    EXPECT_EQ(ClientFixture::nextError(c), "0,\"No error\"");
}

// Errors set the event status bit of their class; the status byte shows a queued error.
TEST(ScpiStatus, ErrorsSetTheirEventBit)
{
    struct Case {
        const char *line;
        int esr;
    };
    const Case cases[] = {
        {":NOPE", QV::EventBit::CommandError},
        {":FREQ:CENT 1 2", QV::EventBit::CommandError},
        {":FREQ:SPAN 2 GHz", QV::EventBit::ExecutionError},
        {":BAND 50kHz", QV::EventBit::ExecutionError},
        {":MMEM:LOAD:STAT \"../x\"", QV::EventBit::ExecutionError},
        {":NOPE;:FREQ:SPAN 2 GHz", QV::EventBit::CommandError | QV::EventBit::ExecutionError},
        {"*IDN?", 0},
    };
    ClientFixture f;
    auto &c = f.add();
    for (const Case &k : cases) {
        ClientFixture::run(c, "*CLS");
        ClientFixture::run(c, k.line);
        EXPECT_EQ(number(ClientFixture::run(c, "*STB?")) & QV::StatusBit::ErrorQueue, k.esr ? 4 : 0)
            << k.line;
        EXPECT_EQ(number(ClientFixture::run(c, "*ESR?")), k.esr) << k.line;
    }
    // A full queue is a device error.
    ClientFixture::run(c, "*CLS");
    for (int i = 0; i < 17; ++i)
        ClientFixture::run(c, ":NOPE");
    EXPECT_EQ(number(ClientFixture::run(c, "*ESR?")), QV::EventBit::CommandError | QV::EventBit::DeviceError);
    EXPECT_EQ(ClientFixture::run(c, ":SYST:ERR:COUN?"), "16");

    struct Code {
        int code;
        int bit;
    };
    for (const Code &k : {Code{-100, 32}, Code{-199, 32}, Code{-200, 16}, Code{-257, 16}, Code{-350, 8},
                          Code{-410, 4}, Code{0, 0}, Code{5, 8}})
        EXPECT_EQ(QV::EventBitForError(k.code), k.bit) << k.code;
}

TEST(ScpiStatus, ErrorQueueAllCountAndVersion)
{
    ClientFixture f;
    auto &c = f.add();
    EXPECT_EQ(ClientFixture::run(c, ":SYST:ERR:ALL?"), "0,\"No error\"");
    ClientFixture::run(c, ":NOPE;:FREQ:SPAN 2 GHz");
    EXPECT_EQ(ClientFixture::run(c, ":SYST:ERR:COUN?"), "2");
    EXPECT_EQ(ClientFixture::run(c, ":SYST:ERR:ALL?"),
              "-113,\"Undefined header\",-222,\"Data out of range\"");
    EXPECT_EQ(ClientFixture::run(c, ":SYST:ERR:COUN?;:SYST:VERS?"), "0;1999.0");
}

// Operation and questionable: conditions as they are, events latched when a condition rises,
// cleared when read, summarised in the status byte through their enable masks.
TEST(ScpiStatus, OperationAndQuestionableRegisters)
{
    ClientFixture f;
    auto &c = f.add();
    EXPECT_EQ(ClientFixture::run(c, ":STAT:OPER:COND?;:STAT:OPER?;:STAT:QUES:COND?;:STAT:QUES?"), "0;0;0;0");
    EXPECT_EQ(ClientFixture::run(c, ":CALC:MEAS MINM;:INIT;*OPC?;:STAT:OPER:COND?"), "1;0");
    EXPECT_EQ(ClientFixture::run(c, ":STAT:OPER?;:STAT:OPER?"), "24;0");

    ClientFixture::run(c, ":STAT:OPER:ENAB 8;:STAT:QUES:ENAB 2048");
    EXPECT_EQ(ClientFixture::run(c, ":STAT:OPER:ENAB?;:STAT:QUES:ENAB?"), "8;2048");
    ClientFixture::run(c, ":INIT:CONT ON");
    ASSERT_TRUE(ClientFixture::spinUntil([&] { return f.fake.sweepInFlight(); }));
    EXPECT_EQ(ClientFixture::run(c, ":STAT:OPER:COND?"), "24");
    EXPECT_EQ(ClientFixture::run(c, "*STB?"), "128");
    ClientFixture::run(c, ":ABOR;:CALC:MEAS OFF");

    f.fake.limitFailed = true;
    emit f.fake.conditionChanged();
    EXPECT_EQ(ClientFixture::run(c, ":STAT:QUES:COND?;*STB?"), "2048;136");
    EXPECT_EQ(ClientFixture::run(c, ":STAT:QUES?;:STAT:QUES?"), "2048;0");
    // A condition that stays up is no new event.
    emit f.fake.conditionChanged();
    EXPECT_EQ(ClientFixture::run(c, ":STAT:QUES?"), "0");

    ClientFixture::run(c, ":STAT:PRES");
    EXPECT_EQ(ClientFixture::run(c, ":STAT:OPER:ENAB?;:STAT:QUES:ENAB?"), "0;0");
    EXPECT_EQ(ClientFixture::run(c, ":STAT:OPER:ENAB 32768"), "");
    EXPECT_TRUE(ClientFixture::nextError(c).startsWith("-222,"));
    EXPECT_EQ(ClientFixture::run(c, "*ESE 256"), "");
    EXPECT_TRUE(ClientFixture::nextError(c).startsWith("-222,"));
    // *SRE cannot enable the request bit itself.
    EXPECT_EQ(ClientFixture::run(c, "*SRE 255;*SRE?"), "191");
}

// Each client has registers of its own, as it has its own error queue.
TEST(ScpiStatus, RegistersArePerClient)
{
    ClientFixture f;
    auto &a = f.add();
    auto &b = f.add();
    ClientFixture::run(a, "*ESE 32;:NOPE");
    EXPECT_EQ(ClientFixture::run(b, "*ESE?;*ESR?;*STB?"), "0;0;0");
    EXPECT_EQ(ClientFixture::run(a, "*STB?"), "36");
}

TEST(ScpiStatus, ResetRestoresStartUpDefaultsButNotTheQueue)
{
    ClientFixture f;
    auto &c = f.add();
    ClientFixture::run(c, ":FREQ:CENT 1e8;:SWE:POIN 1000;:FORM REAL,64;:FORM:BORD SWAP;:AVER:COUN 16;:NOPE");
    ClientFixture::run(c, ":INIT:CONT ON");
    ASSERT_TRUE(f.fake.running());
    EXPECT_EQ(ClientFixture::run(c, "*RST;:FREQ:CENT?;:SWE:POIN?;:FORM?;:FORM:BORD?;:AVER:COUN?;:INIT:CONT?"),
              "150000000;300;ASC;NORM;4;0");
    EXPECT_EQ(f.fake.resets, 1);
    EXPECT_TRUE(ClientFixture::nextError(c).startsWith("-113,"));
    EXPECT_EQ(ClientFixture::run(c, "*RST 1"), "");
    EXPECT_TRUE(ClientFixture::nextError(c).startsWith("-108,"));
    EXPECT_EQ(f.fake.resets, 1);
}

TEST(ScpiStatus, SelfTestAndOptions)
{
    ClientFixture f;
    auto &c = f.add();
    EXPECT_EQ(ClientFixture::run(c, "*TST?;*OPT?"), "0;0");
    f.fake.selfTestCode = 1;
    EXPECT_EQ(ClientFixture::run(c, "*IDN?;*TST?;*IDN?"),
              "Zoraruva,Rodedu,0,1.0.9500.100;1;Zoraruva,Rodedu,0,1.0.9500.100");
    // A client that leaves while its self-test runs is simply not answered.
    auto &gone = f.add();
    ClientFixture::start(gone, "*TST?");
    f.clients.pop_back();
    EXPECT_EQ(ClientFixture::run(c, "*TST?"), "1");
}

} // namespace
