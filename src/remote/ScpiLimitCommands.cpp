/*
 * Carries out remote commands for the level unit, the reference offset, the displayed level range,
 * corrections and limit lines. A setter checks its parameters first, then changes the instrument
 * reached through the client and hands the outcome to settle; a query first makes sure that no
 * parameter came, then answers with text. The limit handlers check the numeric suffix before
 * anything else, because it picks the line. Their setters copy that line, change the copy and
 * store it whole, so the fields a command doesn't concern keep their values.
 */
#include "remote/ScpiLimitCommands.h"

#include "remote/ScpiArguments.h"
#include "remote/ScpiClient.h"
#include "remote/ScpiFormat.h"
#include "sweep/LevelScale.h"

#include <array>
#include <cmath>

namespace QV {

namespace ScpiLimitCommands {
namespace {

using namespace ScpiArguments;

// Limit lines count from 1, so this is also the highest suffix accepted.
constexpr int kMaxLimits = 16;
// Counted in pairs: 1000 points are 2000 parameters.
constexpr int kMaxLimitPoints = 1000;
constexpr double kMaxOffsetDb = 200.0;
constexpr double kMaxLevel = 1000.0;
// The level boxes hold 32-bit numbers; a reference level beyond this is no level at all.
constexpr double kMaxReferenceLevel = 1e6;

// The unit's mnemonic as the table words give it, DB before DBM so "DB" never reads as a prefix.
constexpr std::array<const char *, 4> kUnits = {"DB", "DBM", "DBMV", "DBUV"};

// Reports a bad suffix itself, so a caller just returns on false and must not report again. 1 and
// 16 pass; 0 and 17 fail.
bool limitSuffix(ScpiClient &c, int k)
{
    if (k >= 1 && k <= kMaxLimits)
        return true;
    c.fail(ScpiCode::HeaderSuffixOutOfRange);
    return false;
}

} // namespace

// The word's index in kUnits becomes the LevelUnit, so the array must keep the order of that enum:
// "DBM" sits at index 1 and selects the unit numbered 1. The parser has already put mnemonics in
// upper case, which is why a plain comparison is enough.
void unitSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return;
    // Exact words: the short-form rule would let "DBM" match "DB".
    if (p->kind == ScpiParameter::Kind::Mnemonic) {
        for (std::size_t i = 0; i < kUnits.size(); ++i) {
            if (p->text == kUnits[i]) {
                settle(c, c.instrument().setLevelUnit(static_cast<LevelUnit>(i)));
                return;
            }
        }
    }
    // An unknown word is an illegal value; a number or a string is the wrong type altogether.
    c.fail(p->kind == ScpiParameter::Kind::Mnemonic ? ScpiCode::IllegalParameterValue
                                                    : ScpiCode::DataTypeError);
}
void unitQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(Info(c.instrument().levelUnit()).mnemonic);
}

// The instrument is touched only when both steps give a value: exactly one parameter, then a
// number that numberParameter accepts as dB.
void offsetSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        if (const auto dB = numberParameter(c, *p, kMaxOffsetDb, "DB"))
            settle(c, c.instrument().setReferenceOffsetDb(*dB));
    }
}
void offsetQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(FormatDecimal(c.instrument().referenceOffsetDb(), 3));
}

void referenceLevelSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return;
    const auto dB = numberParameter(c, *p, kMaxReferenceLevel, "DB");
    if (!dB)
        return;
    // The level range holds whole dB, so 10.5 is refused rather than cut to 10 by the casts below.
    if (*dB != std::round(*dB)) {
        c.fail(ScpiCode::DataOutOfRange, QStringLiteral("a whole number of dB"));
        return;
    }
    // A new top keeps the scale, as the amplitude bar does.
    const LevelRange now = c.instrument().levelRange();
    // The scale comes from the old top and bottom, and the new bottom is worked out from the new
    // top and that scale. No result means that no bottom fits, and the old range stays.
    const std::optional<int> bottom =
        BottomForDivision(static_cast<int>(*dB), LevelPerDivision(now.top, now.bottom));
    if (!bottom) {
        c.fail(ScpiCode::DataOutOfRange);
        return;
    }
    settle(c, c.instrument().setLevelRange({static_cast<int>(*dB), *bottom}));
}
void referenceLevelQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(QByteArray::number(c.instrument().levelRange().top));
}

// The counterpart of referenceLevelSet: here the top stays and the bottom moves to give the
// requested dB per division.
void perDivisionSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return;
    const auto dB = numberParameter(c, *p, kMaxPerDivision, "DB");
    if (!dB)
        return;
    const int top = c.instrument().levelRange().top;
    const std::optional<int> bottom = BottomForDivision(top, *dB);
    if (!bottom) {
        c.fail(ScpiCode::DataOutOfRange);
        return;
    }
    settle(c, c.instrument().setLevelRange({top, *bottom}));
}
void perDivisionQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd)) {
        // The scale is derived from the range at each query, so it also follows a range that was
        // changed some other way.
        const LevelRange r = c.instrument().levelRange();
        c.answer(FormatDecimal(LevelPerDivision(r.top, r.bottom), 3));
    }
}

void correctionSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        if (const auto name = fileNameParameter(c, *p, "in the corrections folder"))
            settle(c, c.instrument().loadCorrection(*name));
    }
}
void correctionQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!noParameters(c, cmd))
        return;
    // The answer is one quoted string with the names joined by commas. A quote inside a name is
    // doubled, so the names a and b"c give "a,b""c"; with no corrections the answer is just the
    // two quotes.
    QByteArray out = "\"";
    out += c.instrument().corrections().join(QLatin1Char(',')).toUtf8().replace('"', "\"\"");
    c.answer(out + '"');
}
void correctionClearSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // The name is optional here, so the form without parameters is handled before oneParameter,
    // which asks for one.
    if (cmd.parameters.isEmpty()) {
        settle(c, c.instrument().clearCorrection({}));
        return;
    }
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        if (const auto name = fileNameParameter(c, *p, "in the corrections folder"))
            settle(c, c.instrument().clearCorrection(*name));
    }
}

void limitTypeSet(ScpiClient &c, const ScpiCommand &cmd, int k)
{
    // Capitals mark the short form. The index that choice returns is cast to LimitType, so the
    // order here must match that enum.
    static constexpr std::array<const char *, 2> types = {"UPPer", "LOWer"};
    if (!limitSuffix(c, k))
        return;
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        const int type = choice(c, *p, types);
        if (type < 0)
            return;
        LimitLine line = c.instrument().limitLine(k);
        line.type = static_cast<LimitType>(type);
        settle(c, c.instrument().setLimitLine(k, line));
    }
}
void limitTypeQuery(ScpiClient &c, const ScpiCommand &cmd, int k)
{
    if (limitSuffix(c, k) && noParameters(c, cmd))
        c.answer(c.instrument().limitLine(k).type == LimitType::Upper ? "UPP" : "LOW");
}

// Replaces all points of a line from a flat list of frequency and level pairs. They are gathered
// in a local vector and stored only after the last pair has passed, so an error anywhere leaves
// the old points untouched.
void limitDataSet(ScpiClient &c, const ScpiCommand &cmd, int k)
{
    if (!limitSuffix(c, k))
        return;
    const qsizetype n = cmd.parameters.size();
    // Three parameters would leave a frequency without its level. The loop below reads i + 1
    // unchecked and relies on this even count.
    if (n == 0 || n % 2 != 0) {
        c.fail(ScpiCode::MissingParameter, QStringLiteral("frequency and level pairs"));
        return;
    }
    if (n / 2 > kMaxLimitPoints) {
        c.fail(ScpiCode::ParameterNotAllowed, QStringLiteral("at most %1 points").arg(kMaxLimitPoints));
        return;
    }
    std::vector<TablePoint> points;
    for (qsizetype i = 0; i < n; i += 2) {
        const ScpiParameter &f = cmd.parameters[i];
        // FrequencyHz also returns nothing for a parameter that isn't a number, so the kind is
        // checked first to tell a wrong type from an unknown unit.
        if (f.kind != ScpiParameter::Kind::Number) {
            c.fail(ScpiCode::DataTypeError);
            return;
        }
        const std::optional<double> hz = FrequencyHz(f);
        if (!hz) {
            c.fail(ScpiCode::InvalidSuffix);
            return;
        }
        // The parser turns an overflowing number such as 1e400 into infinity, so finiteness has to
        // be checked here.
        if (!std::isfinite(*hz) || *hz < 0 || *hz > 1e15) {
            c.fail(ScpiCode::DataOutOfRange);
            return;
        }
        const auto level = numberParameter(c, cmd.parameters[i + 1], kMaxLevel);
        if (!level)
            return;
        // Points are held in MHz: "100 MHZ" arrives as 1e8 Hz and is stored as 100.
        points.push_back({*hz / 1e6, *level});
    }
    LimitLine line = c.instrument().limitLine(k);
    line.points = std::move(points);
    // The levels came as bare numbers, so they are taken in the unit selected now. Storing that
    // unit with the line lets limitDataQuery convert them after the unit has changed.
    line.unit = c.instrument().levelUnit();
    // A client may send the pairs in any order.
    line.sortPoints();
    settle(c, c.instrument().setLimitLine(k, line));
}
void limitDataQuery(ScpiClient &c, const ScpiCommand &cmd, int k)
{
    if (!limitSuffix(c, k) || !noParameters(c, cmd))
        return;
    const LimitLine line = c.instrument().limitLine(k);
    const LevelUnit shown = c.instrument().levelUnit();
    QByteArray out;
    for (const TablePoint &p : line.points) {
        if (!out.isEmpty())
            out += ',';
        // Rounding to whole Hz removes the error left by the division by 1e6 in limitDataSet. A
        // point at 100 MHz whose converted level is -30 reads 100000000,-30.000. A line without
        // points gives an empty answer.
        out += FormatDecimal(std::round(p.mhz * 1e6), 0) + ',' +
               FormatDecimal(Convert(p.value, line.unit, shown), 3);
    }
    c.answer(out);
}

void limitStateSet(ScpiClient &c, const ScpiCommand &cmd, int k)
{
    if (!limitSuffix(c, k))
        return;
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        const std::optional<bool> on = booleanParameter(c, *p);
        if (!on)
            return;
        LimitLine line = c.instrument().limitLine(k);
        line.enabled = *on;
        settle(c, c.instrument().setLimitLine(k, line));
    }
}
void limitStateQuery(ScpiClient &c, const ScpiCommand &cmd, int k)
{
    if (limitSuffix(c, k) && noParameters(c, cmd))
        c.answer(c.instrument().limitLine(k).enabled ? "1" : "0");
}

// Answers even when no point was tested, unlike the margin queries, which report a conflict then.
void limitFailQuery(ScpiClient &c, const ScpiCommand &cmd, int k)
{
    if (limitSuffix(c, k) && noParameters(c, cmd))
        c.answer(c.instrument().limitResult(k).failed() ? "1" : "0");
}

namespace {

// The shared front of both margin queries. It reports its own errors, so they answer only when a
// result comes back; with no tested point there is no worst margin to give.
std::optional<LimitResult> testedResult(ScpiClient &c, const ScpiCommand &cmd, int k)
{
    if (!limitSuffix(c, k) || !noParameters(c, cmd))
        return std::nullopt;
    LimitResult r = c.instrument().limitResult(k);
    if (r.tested == 0) {
        c.fail(ScpiCode::SettingsConflict,
               QStringLiteral("limit %1 tested no point of the last sweep").arg(k));
        return std::nullopt;
    }
    return r;
}

} // namespace

void limitMarginQuery(ScpiClient &c, const ScpiCommand &cmd, int k)
{
    if (const auto r = testedResult(c, cmd, k))
        c.answer(FormatDecimal(r->worstMarginDb, 3));
}
// The place of the worst margin, turned from MHz into whole Hz: 433.92 becomes 433920000.
void limitMarginXQuery(ScpiClient &c, const ScpiCommand &cmd, int k)
{
    if (const auto r = testedResult(c, cmd, k))
        c.answer(FormatDecimal(std::round(r->worstMhz * 1e6), 0));
}

} // namespace ScpiLimitCommands
} // namespace QV
