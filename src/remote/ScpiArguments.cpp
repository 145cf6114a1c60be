/*
 * Checks the parameters of a parsed command and converts them to the values the handlers need. A
 * reader that returns nothing has already queued one error on the client, so its caller just
 * returns and must not queue another. limitWord(), limitValue() and isMnemonic() are the
 * exceptions: they queue nothing, which lets a reader try a word first and fall back to a number.
 * Values are checked for type, then suffix, then range, before they are converted to integers.
 */
#include "remote/ScpiArguments.h"

#include "core/PlainFileName.h"
#include "remote/ScpiFormat.h"

#include <cmath>

namespace QV::ScpiArguments {
namespace {

// Larger than any frequency a box can hold, small enough to stay exact in 64 bits.
constexpr double kMaxHz = 1e15;

} // namespace

bool noParameters(ScpiClient &c, const ScpiCommand &cmd)
{
    if (cmd.parameters.isEmpty())
        return true;
    c.fail(ScpiCode::ParameterNotAllowed);
    return false;
}

// The pointer leads into cmd.parameters, so it is valid only as long as cmd is alive and
// unchanged.
const ScpiParameter *oneParameter(ScpiClient &c, const ScpiCommand &cmd)
{
    if (cmd.parameters.isEmpty()) {
        c.fail(ScpiCode::MissingParameter);
        return nullptr;
    }
    if (cmd.parameters.size() > 1) {
        c.fail(ScpiCode::ParameterNotAllowed);
        return nullptr;
    }
    return &cmd.parameters.front();
}

bool isMnemonic(const ScpiParameter &p, const char *word)
{
    return p.kind == ScpiParameter::Kind::Mnemonic && MatchesMnemonic(p.text, word);
}

std::optional<LimitWord> limitWord(const ScpiParameter &p)
{
    // The order must match LimitWord, because the index found is cast straight to it.
    static constexpr std::array<const char *, 3> words = {"MINimum", "MAXimum", "DEFault"};
    if (p.kind != ScpiParameter::Kind::Mnemonic)
        return std::nullopt;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (MatchesMnemonic(p.text, words[i]))
            return static_cast<LimitWord>(i);
    }
    return std::nullopt;
}

std::optional<double> limitValue(NumericSetting setting, LimitWord word)
{
    const NumericLimits limits = Limits(setting);
    switch (word) {
    case LimitWord::Minimum:
        return limits.minimum;
    case LimitWord::Maximum:
        return limits.maximum;
    case LimitWord::Default:
        return limits.byDefault;
    }
    // Reached only by a value outside the enumeration; the switch covers every named one.
    return std::nullopt;
}

// True means the query is dealt with, including when an error was queued; a caller that answered
// after true would send a second reply.
bool limitQuery(ScpiClient &c, const ScpiCommand &cmd, NumericSetting setting)
{
    if (cmd.parameters.isEmpty())
        return false;
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return true;
    const std::optional<LimitWord> word = limitWord(*p);
    if (!word) {
        c.fail(ScpiCode::IllegalParameterValue);
        return true;
    }
    const std::optional<double> value = limitValue(setting, *word);
    // Minimum and maximum give a number; a missing value stands for an automatic default.
    c.answer(value ? FormatDecimal(*value, Limits(setting).decimals) : QByteArray("AUTO"));
    return true;
}

std::optional<std::int64_t> hzParameter(ScpiClient &c, const ScpiCommand &cmd, NumericSetting setting)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return std::nullopt;
    if (const auto word = limitWord(*p)) {
        // An automatic default has no frequency to return, so DEFault is then refused with -224.
        if (const auto value = limitValue(setting, *word))
            return std::llround(*value);
        c.fail(ScpiCode::IllegalParameterValue);
        return std::nullopt;
    }
    if (p->kind != ScpiParameter::Kind::Number) {
        c.fail(ScpiCode::DataTypeError);
        return std::nullopt;
    }
    // FrequencyHz applies the suffix; getting nothing back is reported as a wrong unit.
    const std::optional<double> hz = FrequencyHz(*p);
    if (!hz) {
        c.fail(ScpiCode::InvalidSuffix);
        return std::nullopt;
    }
    // This has to come before llround, whose result is unspecified for NaN, infinity or values too
    // big for 64 bits. The setting's own limits are not tested here; that is left to the
    // instrument.
    if (!std::isfinite(*hz) || std::fabs(*hz) > kMaxHz) {
        c.fail(ScpiCode::DataOutOfRange);
        return std::nullopt;
    }
    // Fractions round to the nearest hertz, halves away from zero: 1000.5 becomes 1001.
    return std::llround(*hz);
}

namespace {
// A number with no suffix or unit's: -104 for a non-number, -131 for another suffix.
bool plainNumber(ScpiClient &c, const ScpiParameter &p, const char *unit)
{
    if (p.kind != ScpiParameter::Kind::Number) {
        c.fail(ScpiCode::DataTypeError);
        return false;
    }
    // For a number, text holds the suffix. It must equal unit exactly, and a null unit allows no
    // suffix at all.
    if (!p.text.isEmpty() && !(unit && p.text == unit)) {
        c.fail(ScpiCode::InvalidSuffix);
        return false;
    }
    return true;
}
} // namespace

std::optional<double> numberParameter(ScpiClient &c, const ScpiParameter &p, double limit, const char *unit)
{
    if (!plainNumber(c, p, unit))
        return std::nullopt;
    // NaN compares false with everything, so without the isfinite test it would pass the limit.
    // The limit itself is accepted.
    if (!std::isfinite(p.number) || std::fabs(p.number) > limit) {
        c.fail(ScpiCode::DataOutOfRange);
        return std::nullopt;
    }
    return p.number;
}

std::optional<QString> fileNameParameter(ScpiClient &c, const ScpiParameter &p, const char *where)
{
    if (p.kind != ScpiParameter::Kind::String) {
        c.fail(ScpiCode::DataTypeError);
        return std::nullopt;
    }
    const QString name = QString::fromUtf8(p.text);
    // The instrument relies on its caller for this check, so names must pass here before they are
    // used for files.
    if (!IsPlainFileName(name)) {
        c.fail(ScpiCode::FileNameError, QStringLiteral("a plain file name %1").arg(QLatin1String(where)));
        return std::nullopt;
    }
    return name;
}

std::optional<int> wholeParameter(ScpiClient &c, const ScpiParameter &p, int lo, int hi, const char *unit)
{
    if (!plainNumber(c, p, unit))
        return std::nullopt;
    // Range is tested before wholeness: for 0 to 31, 31.5 gives -222 while 5.5 gives -224. Staying
    // within two int bounds also makes the final cast exact.
    if (!std::isfinite(p.number) || p.number < lo || p.number > hi) {
        c.fail(ScpiCode::DataOutOfRange);
        return std::nullopt;
    }
    if (p.number != std::floor(p.number)) {
        c.fail(ScpiCode::IllegalParameterValue);
        return std::nullopt;
    }
    return static_cast<int>(p.number);
}

std::optional<int> wholeParameter(ScpiClient &c, const ScpiParameter &p, NumericSetting setting,
                                  const char *unit)
{
    const NumericLimits limits = Limits(setting);
    // Words are tried first, since the range overload called below refuses any mnemonic with -104.
    if (const auto word = limitWord(p)) {
        if (const auto value = limitValue(setting, *word))
            return static_cast<int>(*value);
        c.fail(ScpiCode::IllegalParameterValue);
        return std::nullopt;
    }
    return wholeParameter(c, p, static_cast<int>(limits.minimum), static_cast<int>(limits.maximum), unit);
}

std::optional<bool> booleanParameter(ScpiClient &c, const ScpiParameter &p)
{
    if (isMnemonic(p, "ON"))
        return true;
    if (isMnemonic(p, "OFF"))
        return false;
    // A suffix rules the number out, and so does any value but 0 and 1: 2 or 0.5 ends in -224, as
    // does a quoted string.
    if (p.kind == ScpiParameter::Kind::Number && p.text.isEmpty() && (p.number == 0 || p.number == 1))
        return p.number == 1;
    c.fail(ScpiCode::IllegalParameterValue);
    return std::nullopt;
}

// An empty outcome means success, and a set command then sends no reply.
void settle(ScpiClient &c, const Outcome &outcome)
{
    if (outcome)
        c.refuse(*outcome);
}

QByteArray whole(std::int64_t v)
{
    // The cast selects the 64-bit overload whatever type std::int64_t is on the platform.
    return QByteArray::number(static_cast<qlonglong>(v));
}

} // namespace QV::ScpiArguments
