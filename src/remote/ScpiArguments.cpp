#include "remote/ScpiArguments.h"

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

std::optional<std::int64_t> hzParameter(ScpiClient &c, const ScpiCommand &cmd)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return std::nullopt;
    if (p->kind != ScpiParameter::Kind::Number) {
        c.fail(ScpiCode::DataTypeError);
        return std::nullopt;
    }
    const std::optional<double> hz = FrequencyHz(*p);
    if (!hz) {
        c.fail(ScpiCode::InvalidSuffix);
        return std::nullopt;
    }
    if (!std::isfinite(*hz) || std::fabs(*hz) > kMaxHz) {
        c.fail(ScpiCode::DataOutOfRange);
        return std::nullopt;
    }
    return std::llround(*hz);
}

std::optional<int> wholeParameter(ScpiClient &c, const ScpiParameter &p, int lo, int hi, const char *unit)
{
    if (p.kind != ScpiParameter::Kind::Number) {
        c.fail(ScpiCode::DataTypeError);
        return std::nullopt;
    }
    if (!p.text.isEmpty() && !(unit && p.text == unit)) {
        c.fail(ScpiCode::InvalidSuffix);
        return std::nullopt;
    }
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

std::optional<bool> booleanParameter(ScpiClient &c, const ScpiParameter &p)
{
    if (isMnemonic(p, "ON"))
        return true;
    if (isMnemonic(p, "OFF"))
        return false;
    if (p.kind == ScpiParameter::Kind::Number && p.text.isEmpty() && (p.number == 0 || p.number == 1))
        return p.number == 1;
    c.fail(ScpiCode::IllegalParameterValue);
    return std::nullopt;
}

void settle(ScpiClient &c, const Outcome &outcome)
{
    if (outcome)
        c.refuse(*outcome);
}

QByteArray whole(std::int64_t v)
{
    return QByteArray::number(static_cast<qlonglong>(v));
}

} // namespace QV::ScpiArguments
