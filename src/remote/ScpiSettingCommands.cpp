// Range, sweep settings, sweeps, markers and measurements.
#include "core/InstrumentLimits.h"
#include "remote/ScpiArguments.h"
#include "remote/ScpiClient.h"
#include "remote/ScpiFormat.h"
#include "remote/ScpiHandlers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace QV::ScpiHandlers {

using namespace ScpiArguments;

namespace {

// The index of the matched word is cast to AverageMode, so the order here must follow that
// enumeration. The short answers in traceModeQuery are indexed the same way and must keep step.
constexpr std::array<const char *, 4> kTraceModes = {"WRITe", "MINHold", "MAXHold", "AVERage"};
// Same arrangement for MeasurementMode: measurementSet casts the index, and measurementQuery has a
// parallel list of short forms. A new measurement needs its word at the same place in both.
constexpr std::array<const char *, 7> kMeasurements = {"OFF",    "IIP3",    "DISTortion", "MINMax",
                                                       "CPOWer", "OBWidth", "ACPR"};

// Start and stop as the center and span boxes give them.
std::int64_t startHz(const RemoteInstrument &in)
{
    return in.centerHz() - in.spanHz() / 2;
}
std::int64_t stopHz(const RemoteInstrument &in)
{
    return in.centerHz() + in.spanHz() / 2;
}

// The instrument holds center and span, so both edges are converted here. Start 100 and stop 300
// give span 200 and center 100 + 200 / 2 = 200. Equal edges pass this check as a span of 0, and
// setRange decides about them.
void setStartStop(ScpiClient &c, std::int64_t start, std::int64_t stop)
{
    if (stop < start) {
        c.fail(ScpiCode::DataOutOfRange);
        return;
    }
    const std::int64_t span = stop - start;
    settle(c, c.instrument().setRange(start + span / 2, span));
}

} // namespace

// ---- range ------------------------------------------------------------------------------

void centerSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // Center and span are set together, so the present span is handed back unchanged. The new
    // center is used only if the parameter could be read as a frequency.
    if (const auto hz = hzParameter(c, cmd, NumericSetting::Center))
        settle(c, c.instrument().setRange(*hz, c.instrument().spanHz()));
}
void centerQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // limitQuery returns true when it has dealt with the query itself, so the current value is
    // answered only on false. The other limit queries here follow the same pattern.
    if (!limitQuery(c, cmd, NumericSetting::Center))
        c.answer(whole(c.instrument().centerHz()));
}
void spanSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const auto hz = hzParameter(c, cmd, NumericSetting::Span))
        settle(c, c.instrument().setRange(c.instrument().centerHz(), *hz));
}
void spanQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!limitQuery(c, cmd, NumericSetting::Span))
        c.answer(whole(c.instrument().spanHz()));
}
void startSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // The present stop is kept, so span and center both move. A start above the present stop is
    // refused as out of range: to go from 100..200 to 300..400, a client has to send the stop
    // first.
    if (const auto hz = hzParameter(c, cmd, NumericSetting::Start))
        setStartStop(c, *hz, stopHz(c.instrument()));
}
void startQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!limitQuery(c, cmd, NumericSetting::Start))
        c.answer(whole(startHz(c.instrument())));
}
void stopSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // Mirror of startSet: the present start is kept, and a stop below it is refused. When the
    // whole range moves down, the start has to be sent first.
    if (const auto hz = hzParameter(c, cmd, NumericSetting::Stop))
        setStartStop(c, startHz(c.instrument()), *hz);
}
void stopQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!limitQuery(c, cmd, NumericSetting::Stop))
        c.answer(whole(stopHz(c.instrument())));
}

// ---- sweep settings ---------------------------------------------------------------------

void pointsSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        if (const auto n = wholeParameter(c, *p, NumericSetting::Points))
            settle(c, c.instrument().setPoints(*n));
    }
}
void pointsQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!limitQuery(c, cmd, NumericSetting::Points))
        c.answer(whole(c.instrument().points()));
}

// Accepts AUTO, a limit word or a frequency, tested in that order because the first two are
// mnemonics and would fail the number check below. Each form ends in an index into kBandwidths,
// where 0 is automatic.
void rbwSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return;
    if (isMnemonic(*p, "AUTO")) {
        settle(c, c.instrument().setRbwIndex(0));
        return;
    }
    if (const auto word = limitWord(*p)) {
        // The widest entry or the narrowest after "auto".
        const std::size_t entry = *word == LimitWord::Maximum ? kBandwidths.size() - 1 : 1;
        // DEFault means automatic, so it overrides the entry worked out above, which then holds 1
        // for it as it does for MINimum.
        settle(c, c.instrument().setRbwIndex(*word == LimitWord::Default ? 0 : static_cast<int>(entry)));
        return;
    }
    if (p->kind != ScpiParameter::Kind::Number) {
        c.fail(ScpiCode::IllegalParameterValue);
        return;
    }
    // The kind is already known to be a number here, so an empty result means that the suffix is
    // not a frequency unit.
    const std::optional<double> hz = FrequencyHz(*p);
    if (!hz) {
        c.fail(ScpiCode::InvalidSuffix);
        return;
    }
    for (std::size_t i = 0; i < kBandwidths.size(); ++i) {
        const double entryHz = kBandwidths[i].hz;
        // The value has to name a table entry; it is not rounded to the nearest one. The relative
        // tolerance absorbs floating-point error from scaling a suffix: for an entry of 100000 Hz
        // it is 0.1 Hz, so 100 KHZ and 0.1 MHZ both match. The automatic entry is skipped because
        // it is no real bandwidth.
        if (!kBandwidths[i].isAuto() && std::fabs(*hz - entryHz) < 1e-6 * entryHz) {
            settle(c, c.instrument().setRbwIndex(static_cast<int>(i)));
            return;
        }
    }
    c.fail(ScpiCode::IllegalParameterValue);
}
void rbwQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (limitQuery(c, cmd, NumericSetting::Bandwidth))
        return;
    // An index without a table entry is answered as AUTO, like the automatic entry itself. The
    // cast drops any fraction of a Hz.
    const std::optional<Bandwidth> rbw = BandwidthAt(c.instrument().rbwIndex());
    if (rbw && !rbw->isAuto())
        c.answer(whole(static_cast<std::int64_t>(rbw->hz)));
    else
        c.answer("AUTO");
}

void attenuationSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return;
    // An empty optional stands for automatic attenuation. limitWord gives an empty optional for
    // other input, which does not compare equal to Default, so numbers as well as MINimum and
    // MAXimum go on to wholeParameter.
    if (isMnemonic(*p, "AUTO") || (limitWord(*p) == LimitWord::Default)) {
        settle(c, c.instrument().setAttenuation(std::nullopt));
        return;
    }
    if (const auto dB = wholeParameter(c, *p, NumericSetting::Attenuation, "DB"))
        settle(c, c.instrument().setAttenuation(*dB));
}
void attenuationQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (limitQuery(c, cmd, NumericSetting::Attenuation))
        return;
    const std::optional<int> dB = c.instrument().attenuation();
    // Tests whether a value is present, not whether it is zero: a fixed 0 dB is answered as 0, not
    // as AUTO.
    c.answer(dB ? whole(*dB) : QByteArray("AUTO"));
}

// Sets the mode together with the count that belongs to it, since the instrument takes both in one
// call.
void traceModeSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return;
    const int mode = choice(c, *p, kTraceModes);
    if (mode < 0)
        return;
    const Averaging now = c.instrument().averaging();
    Averaging next{static_cast<AverageMode>(mode), 0};
    // Repeating AVERage keeps the count in use: if the instrument averages over 10 and this client
    // has 20 stored, it stays at 10. Coming from another mode, the client's stored count is used.
    // The other modes carry a count of 0.
    if (next.mode == AverageMode::Average)
        next.count = now.mode == AverageMode::Average ? now.count : c.averageCount();
    settle(c, c.instrument().setAveraging(next));
}
void traceModeQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // Short forms in the order of AverageMode, which serves as the index.
    static constexpr std::array<const char *, 4> answers = {"WRIT", "MINH", "MAXH", "AVER"};
    if (noParameters(c, cmd))
        c.answer(answers[static_cast<std::size_t>(c.instrument().averaging().mode)]);
}

// The count only changes the box while it averages; otherwise it waits for :TRACe:MODE AVERage.
void averageCountSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return;
    const auto n = wholeParameter(c, *p, NumericSetting::AverageCount);
    if (!n)
        return;
    // Being inside the limits is not enough: the number must be one of the counts in the list, and
    // one between two of them is refused rather than rounded.
    const std::span<const int> counts = AverageCounts();
    if (std::find(counts.begin(), counts.end(), *n) == counts.end()) {
        c.fail(ScpiCode::IllegalParameterValue);
        return;
    }
    if (c.instrument().averaging().mode == AverageMode::Average) {
        // The instrument is asked before the count is stored. If it refuses, the handler returns
        // here and the client's stored count stays as it was, so a later switch to averaging does
        // not use a refused number.
        if (const Outcome refused = c.instrument().setAveraging({AverageMode::Average, *n})) {
            c.refuse(*refused);
            return;
        }
    }
    c.setAverageCount(*n);
}
void averageCountQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (limitQuery(c, cmd, NumericSetting::AverageCount))
        return;
    const Averaging a = c.instrument().averaging();
    // While averaging, the instrument's own count is answered, which can differ from the one this
    // client has stored. In the other modes the stored count is what a switch to averaging would
    // use.
    c.answer(whole(a.mode == AverageMode::Average ? a.count : c.averageCount()));
}

// ---- sweeps -----------------------------------------------------------------------------

void initiateSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.initiate();
}

void continuousSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return;
    const std::optional<bool> on = booleanParameter(c, *p);
    if (!on)
        return;
    // ON goes through the client, while OFF acts on the instrument directly, just as abortSet
    // does.
    if (*on)
        c.startRun();
    else
        settle(c, c.instrument().setRunning(false));
}
void continuousQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // Reports what the instrument is doing now, whether or not this client started it.
    if (noParameters(c, cmd))
        c.answer(c.instrument().running() ? "1" : "0");
}

void abortSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        settle(c, c.instrument().setRunning(false));
}

// ---- the automatic choices ------------------------------------------------------------------

// OFF leaves automatic for the bandwidth or attenuation this client last chose by value, else the
// narrowest bandwidth and no attenuation.
void rbwAutoSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        if (const auto on = booleanParameter(c, *p)) {
            const int index = c.instrument().rbwIndex();
            // ON selects entry 0. OFF acts only while automatic is selected and then takes entry
            // 1, the narrowest; a fixed bandwidth already in use is left alone.
            if (*on)
                settle(c, c.instrument().setRbwIndex(0));
            else if (index == 0)
                settle(c, c.instrument().setRbwIndex(1));
        }
    }
}
void rbwAutoQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(c.instrument().rbwIndex() == 0 ? "1" : "0");
}

void attenuationAutoSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        if (const auto on = booleanParameter(c, *p)) {
            if (*on)
                settle(c, c.instrument().setAttenuation(std::nullopt));
            else if (!c.instrument().attenuation())
                settle(c, c.instrument().setAttenuation(0));
        }
    }
}
void attenuationAutoQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // The optional converts to true when a fixed value is present, 0 dB included, so the answers
    // look reversed: present means automatic is off.
    if (noParameters(c, cmd))
        c.answer(c.instrument().attenuation() ? "0" : "1");
}

// ON averages over the count :AVERage:COUNt holds; OFF writes each sweep as it comes.
void averageStateSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        if (const auto on = booleanParameter(c, *p)) {
            const Averaging now = c.instrument().averaging();
            // ON while already averaging changes nothing and so keeps the count in use; from a
            // hold mode it replaces that mode.
            if (*on && now.mode != AverageMode::Average)
                settle(c, c.instrument().setAveraging({AverageMode::Average, c.averageCount()}));
            else if (!*on && now.mode == AverageMode::Average)
                settle(c, c.instrument().setAveraging({AverageMode::Off, 0}));
        }
    }
}
void averageStateQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(c.instrument().averaging().mode == AverageMode::Average ? "1" : "0");
}

void sweepTimeQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // Seconds with six decimals, which resolves one microsecond.
    if (noParameters(c, cmd))
        c.answer(FormatDecimal(c.instrument().lastSweepSeconds(), 6));
}

// ---- markers and measurements -----------------------------------------------------------

void markerCountSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        if (const auto k = wholeParameter(c, *p, NumericSetting::MarkerCount))
            settle(c, c.instrument().setMarkerCount(*k));
    }
}
void markerCountQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // The count is the length of the list of shown markers, the same list that marker() checks a
    // suffix against.
    if (!limitQuery(c, cmd, NumericSetting::MarkerCount))
        c.answer(whole(c.instrument().markers().size()));
}

namespace {

// Finds the reading for a header suffix n, counted from 1, or reports an error and returns
// nothing, so callers need only test the result. A number no marker can have is a suffix error; a
// possible one that is not shown is a settings conflict. With two markers shown, 2 reads shown[1]
// and 3 gives the conflict if the maximum allows 3.
std::optional<MarkerReading> marker(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    if (!noParameters(c, cmd))
        return std::nullopt;
    if (n < 1 || n > static_cast<int>(Limits(NumericSetting::MarkerCount).maximum)) {
        c.fail(ScpiCode::HeaderSuffixOutOfRange);
        return std::nullopt;
    }
    const QList<MarkerReading> shown = c.instrument().markers();
    if (n > shown.size()) {
        c.fail(ScpiCode::SettingsConflict, QStringLiteral("marker %1 is not shown").arg(n));
        return std::nullopt;
    }
    return shown[n - 1];
}
} // namespace

void markerXQuery(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    // Position in whole Hz; the level below has three decimals.
    if (const auto m = marker(c, cmd, n))
        c.answer(FormatDecimal(m->hz, 0));
}
void markerYQuery(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    if (const auto m = marker(c, cmd, n))
        c.answer(FormatDecimal(m->dB, 3));
}

namespace {

// Manual markers are M1 and M2.
bool manualMarker(ScpiClient &c, int n)
{
    if (n >= 1 && n <= 2)
        return true;
    c.fail(ScpiCode::HeaderSuffixOutOfRange);
    return false;
}

// Shared body of the marker actions below. The parameter check comes first and short-circuits, so
// a command wrong in both ways is stopped before its suffix is looked at.
void markerFunction(ScpiClient &c, const ScpiCommand &cmd, int n, MarkerFunction function)
{
    if (noParameters(c, cmd) && manualMarker(c, n))
        settle(c, c.instrument().markerFunction(n, function));
}

} // namespace

void markerXSet(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    // The suffix is checked before the parameter is read, so a wrong marker number is what gets
    // reported when both are wrong. The position is read under the setting for a center frequency.
    if (!manualMarker(c, n))
        return;
    if (const auto hz = hzParameter(c, cmd, NumericSetting::Center))
        settle(c, c.instrument().placeMarker(n, *hz));
}
void markerMaximumSet(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    markerFunction(c, cmd, n, MarkerFunction::Peak);
}
void markerMaximumNextSet(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    markerFunction(c, cmd, n, MarkerFunction::NextPeak);
}
void markerMaximumLeftSet(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    markerFunction(c, cmd, n, MarkerFunction::NextPeakLeft);
}
void markerMaximumRightSet(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    markerFunction(c, cmd, n, MarkerFunction::NextPeakRight);
}
void markerSetCenterSet(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    markerFunction(c, cmd, n, MarkerFunction::ToCenter);
}
void markerSetReferenceLevelSet(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    markerFunction(c, cmd, n, MarkerFunction::ToReferenceLevel);
}

void measurementSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        const int mode = choice(c, *p, kMeasurements);
        // The index becomes the enumerator directly; a negative one means that no word matched.
        if (mode >= 0)
            settle(c, c.instrument().setMeasurement(static_cast<MeasurementMode>(mode)));
    }
}
void measurementQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // Short forms in the order of MeasurementMode, parallel to kMeasurements.
    static constexpr std::array<const char *, 7> answers = {"OFF",  "IIP3", "DIST", "MINM",
                                                            "CPOW", "OBW",  "ACPR"};
    if (noParameters(c, cmd))
        c.answer(answers[static_cast<std::size_t>(c.instrument().measurement())]);
}
// Answers in one of two shapes, by the active mode: a list of numbers for channel power, occupied
// bandwidth and ACPR, or the measurement's text as a quoted string for the rest.
void measurementResultQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!noParameters(c, cmd))
        return;
    const MeasurementMode mode = c.instrument().measurement();
    if (mode == MeasurementMode::ChannelPower || mode == MeasurementMode::OccupiedBandwidth ||
        mode == MeasurementMode::Acpr) {
        const QList<double> numbers = c.instrument().measurementNumbers();
        // Without numbers a single NaN is answered, so the client still gets a reply to its query
        // instead of an empty one.
        if (numbers.isEmpty()) {
            c.answer(FormatDecimal(std::numeric_limits<double>::quiet_NaN(), 0));
            return;
        }
        // Frequencies in whole Hz, levels with three decimals.
        const int decimals = mode == MeasurementMode::OccupiedBandwidth ? 0 : 3;
        c.answer(FormatValues(numbers, decimals, ScpiFormat::Ascii, false));
        return;
    }
    QByteArray text = c.instrument().measurementText().toUtf8();
    // Inside a quoted SCPI string a double quote is written twice, so a "b" c goes out as a ""b""
    // c. A line feed would end the reply early and becomes a space. Both must be done before the
    // outer quotes are added.
    text.replace('"', "\"\"");
    text.replace('\n', ' ');
    c.answer('"' + text + '"');
}

void screenQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    // The parameter is optional, and leaving it out means the same as SCReen. This has to be
    // tested before oneParameter, which is for commands that require one.
    if (cmd.parameters.isEmpty()) {
        c.captureScreen();
        return;
    }
    static constexpr std::array<const char *, 2> kSources = {"SCReen", "CHART"};
    const ScpiParameter *p = oneParameter(c, cmd);
    // A missing parameter pointer and an unmatched word both give -1, which takes neither branch
    // below.
    const int source = p ? choice(c, *p, kSources) : -1;
    if (source == 0) {
        c.captureScreen();
    } else if (source == 1) {
        if (const std::optional<QByteArray> png = c.instrument().chartPicture())
            c.answer(DefiniteLengthBlock(*png));
        else
            c.fail(ScpiCode::ExecutionError, QStringLiteral("no chart without a window"));
    }
}

} // namespace QV::ScpiHandlers
