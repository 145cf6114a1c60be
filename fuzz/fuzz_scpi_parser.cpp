// Feeds arbitrary bytes, cut into lines at LF as the server does, to the SCPI line parser and then
// to the command table: neither may crash; every command has a header of upper-case mnemonics, an
// error points inside its line, and a line that has run ends its answer with a LF.
#include "remote/RemoteInstrument.h"
#include "remote/ScpiClient.h"
#include "remote/ScpiParser.h"

#include <QCoreApplication>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A node passes with at least one character, all of them A to Z or underscore, and a suffix of -1
// or more: "FREQ" passes, "Freq" and an empty mnemonic do not.
bool wellFormed(const QV::ScpiNode &node)
{
    if (node.mnemonic.isEmpty() || node.suffix < -1)
        return false;
    for (const char c : node.mnemonic) {
        if (!((c >= 'A' && c <= 'Z') || c == '_'))
            return false;
    }
    return true;
}

// Answers every question at once and does whatever it is told; its sweeps and captures never end,
// so a line that waits for one simply stays waiting.
class NullInstrument : public QV::RemoteInstrument {
public:
    QString versionText() const override { return QStringLiteral("0"); }
    std::int64_t centerHz() const override { return center; }
    std::int64_t spanHz() const override { return span; }
    // The span is checked before either field is written, so a refused call leaves the old centre
    // and span in place. The centre may be any value, negative ones included.
    QV::Outcome setRange(std::int64_t c, std::int64_t s) override
    {
        if (s < 0)
            return QV::Refusal::outOfRange();
        center = c;
        span = s;
        return std::nullopt;
    }
    int points() const override { return 3; }
    // Accepted but not kept: points() stays at 3, the length of the lists that liveLevels() and
    // frequenciesHz() return.
    QV::Outcome setPoints(int) override { return std::nullopt; }
    int rbwIndex() const override { return rbw; }
    QV::Outcome setRbwIndex(int index) override
    {
        rbw = index;
        return std::nullopt;
    }
    std::optional<int> attenuation() const override { return std::nullopt; }
    QV::Outcome setAttenuation(std::optional<int>) override { return std::nullopt; }
    QV::Averaging averaging() const override { return avg; }
    QV::Outcome setAveraging(QV::Averaging a) override
    {
        avg = a;
        return std::nullopt;
    }
    QV::Outcome initiate() override { return std::nullopt; }
    // The refusal text holds double quotes and a line feed, so an error message with such
    // characters goes through the error path too.
    QV::Outcome setRunning(bool) override { return QV::Refusal::message(QStringLiteral("\"no\"\nport")); }
    bool running() const override { return false; }
    // NaN and infinity stand beside an ordinary level, so code that formats levels meets values
    // that are not finite.
    QList<double> liveLevels() const override { return {-1.5, NAN, INFINITY}; }
    // 1e300 lies far outside the range of a 64-bit integer, so a plain cast of it would be
    // undefined behaviour.
    QList<double> frequenciesHz() const override { return {0, 1e300, -1}; }
    // Empty although points() says 3: a caller must go by the list's own length.
    QList<double> storedLevels() const override { return {}; }
    int markerCount() const override { return 1; }
    QV::Outcome setMarkerCount(int) override { return std::nullopt; }
    QList<QV::MarkerReading> markers() const override { return {{1e6, -20}}; }
    QV::MeasurementMode measurement() const override { return mode; }
    QV::Outcome setMeasurement(QV::MeasurementMode m) override
    {
        mode = m;
        return std::nullopt;
    }
    QString measurementText() const override { return QStringLiteral("Min=\"x\""); }
    QList<double> measurementNumbers() const override { return {-20.0}; }
    QV::BandSetup bandSetup() const override { return {}; }
    QV::Outcome setBandSetup(const QV::BandSetup &) override { return std::nullopt; }
    QV::Outcome placeMarker(int, std::int64_t) override { return std::nullopt; }
    QV::Outcome markerFunction(int, QV::MarkerFunction) override { return std::nullopt; }
    QV::Outcome captureScreen() override { return std::nullopt; }
    QV::Outcome startRecording(const QString &) override { return std::nullopt; }
    QV::Outcome stopRecording() override { return std::nullopt; }
    bool recording() const override { return false; }
    int recordedSweeps() const override { return 0; }
    QV::LevelUnit levelUnit() const override { return unit; }
    QV::Outcome setLevelUnit(QV::LevelUnit u) override
    {
        unit = u;
        return std::nullopt;
    }
    double referenceOffsetDb() const override { return 0; }
    QV::Outcome setReferenceOffsetDb(double) override { return std::nullopt; }
    QV::LevelRange levelRange() const override { return {}; }
    QV::Outcome setLevelRange(QV::LevelRange) override { return std::nullopt; }
    QV::Outcome loadCorrection(const QString &) override { return std::nullopt; }
    QV::Outcome clearCorrection(const QString &) override { return std::nullopt; }
    QStringList corrections() const override { return {}; }
    // One line serves every index: what is set under one number reads back under all the others.
    QV::LimitLine limitLine(int) const override { return line; }
    QV::Outcome setLimitLine(int, const QV::LimitLine &l) override
    {
        line = l;
        return std::nullopt;
    }
    QV::LimitResult limitResult(int) const override { return {}; }
    QV::LevelUnit unit = QV::LevelUnit::dB;
    QV::LimitLine line;
    QV::Outcome reset() override { return std::nullopt; }
    // The callback is dropped and never called, so whatever waits for the self-test's result keeps
    // waiting.
    void selfTest(std::function<void(int)>) override {}
    double lastSweepSeconds() const override { return 0.25; }
    QV::InstrumentCondition condition() const override { return {}; }
    quint64 liveRevision() const override { return 1; }
    QV::PortState portState() const override { return QV::PortState::Connected; }
    QString portName() const override { return QStringLiteral("a\"b"); }
    // Calls done before it returns, so the caller must cope with its callback running while it is
    // still inside this call.
    QV::Outcome findAnalyzers(std::function<void(const QStringList &)> done) override
    {
        done({QStringLiteral("x")});
        return std::nullopt;
    }
    // Refuses through the return value alone; the callback is never called.
    QV::Outcome connectPort(const QString &, std::function<void(const QV::Outcome &)>) override
    {
        return QV::Refusal::message(QStringLiteral("busy"));
    }
    // Never a file: the fuzzer must not write anywhere.
    QV::Outcome storeState(const QString &) override { return std::nullopt; }
    QV::Outcome loadState(const QString &n) override { return QV::Refusal::noFile(n); }
    QV::Outcome storeTrace(int, const QString &) override { return std::nullopt; }
    QV::Outcome loadTrace(int, const QString &n) override { return QV::Refusal::noFile(n); }

    // What the setters keep for the getters, so a question can read back what an earlier line of
    // the same input set.
    std::int64_t center = 0;
    std::int64_t span = 0;
    int rbw = 0;
    QV::Averaging avg;
    QV::MeasurementMode mode = QV::MeasurementMode::Off;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_scpi_parser";
    static char *argv[] = {name, nullptr};
    // Static because the fuzzer calls this function many times in one process and Qt allows only
    // one application object at a time. The object keeps references to argc and argv, so these
    // must live as long as it does.
    static QCoreApplication app(argc, argv);
    // New for each input, so an input's result does not hang on settings left by the one before;
    // the lines of one input do share the instrument and hub.
    NullInstrument instrument;
    QV::ScpiHub hub(instrument);
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // The LF itself is cut off, while a CR stays in the line. "A\n" gives "A" and an empty line,
    // so empty lines are run as well.
    for (const QByteArray &line : bytes.split('\n')) {
        const QV::ScpiLine parsed = QV::ParseScpiLine(line);
        for (const QV::ScpiCommand &cmd : parsed.commands) {
            // A common command, such as *RST in SCPI, is a single word and so has exactly one
            // node.
            if (cmd.nodes.isEmpty() || (cmd.common && cmd.nodes.size() != 1))
                std::abort();
            for (const QV::ScpiNode &node : cmd.nodes) {
                if (!wellFormed(node))
                    std::abort();
            }
            for (const QV::ScpiParameter &p : cmd.parameters) {
                // Frequencies are read from every number; the unit decides, never the bytes around it.
                const auto hz = QV::FrequencyHz(p);
                // Checked one way only: a parameter that is not a number must give no frequency,
                // but a number may also give none.
                if (p.kind != QV::ScpiParameter::Kind::Number && hz)
                    std::abort();
            }
        }
        if (parsed.error && (parsed.error->position < 0 || parsed.error->position > line.size() ||
                             parsed.error->reason.isEmpty()))
            std::abort();
        // A new client for each line starts with its own error queue and is not held up by an
        // earlier line that still waits.
        QV::ScpiClient client(hub);
        QByteArray answer;
        // Connected before execute(), so output sent while the line runs is collected by the time
        // that call returns.
        QObject::connect(&client, &QV::ScpiClient::output, &client,
                         [&answer](const QByteArray &piece) { answer += piece; });
        client.execute(line);
        // A client that is not idle may have sent only part of its answer, and a line without a
        // question may send nothing, so neither is held to the closing LF.
        if (client.idle() && !answer.isEmpty() && !answer.endsWith('\n'))
            std::abort();
        // One line can hold many faulty commands, yet the queue must stay within its capacity.
        if (client.errors().size() > QV::ScpiErrorQueue::kCapacity)
            std::abort();
        // The short and long forms of a table word must not depend on what was written.
        if (!line.isEmpty() &&
            QV::MatchesMnemonic(line, "FREQuency") != QV::MatchesMnemonic(line.toUpper(), "FREQuency"))
            std::abort();
    }
    return 0;
}
