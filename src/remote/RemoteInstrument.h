#pragma once

#include "analysis/BandSetup.h"
#include "analysis/LimitLine.h"
#include "analysis/LimitTest.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace QV {

// Why the instrument refused a change; a refused change leaves every setting as it was.
struct Refusal {
    enum class Kind {
        OutOfRange, // the box refuses the value (a remote client sees -222)
        Message,    // the window would show this message instead (a remote client sees -200)
        Busy,       // a sweep is already under way (a remote client sees -213)
        NoFile,     // the file named does not exist (-256)
        Conflict,   // the instrument's state does not allow it now, text says why (-221)
    };
    Kind kind = Kind::OutOfRange;
    QString text; // the message's text for Kind::Message, the reason for NoFile and Conflict

    static Refusal outOfRange() { return {Kind::OutOfRange, {}}; }
    static Refusal message(const QString &text) { return {Kind::Message, text}; }
    static Refusal busy() { return {Kind::Busy, {}}; }
    static Refusal noFile(const QString &text) { return {Kind::NoFile, text}; }
    static Refusal conflict(const QString &text) { return {Kind::Conflict, text}; }
    bool operator==(const Refusal &) const = default;
};

struct LevelRange {
    int top = 0;
    int bottom = -120;
    bool operator==(const LevelRange &) const = default;
};

// Nothing when the instrument did what it was asked.
using Outcome = std::optional<Refusal>;

// The "Average" box: Off, Min H, Max H, or an average over 2, 4, 8, 16 or 32 sweeps.
enum class AverageMode { Off, MinHold, MaxHold, Average };
struct Averaging {
    AverageMode mode = AverageMode::Off;
    int count = 0; // 2, 4, 8, 16 or 32 with AverageMode::Average, else 0
    bool operator==(const Averaging &) const = default;
};

// The Calculate menu: at most one measurement is chosen.
enum class MeasurementMode { Off, IIP3, Distortion, MinMax, ChannelPower, OccupiedBandwidth, Acpr };

// What the status registers' condition parts show, as the instrument stands now.
struct InstrumentCondition {
    bool sweeping = false;     // a run, or a scan posted and not yet ended
    bool measuring = false;    // a measurement is chosen and a sweep is going on
    bool recording = false;    // sweeps are being recorded
    bool notConnected = false; // no analyzer port is open
    bool reconnecting = false; // the port was lost and is being reopened
    bool limitFailed = false;  // the last sweep failed a limit line
    bool operator==(const InstrumentCondition &) const = default;
};

// The analyzer's port as a remote client sees it.
enum class PortState { NotConnected, Connected, Reconnecting };

// What a manual marker can be moved to, or move: the highest point, the next lower peak, the next
// peak to the left or right; the center or the top level to the marker.
enum class MarkerFunction { Peak, NextPeak, NextPeakLeft, NextPeakRight, ToCenter, ToReferenceLevel };

struct MarkerReading {
    double hz = 0;
    double dB = 0; // absolute level, never relative to the reference marker
    bool operator==(const MarkerReading &) const = default;
};

// What a remote client can see and change of the analyzer: the view a remote server has of the
// session, in the session's own terms, answered synchronously on the thread the server lives on.
//
// Sweeps: every sweep the instrument makes reports sweepStarted(id) and then exactly one of
// sweepEnded(id) or sweepFailed(id, text); ids grow. A sweep that cannot even be started reports
// sweepFailed with an id that never started, or initiate() returns its refusal.
//
// Messages: whatever the window would show in a message box is emitted as messageRaised. The
// server gives a message raised while one client's command runs to that client; a sweep failure to
// the client that last started a sweep or a run (all clients when it is gone); any other message
// to every client. A refusal returned by a call is not raised again as a message.
class RemoteInstrument : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~RemoteInstrument() override = default;

    // The program's version text, as the About box shows it.
    virtual QString versionText() const = 0;

    // The center and span boxes in Hz; setRange changes both or neither.
    virtual std::int64_t centerHz() const = 0;
    virtual std::int64_t spanHz() const = 0;
    virtual Outcome setRange(std::int64_t centerHz, std::int64_t spanHz) = 0;

    // The "Points" box as a whole number.
    virtual int points() const = 0;
    virtual Outcome setPoints(int points) = 0;

    // The "RBW" box entry: 0 is "Auto", 1 to 6 are 3, 10, 30, 100, 300 and 600 kHz.
    virtual int rbwIndex() const = 0;
    virtual Outcome setRbwIndex(int index) = 0;

    // The "Atten." box: nothing for "auto", else 0 to 31 dB.
    virtual std::optional<int> attenuation() const = 0;
    virtual Outcome setAttenuation(std::optional<int> dB) = 0;

    virtual Averaging averaging() const = 0;
    virtual Outcome setAveraging(Averaging averaging) = 0;

    // "Single"; during a run the run simply goes on, and the client waits for its next sweep.
    virtual Outcome initiate() = 0;
    // "Run" (true) and "STOP" (false); running() is the session's answer, never a button's text.
    virtual Outcome setRunning(bool run) = 0;
    virtual bool running() const = 0;

    // The live trace's last complete sweep: levels in dB and the points' frequencies in Hz, index
    // for index. The stored trace's levels share the live trace's frequencies.
    virtual QList<double> liveLevels() const = 0;
    virtual QList<double> frequenciesHz() const = 0;
    virtual QList<double> storedLevels() const = 0;

    // The "Markers" box, and the markers the last sweep shows, in the chart's order (reference first).
    virtual int markerCount() const = 0;
    virtual Outcome setMarkerCount(int count) = 0;
    virtual QList<MarkerReading> markers() const = 0;

    // Manual marker n (1 or 2): placed at a frequency, or moved by a marker function.
    virtual Outcome placeMarker(int n, std::int64_t hz) = 0;
    virtual Outcome markerFunction(int n, MarkerFunction function) = 0;

    virtual MeasurementMode measurement() const = 0;
    virtual Outcome setMeasurement(MeasurementMode mode) = 0;
    // The measurement's text as the title line shows it after the last sweep.
    virtual QString measurementText() const = 0;
    // A band measurement's result after the last sweep: channel power; occupied bandwidth in Hz and
    // its two edges in Hz; main channel power and the adjacent channels in dBc, lowest first. Empty
    // for the other measurements and when the band held nothing to measure.
    virtual QList<double> measurementNumbers() const = 0;
    // The band measurements' settings; a setup outside the limits is refused as out of range.
    virtual BandSetup bandSetup() const = 0;
    virtual Outcome setBandSetup(const BandSetup &setup) = 0;

    // The amplitude chain: levels, markers and limit data are read and written in levelUnit().
    virtual LevelUnit levelUnit() const = 0;
    virtual Outcome setLevelUnit(LevelUnit unit) = 0;
    virtual double referenceOffsetDb() const = 0;
    virtual Outcome setReferenceOffsetDb(double dB) = 0;
    // The level axis' top and bottom in whole dB, as the Settings page's two level boxes hold them;
    // a range is refused unless its top lies above its bottom.
    virtual LevelRange levelRange() const = 0;
    virtual Outcome setLevelRange(LevelRange range) = 0;
    // A table by its plain file name in the corrections folder (the caller has checked the name);
    // clearing an empty name clears every table.
    virtual Outcome loadCorrection(const QString &fileName) = 0;
    virtual Outcome clearCorrection(const QString &fileName) = 0;
    virtual QStringList corrections() const = 0;

    // Limit line k (1-based); a line not yet made reads as an empty, disabled upper line.
    virtual LimitLine limitLine(int k) const = 0;
    virtual Outcome setLimitLine(int k, const LimitLine &line) = 0;
    // The line's test at the last sweep end (NotTested when it had none).
    virtual LimitResult limitResult(int k) const = 0;
    // The start-up defaults, as a first start has them: stops a run, touches neither the port nor
    // any file.
    virtual Outcome reset() = 0;
    // Whether the analyzer answers "info" with its identification; done gets 0 when it does, else a
    // non-zero code (1 no answer or no port, 2 busy sweeping). It may run before selfTest returns.
    virtual void selfTest(std::function<void(int code)> done) = 0;

    // The last completed sweep's duration in seconds (0 before the first), the condition the
    // status registers show (conditionChanged when it may have changed), and a number that grows
    // with every sweep end that renews liveLevels().
    virtual double lastSweepSeconds() const = 0;
    virtual InstrumentCondition condition() const = 0;
    virtual quint64 liveRevision() const = 0;

    // The analyzer's port: which one, in which state; the ports where an analyzer answered (their
    // stable names); and connecting to one of them. Both are refused while sweeping; done may run
    // before the call returns.
    virtual PortState portState() const = 0;
    virtual QString portName() const = 0;
    virtual Outcome findAnalyzers(std::function<void(const QStringList &names)> done) = 0;
    virtual Outcome connectPort(const QString &name, std::function<void(const Outcome &)> done) = 0;

    // Settings files and trace CSV files by a plain name inside the program's files folder; the
    // caller has checked that the name is plain. trace 1 is the live trace, 2 the stored one.
    virtual Outcome storeState(const QString &name) = 0;
    virtual Outcome loadState(const QString &name) = 0;
    virtual Outcome storeTrace(int trace, const QString &name) = 0;
    virtual Outcome loadTrace(int trace, const QString &name) = 0;

    // Asks for the analyzer's screen; the answer is one screenCaptured or screenCaptureFailed, which
    // may serve several requests made before it.
    virtual Outcome captureScreen() = 0;
    // The chart as the window shows it, as a PNG; nothing when there is no window.
    virtual std::optional<QByteArray> chartPicture() const { return std::nullopt; }

    // Recording every sweep into a file of the recordings folder; fileName is a plain file name.
    virtual Outcome startRecording(const QString &fileName) = 0;
    virtual Outcome stopRecording() = 0;
    virtual bool recording() const = 0;
    // Rows the recording going on (or the last one) has committed.
    virtual int recordedSweeps() const = 0;

signals:
    void sweepStarted(quint64 id);
    void sweepEnded(quint64 id);
    void sweepFailed(quint64 id, const QString &message);
    void screenCaptured(const QByteArray &png);
    void screenCaptureFailed(const QString &message);
    void messageRaised(const QString &text);
    void conditionChanged();
};

} // namespace QV
