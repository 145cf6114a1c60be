#pragma once

#include "remote/RemoteInstrument.h"
#include "remote/ScpiClient.h"
#include "remote/ScpiLimits.h"
#include "remote/ScpiParser.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// Reading a command's parameters for the command table; each helper queues the client's error
// when the parameter does not fit.
namespace QV::ScpiArguments {

// False, with -108 queued, when the command has parameters.
bool noParameters(ScpiClient &c, const ScpiCommand &cmd);
// The one parameter, or nothing with -109 or -108 queued.
const ScpiParameter *oneParameter(ScpiClient &c, const ScpiCommand &cmd);
bool isMnemonic(const ScpiParameter &p, const char *word);
// A frequency in whole Hz, or the setting's MINimum, MAXimum or DEFault: -104 for a non-number,
// -131 for another unit, -222 beyond any box.
std::optional<std::int64_t> hzParameter(ScpiClient &c, const ScpiCommand &cmd, NumericSetting setting);
// A whole number in [lo, hi]: -104 for a non-number, -131 for a suffix other than unit, -224 for
// a fraction, -222 outside the range.
std::optional<int> wholeParameter(ScpiClient &c, const ScpiParameter &p, int lo, int hi,
                                  const char *unit = nullptr);
// A number within +-limit: -104 for a non-number, -131 for a suffix other than unit, -222 beyond.
std::optional<double> numberParameter(ScpiClient &c, const ScpiParameter &p, double limit,
                                      const char *unit = nullptr);
// A quoted plain file name: -104 for anything but a string, -257 for one that could name a path
// (the error's text says "a plain file name " and where).
std::optional<QString> fileNameParameter(ScpiClient &c, const ScpiParameter &p, const char *where);
// The same within the setting's limits, MINimum, MAXimum and DEFault included.
std::optional<int> wholeParameter(ScpiClient &c, const ScpiParameter &p, NumericSetting setting,
                                  const char *unit = nullptr);

enum class LimitWord { Minimum, Maximum, Default };
std::optional<LimitWord> limitWord(const ScpiParameter &p);
// The limit's value; nothing for a DEFault that is AUTO.
std::optional<double> limitValue(NumericSetting setting, LimitWord word);
// A setting's query: false when it has no parameter (the caller answers the value); otherwise it
// is handled here, answering the MINimum, MAXimum or DEFault asked for (AUTO for an automatic
// default), or queuing -224 for any other parameter.
bool limitQuery(ScpiClient &c, const ScpiCommand &cmd, NumericSetting setting);
// ON, OFF, 1 or 0; else -224.
std::optional<bool> booleanParameter(ScpiClient &c, const ScpiParameter &p);
// Queues the refusal, if there is one.
void settle(ScpiClient &c, const Outcome &outcome);
QByteArray whole(std::int64_t v);

// The index of the word the parameter names, or -1 (with -224 queued).
template <std::size_t N>
int choice(ScpiClient &c, const ScpiParameter &p, const std::array<const char *, N> &words)
{
    if (p.kind == ScpiParameter::Kind::Mnemonic) {
        for (std::size_t i = 0; i < N; ++i) {
            if (MatchesMnemonic(p.text, words[i]))
                return static_cast<int>(i);
        }
        c.fail(ScpiCode::IllegalParameterValue);
    } else {
        c.fail(ScpiCode::DataTypeError);
    }
    return -1;
}

} // namespace QV::ScpiArguments
