/*
 * Turns a DeviceCommand and its arguments into the text sent to the device. A fixed table holds
 * one pattern per command; FormatCommand picks the row by enum value and fills in the marked
 * places.
 */
#include "sweep/DeviceCommands.h"

#include "core/NumberFormat.h"

#include <QLocale>

#include <array>
#include <vector>

namespace QV {

namespace {

// Rows must stay in the order of the enum, because FormatCommand indexes by the enum's value and
// does not compare the command field.
constexpr std::array<DeviceCommandSpec, 10> table{{
    {DeviceCommand::Attenuate, "attenuate {0}", 1},
    {DeviceCommand::SelectOscillator, "v {0}", 1},
    {DeviceCommand::SetOscillator, "o {0}", 1},
    {DeviceCommand::Pause, "pause", 0},
    {DeviceCommand::RbwAuto, "rbw auto", 0},
    {DeviceCommand::Rbw, "rbw {0}", 1},
    {DeviceCommand::Resume, "resume", 0},
    {DeviceCommand::Version, "version", 0},
    {DeviceCommand::Info, "info", 0},
    {DeviceCommand::SpurNoiseMode, "p 0 {0}", 1},
}};

QString ArgumentText(const CommandArgument &argument)
{
    struct Visitor {
        QString operator()(const QString &text) const { return text; }
        QString operator()(std::int64_t value) const { return QString::number(value); }
        QString operator()(double value) const { return FormatGeneral(value, QLocale::c()); }
    };
    return std::visit(Visitor{}, argument);
}

} // namespace

std::span<const DeviceCommandSpec> DeviceCommandTable()
{
    return table;
}

QString FormatCommand(DeviceCommand command, std::initializer_list<CommandArgument> arguments)
{
    const std::vector<CommandArgument> args(arguments);
    const QString pattern = QString::fromLatin1(table[static_cast<std::size_t>(command)].pattern);
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('{') && i + 2 < pattern.size() && pattern[i + 2] == QLatin1Char('}')) {
            // Only one digit fits between the braces. A character below '0' becomes a huge index
            // after the cast, so it counts as a missing argument.
            const auto n = static_cast<std::size_t>(pattern[i + 1].unicode() - u'0');
            if (n < args.size())
                out += ArgumentText(args[n]);
            // Skips the digit and the closing brace; the loop's own step passes the opening one.
            i += 2;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

} // namespace QV
