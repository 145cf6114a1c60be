#include "remote/ScpiCommands.h"

#include "recording/RecordingOptions.h"
#include "remote/ScpiArguments.h"
#include "remote/ScpiClient.h"
#include "remote/ScpiFormat.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace QV {
namespace {

using namespace ScpiArguments;

using Handler = void (*)(ScpiClient &, const ScpiCommand &, int suffix);

struct CommandEntry {
    const char *header; // [optional] nodes, <n> marks the node that takes a numeric suffix
    Handler set;
    Handler query;
};

constexpr int kMaxPoints = 100'000;
constexpr int kMaxMarkers = 50;
constexpr int kMaxAttenuation = 31;
// The RBW box's entries after "Auto", in Hz.
constexpr std::array<double, 6> kRbwHz = {3e3, 10e3, 30e3, 100e3, 300e3, 600e3};
constexpr std::array<int, 5> kAverageCounts = {2, 4, 8, 16, 32};

// ---- common commands --------------------------------------------------------------------

void idnQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer("Zoraruva,Rodedu,0," + c.instrument().versionText().toUtf8());
}

void clsSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.errors().clear();
}

void opcQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.waitForOperations(true);
}

void waiSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.waitForOperations(false);
}

void errorQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(ScpiErrorQueue::format(c.errors().pop()));
}

// ---- range ------------------------------------------------------------------------------

// Start and stop as the center and span boxes give them.
std::int64_t startHz(const RemoteInstrument &in)
{
    return in.centerHz() - in.spanHz() / 2;
}
std::int64_t stopHz(const RemoteInstrument &in)
{
    return in.centerHz() + in.spanHz() / 2;
}

void setStartStop(ScpiClient &c, std::int64_t start, std::int64_t stop)
{
    if (stop < start) {
        c.fail(ScpiCode::DataOutOfRange);
        return;
    }
    const std::int64_t span = stop - start;
    settle(c, c.instrument().setRange(start + span / 2, span));
}

void centerSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const auto hz = hzParameter(c, cmd))
        settle(c, c.instrument().setRange(*hz, c.instrument().spanHz()));
}
void centerQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(whole(c.instrument().centerHz()));
}
void spanSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const auto hz = hzParameter(c, cmd))
        settle(c, c.instrument().setRange(c.instrument().centerHz(), *hz));
}
void spanQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(whole(c.instrument().spanHz()));
}
void startSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const auto hz = hzParameter(c, cmd))
        setStartStop(c, *hz, stopHz(c.instrument()));
}
void startQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(whole(startHz(c.instrument())));
}
void stopSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const auto hz = hzParameter(c, cmd))
        setStartStop(c, startHz(c.instrument()), *hz);
}
void stopQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(whole(stopHz(c.instrument())));
}

// ---- sweep settings ---------------------------------------------------------------------

void pointsSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        if (const auto n = wholeParameter(c, *p, 1, kMaxPoints))
            settle(c, c.instrument().setPoints(*n));
    }
}
void pointsQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(whole(c.instrument().points()));
}

void rbwSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return;
    if (isMnemonic(*p, "AUTO")) {
        settle(c, c.instrument().setRbwIndex(0));
        return;
    }
    if (p->kind != ScpiParameter::Kind::Number) {
        c.fail(ScpiCode::IllegalParameterValue);
        return;
    }
    const std::optional<double> hz = FrequencyHz(*p);
    if (!hz) {
        c.fail(ScpiCode::InvalidSuffix);
        return;
    }
    for (std::size_t i = 0; i < kRbwHz.size(); ++i) {
        if (std::fabs(*hz - kRbwHz[i]) < 1e-6 * kRbwHz[i]) {
            settle(c, c.instrument().setRbwIndex(static_cast<int>(i) + 1));
            return;
        }
    }
    c.fail(ScpiCode::IllegalParameterValue);
}
void rbwQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!noParameters(c, cmd))
        return;
    const int index = c.instrument().rbwIndex();
    if (index >= 1 && index <= static_cast<int>(kRbwHz.size()))
        c.answer(whole(static_cast<std::int64_t>(kRbwHz[static_cast<std::size_t>(index) - 1])));
    else
        c.answer("AUTO");
}

void attenuationSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (!p)
        return;
    if (isMnemonic(*p, "AUTO")) {
        settle(c, c.instrument().setAttenuation(std::nullopt));
        return;
    }
    if (const auto dB = wholeParameter(c, *p, 0, kMaxAttenuation, "DB"))
        settle(c, c.instrument().setAttenuation(*dB));
}
void attenuationQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!noParameters(c, cmd))
        return;
    const std::optional<int> dB = c.instrument().attenuation();
    c.answer(dB ? whole(*dB) : QByteArray("AUTO"));
}

constexpr std::array<const char *, 4> kTraceModes = {"WRITe", "MINHold", "MAXHold", "AVERage"};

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
    if (next.mode == AverageMode::Average)
        next.count = now.mode == AverageMode::Average ? now.count : c.averageCount();
    settle(c, c.instrument().setAveraging(next));
}
void traceModeQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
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
    const auto n = wholeParameter(c, *p, kAverageCounts.front(), kAverageCounts.back());
    if (!n)
        return;
    if (std::find(kAverageCounts.begin(), kAverageCounts.end(), *n) == kAverageCounts.end()) {
        c.fail(ScpiCode::IllegalParameterValue);
        return;
    }
    if (c.instrument().averaging().mode == AverageMode::Average) {
        if (const Outcome refused = c.instrument().setAveraging({AverageMode::Average, *n})) {
            c.refuse(*refused);
            return;
        }
    }
    c.setAverageCount(*n);
}
void averageCountQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!noParameters(c, cmd))
        return;
    const Averaging a = c.instrument().averaging();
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
    if (*on)
        c.startRun();
    else
        settle(c, c.instrument().setRunning(false));
}
void continuousQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(c.instrument().running() ? "1" : "0");
}

void abortSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        settle(c, c.instrument().setRunning(false));
}

// ---- traces -----------------------------------------------------------------------------

// TRACE1 is the live trace, TRACE2 the stored one; -1 after queueing the error.
int traceParameter(ScpiClient &c, const ScpiCommand &cmd)
{
    if (cmd.parameters.isEmpty())
        return 1;
    if (cmd.parameters.size() > 1) {
        c.fail(ScpiCode::ParameterNotAllowed);
        return -1;
    }
    const ScpiParameter &p = cmd.parameters.front();
    if (isMnemonic(p, "TRACE1") || isMnemonic(p, "TRACE"))
        return 1;
    if (isMnemonic(p, "TRACE2"))
        return 2;
    c.fail(ScpiCode::IllegalParameterValue);
    return -1;
}

void traceDataQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const int trace = traceParameter(c, cmd);
    if (trace < 0)
        return;
    const QList<double> levels = trace == 1 ? c.instrument().liveLevels() : c.instrument().storedLevels();
    c.answer(FormatValues(levels, 3, c.format(), c.swapped()));
}

void traceXQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (traceParameter(c, cmd) < 0)
        return;
    c.answer(FormatValues(c.instrument().frequenciesHz(), 0, c.format(), c.swapped()));
}

void formatSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (cmd.parameters.isEmpty()) {
        c.fail(ScpiCode::MissingParameter);
        return;
    }
    const ScpiParameter &kind = cmd.parameters.front();
    if (isMnemonic(kind, "ASCii")) {
        if (cmd.parameters.size() > 1)
            c.fail(ScpiCode::ParameterNotAllowed);
        else
            c.setFormat(ScpiFormat::Ascii);
        return;
    }
    if (!isMnemonic(kind, "REAL")) {
        c.fail(ScpiCode::IllegalParameterValue);
        return;
    }
    if (cmd.parameters.size() > 2) {
        c.fail(ScpiCode::ParameterNotAllowed);
        return;
    }
    int bits = 32;
    if (cmd.parameters.size() == 2) {
        const auto n = wholeParameter(c, cmd.parameters[1], 0, 64);
        if (!n)
            return;
        bits = *n;
    }
    if (bits != 32 && bits != 64) {
        c.fail(ScpiCode::IllegalParameterValue);
        return;
    }
    c.setFormat(bits == 32 ? ScpiFormat::Real32 : ScpiFormat::Real64);
}
void formatQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!noParameters(c, cmd))
        return;
    switch (c.format()) {
    case ScpiFormat::Ascii:
        return c.answer("ASC");
    case ScpiFormat::Real32:
        return c.answer("REAL,32");
    case ScpiFormat::Real64:
        return c.answer("REAL,64");
    }
}

void byteOrderSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    static constexpr std::array<const char *, 2> orders = {"NORMal", "SWAPped"};
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        const int order = choice(c, *p, orders);
        if (order >= 0)
            c.setSwapped(order == 1);
    }
}
void byteOrderQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(c.swapped() ? "SWAP" : "NORM");
}

// ---- markers and measurements -----------------------------------------------------------

void markerCountSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        if (const auto k = wholeParameter(c, *p, 0, kMaxMarkers))
            settle(c, c.instrument().setMarkerCount(*k));
    }
}
void markerCountQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(whole(c.instrument().markers().size()));
}

std::optional<MarkerReading> marker(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    if (!noParameters(c, cmd))
        return std::nullopt;
    if (n < 1 || n > kMaxMarkers) {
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
void markerXQuery(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    if (const auto m = marker(c, cmd, n))
        c.answer(FormatDecimal(m->hz, 0));
}
void markerYQuery(ScpiClient &c, const ScpiCommand &cmd, int n)
{
    if (const auto m = marker(c, cmd, n))
        c.answer(FormatDecimal(m->dB, 3));
}

constexpr std::array<const char *, 7> kMeasurements = {"OFF",    "IIP3",    "DISTortion", "MINMax",
                                                       "CPOWer", "OBWidth", "ACPR"};

void measurementSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (const ScpiParameter *p = oneParameter(c, cmd)) {
        const int mode = choice(c, *p, kMeasurements);
        if (mode >= 0)
            settle(c, c.instrument().setMeasurement(static_cast<MeasurementMode>(mode)));
    }
}
void measurementQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    static constexpr std::array<const char *, 7> answers = {"OFF",  "IIP3", "DIST", "MINM",
                                                            "CPOW", "OBW",  "ACPR"};
    if (noParameters(c, cmd))
        c.answer(answers[static_cast<std::size_t>(c.instrument().measurement())]);
}
void measurementResultQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (!noParameters(c, cmd))
        return;
    const MeasurementMode mode = c.instrument().measurement();
    if (mode == MeasurementMode::ChannelPower || mode == MeasurementMode::OccupiedBandwidth ||
        mode == MeasurementMode::Acpr) {
        const QList<double> numbers = c.instrument().measurementNumbers();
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
    text.replace('"', "\"\"");
    text.replace('\n', ' ');
    c.answer('"' + text + '"');
}

void screenQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.captureScreen();
}

// ---- recordings --------------------------------------------------------------------------

void recordStartSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    const ScpiParameter *p = oneParameter(c, cmd);
    if (p == nullptr)
        return;
    if (p->kind != ScpiParameter::Kind::String) {
        c.fail(ScpiCode::DataTypeError);
        return;
    }
    // A client names a file of the recordings folder, never a place to write.
    const QString name = QString::fromUtf8(p->text);
    if (!IsPlainFileName(name)) {
        c.fail(ScpiCode::FileNameError, QStringLiteral("a plain file name of the recordings folder"));
        return;
    }
    settle(c, c.instrument().startRecording(name));
}
void recordStopSet(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        settle(c, c.instrument().stopRecording());
}
void recordCountQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(whole(c.instrument().recordedSweeps()));
}
void recordStateQuery(ScpiClient &c, const ScpiCommand &cmd, int)
{
    if (noParameters(c, cmd))
        c.answer(c.instrument().recording() ? "1" : "0");
}

// ---- the table --------------------------------------------------------------------------

constexpr CommandEntry kCommands[] = {
    {"*IDN", nullptr, idnQuery},
    {"*CLS", clsSet, nullptr},
    {"*OPC", nullptr, opcQuery},
    {"*WAI", waiSet, nullptr},
    {"SYSTem:ERRor[:NEXT]", nullptr, errorQuery},
    {"[SENSe]:FREQuency:CENTer", centerSet, centerQuery},
    {"[SENSe]:FREQuency:SPAN", spanSet, spanQuery},
    {"[SENSe]:FREQuency:STARt", startSet, startQuery},
    {"[SENSe]:FREQuency:STOP", stopSet, stopQuery},
    {"[SENSe]:SWEep:POINts", pointsSet, pointsQuery},
    {"[SENSe]:BANDwidth[:RESolution]", rbwSet, rbwQuery},
    {"[SENSe]:BWIDth[:RESolution]", rbwSet, rbwQuery},
    {"[SENSe]:AVERage:COUNt", averageCountSet, averageCountQuery},
    {"INPut:ATTenuation", attenuationSet, attenuationQuery},
    {"TRACe:MODE", traceModeSet, traceModeQuery},
    {"INITiate[:IMMediate]", initiateSet, nullptr},
    {"INITiate:CONTinuous", continuousSet, continuousQuery},
    {"ABORt", abortSet, nullptr},
    {"TRACe[:DATA]", nullptr, traceDataQuery},
    {"TRACe:X", nullptr, traceXQuery},
    {"FORMat[:DATA]", formatSet, formatQuery},
    {"FORMat:BORDer", byteOrderSet, byteOrderQuery},
    {"CALCulate:MARKer:COUNt", markerCountSet, markerCountQuery},
    {"CALCulate:MARKer<n>:X", nullptr, markerXQuery},
    {"CALCulate:MARKer<n>:Y", nullptr, markerYQuery},
    {"CALCulate:MEASurement", measurementSet, measurementQuery},
    {"CALCulate:MEASurement:RESult", nullptr, measurementResultQuery},
    {"HCOPy:SDUMp:DATA", nullptr, screenQuery},
    {"MMEMory:RECord:STARt", recordStartSet, nullptr},
    {"MMEMory:RECord:STOP", recordStopSet, nullptr},
    {"MMEMory:RECord:COUNt", nullptr, recordCountQuery},
    {"MMEMory:RECord[:STATe]", nullptr, recordStateQuery},
};

struct PatternNode {
    QByteArray word;
    bool optional = false;
    bool takesSuffix = false;
};

struct Pattern {
    bool common = false;
    std::vector<PatternNode> nodes;
    const CommandEntry *entry = nullptr;
};

std::vector<Pattern> buildPatterns()
{
    std::vector<Pattern> out;
    for (const CommandEntry &entry : kCommands) {
        Pattern p;
        p.entry = &entry;
        QByteArray header(entry.header);
        if (header.startsWith('*')) {
            p.common = true;
            p.nodes.push_back({header.mid(1), false, false});
            out.push_back(std::move(p));
            continue;
        }
        header.replace("[:", "[");
        qsizetype i = 0;
        while (i < header.size()) {
            PatternNode node;
            if (header[i] == ':')
                ++i;
            if (header[i] == '[') {
                node.optional = true;
                ++i;
            }
            qsizetype j = i;
            while (j < header.size() && header[j] != ':' && header[j] != '[' && header[j] != ']' &&
                   header[j] != '<')
                ++j;
            node.word = header.mid(i, j - i);
            if (j < header.size() && header[j] == '<') {
                node.takesSuffix = true;
                j = header.indexOf('>', j) + 1;
            }
            if (j < header.size() && header[j] == ']')
                ++j;
            p.nodes.push_back(node);
            i = j;
        }
        out.push_back(std::move(p));
    }
    return out;
}

const std::vector<Pattern> &patterns()
{
    static const std::vector<Pattern> table = buildPatterns();
    return table;
}

bool matchNodes(const std::vector<PatternNode> &p, std::size_t pi, const QList<ScpiNode> &w, qsizetype wi,
                int &suffix)
{
    if (pi == p.size())
        return wi == w.size();
    if (p[pi].optional && matchNodes(p, pi + 1, w, wi, suffix))
        return true;
    if (wi == w.size() || !MatchesMnemonic(w[wi].mnemonic, p[pi].word))
        return false;
    if (w[wi].suffix >= 0 && !p[pi].takesSuffix)
        return false;
    if (!matchNodes(p, pi + 1, w, wi + 1, suffix))
        return false;
    if (p[pi].takesSuffix)
        suffix = w[wi].suffix >= 0 ? w[wi].suffix : 1;
    return true;
}

const Pattern *find(bool common, const QList<ScpiNode> &nodes, int &suffix)
{
    for (const Pattern &p : patterns()) {
        if (p.common != common)
            continue;
        if (common) {
            if (nodes.size() == 1 && nodes.front().mnemonic == p.nodes.front().word)
                return &p;
            continue;
        }
        if (matchNodes(p.nodes, 0, nodes, 0, suffix))
            return &p;
    }
    return nullptr;
}

} // namespace

void RunScpiCommand(ScpiClient &client, const ScpiCommand &command, QList<ScpiNode> &path)
{
    int suffix = 1;
    const Pattern *found = nullptr;
    QList<ScpiNode> full = command.nodes;
    if (!command.common && !command.rooted && !path.isEmpty()) {
        QList<ScpiNode> relative = path + command.nodes;
        found = find(false, relative, suffix);
        if (found)
            full = relative;
    }
    if (!found)
        found = find(command.common, command.nodes, suffix);
    if (!command.common) {
        full.removeLast();
        path = full;
    }
    const Handler handler = !found ? nullptr : command.query ? found->entry->query : found->entry->set;
    if (!handler) {
        client.fail(ScpiCode::UndefinedHeader);
        return;
    }
    handler(client, command, suffix);
}

} // namespace QV
