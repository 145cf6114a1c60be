/*
 * Checks the text commands for the device and the oscillator arithmetic behind some of them.
 * FormatCommand fills a command's pattern with its arguments, Correct shifts a frequency by parts
 * per billion, and OscillatorCommands joins both into a select line and a set line for each stage
 * that is switched on. Small builders start from default settings, which send nothing, so a case
 * states only what differs.
 */
#include "sweep/DeviceCommands.h"
#include "sweep/Oscillators.h"

#include <gtest/gtest.h>

namespace {

using QV::Decimal;
using QV::DeviceCommand;

TEST(DeviceCommandsTest, FormatsEveryCommandAsPlainDecimals)
{
    // Frequencies are passed as 64-bit values because 4,400,000,000 exceeds 32 bits, and they must
    // print without grouping or exponent. The bandwidth is a double in kHz that shows decimals
    // only when it has some: 3 but 0.5.
    const std::pair<QString, const char *> cases[] = {
        {QV::FormatCommand(DeviceCommand::Attenuate, {QStringLiteral("auto")}), "attenuate auto"},
        {QV::FormatCommand(DeviceCommand::Attenuate, {QStringLiteral("10")}), "attenuate 10"},
        {QV::FormatCommand(DeviceCommand::SelectOscillator, {std::int64_t{5}}), "v 5"},
        {QV::FormatCommand(DeviceCommand::SetOscillator, {std::int64_t{4'400'000'000}}), "o 4400000000"},
        {QV::FormatCommand(DeviceCommand::SetOscillator, {std::int64_t{-10'700'000}}), "o -10700000"},
        {QV::FormatCommand(DeviceCommand::Pause), "pause"},
        {QV::FormatCommand(DeviceCommand::RbwAuto), "rbw auto"},
        {QV::FormatCommand(DeviceCommand::Rbw, {3000 / 1000.0}), "rbw 3"},
        {QV::FormatCommand(DeviceCommand::Rbw, {600000 / 1000.0}), "rbw 600"},
        {QV::FormatCommand(DeviceCommand::Rbw, {0.5}), "rbw 0.5"},
        {QV::FormatCommand(DeviceCommand::Resume), "resume"},
        {QV::FormatCommand(DeviceCommand::Version), "version"},
        {QV::FormatCommand(DeviceCommand::Info), "info"},
        {QV::spurNoiseBox_SelectedIndexChanged(3), "p 0 3"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(text.toStdString(), expected);
}

TEST(DeviceCommandsTest, TableIsIndexedByCommand)
{
    int i = 0;
    for (const QV::DeviceCommandSpec &spec : QV::DeviceCommandTable()) {
        // An entry's position must equal its enum value; an entry out of place would make a lookup
        // by command return another command's pattern.
        EXPECT_EQ(static_cast<int>(spec.command), i++) << spec.pattern;
        EXPECT_EQ(QString::fromLatin1(spec.pattern).count(QLatin1Char('{')), spec.arguments) << spec.pattern;
    }
}

TEST(CorrectTest, PartsPerBillionTruncatedTowardZero)
{
    struct Case {
        std::int64_t freq;
        // The oscillator number is not the index of its correction: 4 and 5 share slot 3, while 1
        // and 6 ignore the slots filled here.
        int lo;
        int slot;
        int correction;
        std::int64_t expected;
    };
    // The corrected sum is cut, not the shift. For 433,800,000 Hz at -1000 the shift is -433.8,
    // and 433,799,566.2 becomes 433,799,566; cutting the shift first would give 433,799,567.
    const Case cases[] = {
        {433'800'000, 2, 2, 1000, 433'800'433}, {433'800'000, 2, 2, -1000, 433'799'566},
        {100'000'000, 0, 0, 1, 100'000'000},    {100'000'000, 0, 0, -1, 99'999'999},
        {100'000'000, 4, 3, -1, 99'999'999},    {100'000'000, 1, 0, 1000, 100'000'000},
        {100'000'000, 6, 3, 1000, 100'000'000}, {-100'000'000, 5, 3, 10, -100'000'001},
    };
    for (const Case &c : cases) {
        QV::OscillatorSettings s;
        s.corrections[static_cast<std::size_t>(c.slot)] = Decimal::exact(c.correction);
        EXPECT_EQ(QV::Correct(c.freq, c.lo, s), c.expected) << c.freq << " LO " << c.lo;
    }
}

struct OscillatorCase {
    const char *name;
    QV::OscillatorSettings settings;
    std::vector<const char *> commands;
};

QV::OscillatorSettings SigGen1(int correction)
{
    QV::OscillatorSettings s;
    s.sigGen1LOBox = QStringLiteral("2");
    s.sigGen1Box = Decimal::exact(433'800'000);
    // Slot 2 belongs to oscillator 2 chosen above; a correction in another slot would leave the
    // frequency unchanged.
    s.corrections[2] = Decimal::exact(correction);
    return s;
}

// The -10.7 MHz offset is added to the first IF of 433.8 MHz, giving 423.1 MHz, or with the direct
// check to the center of 150 MHz, giving 139.3 MHz.
QV::OscillatorSettings Tracking(bool direct)
{
    QV::OscillatorSettings s;
    s.trackingLOBox = QStringLiteral("4");
    s.trackingBox = Decimal::exact(-10'700'000);
    s.directCheck = direct;
    return s;
}

// With all three stages on, the tracking pair comes first, then the first and the second
// generator.
QV::OscillatorSettings AllThree()
{
    QV::OscillatorSettings s = Tracking(false);
    s.sigGen1LOBox = QStringLiteral("0");
    s.sigGen1Box = Decimal::exact(100'000'005, 1); // 10,000,000.5: the fraction is cut
    s.sigGen2LOBox = QStringLiteral("5");
    s.sigGen2Box = Decimal::exact(20'000'000);
    return s;
}

TEST(OscillatorCommandsTest, SendsEachSwitchedOnStageInOrder)
{
    const OscillatorCase cases[] = {
        {"startUp", QV::OscillatorSettings{}, {}},
        {"sigGenPlus", SigGen1(1000), {"v 2", "o 433800433"}},
        {"sigGenMinus", SigGen1(-1000), {"v 2", "o 433799566"}},
        {"trackingFirstIF", Tracking(false), {"v 4", "o 423100000"}},
        {"trackingDirect", Tracking(true), {"v 4", "o 139300000"}},
        {"allThree", AllThree(), {"v 4", "o 423100000", "v 0", "o 10000000", "v 5", "o 20000000"}},
    };
    for (const OscillatorCase &c : cases) {
        std::vector<QString> commands;
        EXPECT_TRUE(QV::OscillatorCommands(150'000'000, 433'800'000, c.settings, commands)) << c.name;
        // Stops the test on a length mismatch, because the loop below indexes both lists.
        ASSERT_EQ(commands.size(), c.commands.size()) << c.name;
        for (std::size_t i = 0; i < commands.size(); ++i)
            EXPECT_EQ(commands[i].toStdString(), c.commands[i]) << c.name;
    }
}

TEST(OscillatorCommandsTest, StopsAtAnOscillatorTextThatIsNoNumber)
{
    QV::OscillatorSettings s = AllThree();
    s.sigGen1LOBox = QStringLiteral("two");
    std::vector<QString> commands;
    EXPECT_FALSE(QV::OscillatorCommands(150'000'000, 433'800'000, s, commands));
    // The tracking pair was appended before the bad text was reached, so a false result does not
    // mean an empty list.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].toStdString(), "v 4");
    EXPECT_EQ(QV::InvalidOscillatorText(s).toStdString(), "two");
    EXPECT_TRUE(QV::InvalidOscillatorText(QV::OscillatorSettings{}).isEmpty());
}

} // namespace
