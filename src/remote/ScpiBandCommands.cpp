/*
 * Handles the commands that set and query occupied bandwidth, adjacent channel and band choice
 * settings. These all live in one BandSetup held by the instrument, so a set command reads the
 * whole setup, changes one field and writes it back through change(). Queries first let
 * limitQuery() handle a limit word and otherwise answer the current field. The band choice has no
 * limits and takes words instead. Nothing is cached here, and the handlers ignore their int
 * argument.
 */
#include "remote/ScpiBandCommands.h"

#include "remote/ScpiArguments.h"
#include "remote/ScpiClient.h"
#include "remote/ScpiFormat.h"

#include <array>
#include <limits>

namespace QV {

namespace ScpiBandCommands {
namespace {

using namespace ScpiArguments;

// In the order of BandChoice.
constexpr std::array<const char *, 2> kBands = {"MARKers", "SWEep"};

// Changes one value of the setup; the instrument refuses one beyond its limits.
template <typename Value> void change(ScpiClient &c, Value BandSetup::*field, Value value)
{
    // Read afresh for each command, so the other fields go back with their current values and not
    // with older ones.
    BandSetup setup = c.instrument().bandSetup();
    setup.*field = value;
    settle(c, c.instrument().setBandSetup(setup));
}

void hzSet(ScpiClient &c, const ScpiCommand &cmd, NumericSetting setting, std::int64_t BandSetup::*field)
{
    // Without a value the error is already queued, and the setup stays untouched.
    if (const auto hz = hzParameter(c, cmd, setting))
        change(c, field, *hz);
}

void hzQuery(ScpiClient &c, const ScpiCommand &cmd, NumericSetting setting, std::int64_t BandSetup::*field)
{
    if (!limitQuery(c, cmd, setting))
        c.answer(whole(c.instrument().bandSetup().*field));
}

} // namespace

void obwPercentSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return;
    // Limit words come first because numberParameter() refuses any mnemonic with -104.
    if (const auto word = limitWord(*p)) {
        change(c, &BandSetup::obwPercent, *limitValue(NumericSetting::ObwPercent, *word));
        return;
    }
    // The largest double as limit means only NaN and infinity are refused here; 250 passes and is
    // left for setBandSetup() to judge. Both 99 and 99 PCT are accepted.
    if (const auto percent = numberParameter(c, *p, std::numeric_limits<double>::max(), "PCT"))
        change(c, &BandSetup::obwPercent, *percent);
}
void obwPercentQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!limitQuery(c, cmd, NumericSetting::ObwPercent))
        c.answer(FormatDecimal(c.instrument().bandSetup().obwPercent, 2));
}

void acprMainWidthSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // The setting picks the limits and the member pointer picks the field; set and query must name
    // the same pair.
    hzSet(c, cmd, NumericSetting::AcprMainWidth, &BandSetup::acprMainHz);
}
void acprMainWidthQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    hzQuery(c, cmd, NumericSetting::AcprMainWidth, &BandSetup::acprMainHz);
}
void acprSpacingSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    hzSet(c, cmd, NumericSetting::AcprSpacing, &BandSetup::acprSpacingHz);
}
void acprSpacingQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    hzQuery(c, cmd, NumericSetting::AcprSpacing, &BandSetup::acprSpacingHz);
}
void acprAdjacentWidthSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    hzSet(c, cmd, NumericSetting::AcprAdjacentWidth, &BandSetup::acprAdjacentHz);
}
void acprAdjacentWidthQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    hzQuery(c, cmd, NumericSetting::AcprAdjacentWidth, &BandSetup::acprAdjacentHz);
}

void bandSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        const int band = choice(c, *p, kBands);
        // A result of -1 means choice() has queued the error. Otherwise the index is the
        // enumerator's value, so kBands must keep the order of BandChoice.
        if (band >= 0)
            change(c, &BandSetup::band, static_cast<BandChoice>(band));
    }
}
void bandQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // Replies use the short forms, indexed by BandChoice, so this list must stay in step with
    // kBands.
    static constexpr std::array<const char *, 2> answers = {"MARK", "SWE"};
    if (noParameters(c, cmd))
        c.answer(answers[static_cast<std::size_t>(c.instrument().bandSetup().band)]);
}

} // namespace ScpiBandCommands

} // namespace QV
