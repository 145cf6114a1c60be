/*
 * Turns remote requests into calls on the Session and reads the answers back from its state. A
 * setter returns an Outcome: empty means accepted, one with a value holds the refusal. In the
 * other direction the Session's signals become sweep ids, condition changes and messages, and at
 * each sweep end the trace is copied into levels_ and xs_, from which the live answers are made.
 * Where the Session explains a refusal by raising a message, the call runs with capturingMessages_
 * set, so that the text lands in captured_ and becomes the refusal instead of going out as
 * messageRaised. Port work, the self test and screen captures report through a callback or a
 * signal.
 */
#include "remote/SessionInstrument.h"

#include "RodeduVersion.h"
#include "core/InstrumentLimits.h"
#include "core/SpinBoxTable.h"
#include "recording/RecordingOptions.h"
#include "session/Session.h"
#include "session/SessionRecorder.h"
#include "sweep/FrequencyRange.h"

#include "device/DeviceLink.h"
#include "device/PortIdentity.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace QV {

namespace {

using S = SessionState;

// A replay shows recorded sweeps only; a live start would wait for a sweep that never comes.
Outcome RefuseDuringReplay(const Session &session)
{
    // The value returned here is a refusal, so callers can test the Outcome as a condition and
    // hand it straight back; the empty one means go on.
    if (session.replaying())
        return Refusal::conflict(QStringLiteral("a recording is being replayed"));
    return std::nullopt;
}

} // namespace

// The order of the connections matters, because Qt calls direct slots in the order they were
// connected. A listener hears conditionChanged for a sweep's start or end before it hears
// sweepStarted or sweepEnded for the same event.
SessionInstrument::SessionInstrument(Session &session, const QString &filesFolder, QObject *parent)
    : RemoteInstrument(parent), session_(session), filesFolder_(filesFolder)
{
    connect(&session_.recorder(), &SessionRecorder::failed, this, &RemoteInstrument::messageRaised);
    for (auto signal :
         {&Session::sweepStarted, &Session::sweepEnded, &Session::connectionChanged, &Session::stateChanged})
        connect(&session_, signal, this, &RemoteInstrument::conditionChanged);
    // Connected apart from the loop above because this signal carries a text: its pointer type
    // differs from the others, so it cannot stand in the same list.
    connect(&session_, &Session::sweepFailed, this, &RemoteInstrument::conditionChanged);
    // The live levels are answered through the chain: a new chain is a new answer, sweep or not.
    connect(&session_, &Session::amplitudeChanged, this, [this] { ++liveRevision_; });
    connect(&session_, &Session::message, this, [this](const UserMessage &m) {
        // While an intent is captured, its messages are its possible refusal and belong to the one
        // client that asked. Emitting them here too would report them to everyone.
        if (capturingMessages_) {
            captured_ << m.text;
            return;
        }
        // A failing scan's own box comes back with its sweepFailed, to the client that started it;
        // raised here as well, that client would read the same error twice.
        if (session_.sweep().scansInFlight() > 0 &&
            (m.text == QLatin1String("Error sending command to Rodedu") ||
             m.text == QLatin1String("No answer from the Rodedu")))
            return;
        emit messageRaised(m.text);
    });
    // Ids count up from 1. sweepOpen_ records that lastId_ belongs to a sweep that has begun and
    // not yet ended, which the failure handler below needs to choose its id.
    connect(&session_, &Session::sweepStarted, this, [this] {
        sweepOpen_ = true;
        emit sweepStarted(++lastId_);
    });
    // The trace is copied before sweepEnded goes out, so a listener that asks for the levels in
    // its handler gets the sweep that just ended and not the one before.
    connect(&session_, &Session::sweepEnded, this, [this] {
        keepCompleteSweep();
        sweepOpen_ = false;
        emit sweepEnded(lastId_);
    });
    // If sweep 4 fails while open, the failure is reported as 4. If 4 has ended and the next scan
    // fails before it starts, that failure is 5 and the next sweep to start is 6. The kept levels
    // are not touched, so clients go on reading the last ones copied.
    connect(&session_, &Session::sweepFailed, this, [this](const QString &why) {
        // A scan that never got its "{" fails under an id of its own that never started.
        const quint64 id = sweepOpen_ ? lastId_ : ++lastId_;
        sweepOpen_ = false;
        emit sweepFailed(id, why);
    });
    // The Session also announces captures that no remote client asked for; captureWanted_ filters
    // those out. It is cleared before either answer is emitted, so a listener can ask for a new
    // picture from within its handler.
    connect(&session_, &Session::captureFinished, this, [this](bool ok, const QString &why) {
        if (!captureWanted_)
            return;
        captureWanted_ = false;
        if (!ok) {
            emit screenCaptureFailed(why.isEmpty() ? QStringLiteral("No picture from the Rodedu") : why);
            return;
        }
        QByteArray png;
        // The buffer writes straight into png, so the picture is encoded in memory and no file is
        // needed.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        session_.capturedImage().save(&buffer, "PNG");
        emit screenCaptured(png);
    });
    // Takes over whatever trace the session holds already, so a client that asks before the first
    // sweep ends is answered from it.
    keepCompleteSweep();
}

QString SessionInstrument::versionText() const
{
    return QString::fromLatin1(kApplicationVersion);
}

std::int64_t SessionInstrument::centerHz() const
{
    return session_.GetCenter();
}

std::int64_t SessionInstrument::spanHz() const
{
    return session_.GetSpan();
}

// Tries the span first, then the center. A refused span ends the test at the &&, so the center is
// not tried at all.
Outcome SessionInstrument::setRange(std::int64_t centerHz, std::int64_t spanHz)
{
    // The old values are kept as the Decimals the boxes hold, not as Hz, so putting them back
    // needs no conversion and cannot round them.
    const Decimal oldCenter = session_.state().centerFreqBox;
    const Decimal oldSpan = session_.state().spanFreqBox;
    // A value at the box's own limit is set as that limit: the half Hz the conversion to MHz adds
    // would push the box's maximum just past itself.
    const auto setBox = [this](Decimal S::*field, SpinBox box, std::int64_t hz,
                               bool (Session::*set)(std::int64_t)) {
        const SpinBoxSpec &spec = Spec(box);
        // Compares in whole Hz: when hz equals the converted minimum or maximum, the limit's own
        // Decimal goes into the box and the conversion in SetSpan or SetCenter is left out. Other
        // values take that usual path, which does its own range check.
        for (const Decimal limit : {spec.minimum, spec.maximum}) {
            if (hz == MHzToHz(limit))
                return session_.setDecimal(field, limit);
        }
        return (session_.*set)(hz);
    };
    if (setBox(&S::spanFreqBox, SpinBox::spanFreqBox, spanHz, &Session::SetSpan) &&
        setBox(&S::centerFreqBox, SpinBox::centerFreqBox, centerHz, &Session::SetCenter))
        return std::nullopt;
    // Both or neither: a refused half puts the other back.
    (void)session_.setDecimal(&S::spanFreqBox, oldSpan);
    (void)session_.setDecimal(&S::centerFreqBox, oldCenter);
    return Refusal::outOfRange();
}

int SessionInstrument::points() const
{
    return session_.state().mPointsBox.number.value_or(0);
}

Outcome SessionInstrument::setPoints(int points)
{
    // The count is checked before the box is touched, so a refused request leaves the old setting.
    // ChoiceForNumber then finds the box's entry for a count known to be allowed.
    if (!PointCountAllowed(points))
        return Refusal::outOfRange();
    session_.setChoiceFromView(&S::mPointsBox, ChoiceForNumber(*FindChoice(&S::mPointsBox), points));
    return std::nullopt;
}

int SessionInstrument::rbwIndex() const
{
    // A negative index, which means that no entry is selected, is answered as 0, so that clients
    // get an index they can send back.
    return std::max(0, session_.state().rbwBox.index);
}

Outcome SessionInstrument::setRbwIndex(int index)
{
    if (!session_.setChoiceIndex(&S::rbwBox, index))
        return Refusal::outOfRange();
    return std::nullopt;
}

std::optional<int> SessionInstrument::attenuation() const
{
    return session_.state().attenuatorBox.number;
}

// No value stands for automatic attenuation and selects the entry "auto"; a number selects the
// entry with that text, so 10 becomes "10". Both limits are themselves allowed. The check comes
// first because the result of setChoice is dropped.
Outcome SessionInstrument::setAttenuation(std::optional<int> dB)
{
    if (dB && (*dB < kMinAttenuationDb || *dB > kMaxAttenuationDb))
        return Refusal::outOfRange();
    (void)session_.setChoice(&S::attenuatorBox, dB ? QString::number(*dB) : QStringLiteral("auto"));
    return std::nullopt;
}

// The box's entry is read as one code: -1 is minimum hold, -2 is maximum hold, a positive number
// is the count to average over, and 0 or an entry without a code is off. Only averaging has a
// count, so the other modes answer 0.
Averaging SessionInstrument::averaging() const
{
    const int mode = AveragingAt(session_.state().averageBox.index).value_or(0);
    if (mode == -1)
        return {AverageMode::MinHold, 0};
    if (mode == -2)
        return {AverageMode::MaxHold, 0};
    if (mode > 0)
        return {AverageMode::Average, mode};
    return {AverageMode::Off, 0};
}

// The reverse of averaging(), but by position in the box: off, minimum hold and maximum hold are
// entries 0, 1 and 2, and the counts follow from kFirstAverageEntry. If the order of the box's
// entries changes, these numbers must change with it.
Outcome SessionInstrument::setAveraging(Averaging averaging)
{
    int index = 0;
    switch (averaging.mode) {
    case AverageMode::Off:
        index = 0;
        break;
    case AverageMode::MinHold:
        index = 1;
        break;
    case AverageMode::MaxHold:
        index = 2;
        break;
    case AverageMode::Average: {
        // Only a count the box offers is accepted; there is no rounding to the nearest. The third
        // count in the list, at position 2, gives kFirstAverageEntry + 2.
        const std::span<const int> counts = AverageCounts();
        const auto found = std::find(counts.begin(), counts.end(), averaging.count);
        if (found == counts.end())
            return Refusal::outOfRange();
        index = kFirstAverageEntry + static_cast<int>(found - counts.begin());
        break;
    }
    }
    (void)session_.setChoiceIndex(&S::averageBox, index);
    return std::nullopt;
}

// Decides from the sweep's state whether the press did anything, since the click handlers return
// nothing. The number of scans in flight is read before and after: a rise, or a timerTick of 1,
// counts as posted. Without either, the first captured message is the refusal; with no message the
// call still counts as accepted.
Outcome SessionInstrument::startIntent(void (Session::*intent)())
{
    capturingMessages_ = true;
    captured_.clear();
    const int scansBefore = session_.sweep().scansInFlight();
    (session_.*intent)();
    capturingMessages_ = false;
    const bool posted = session_.sweep().scansInFlight() > scansBefore || session_.sweep().timerTick == 1;
    if (!posted && !captured_.isEmpty())
        return Refusal::message(captured_.takeFirst());
    // These messages came with a press that took effect, so they go out as ordinary ones. The list
    // is emptied before the first is emitted, so a handler that starts another captured intent
    // finds captured_ free.
    for (const QString &text : std::exchange(captured_, {}))
        emit messageRaised(text);
    return std::nullopt;
}

// The order of the checks decides the answer: a replay is refused first, a run in progress counts
// as success, and only then does a disabled "Single" mean busy. With the last two swapped, a
// client could be told busy during a run that will serve it.
Outcome SessionInstrument::initiate()
{
    if (const Outcome replay = RefuseDuringReplay(session_))
        return replay;
    // During a run the next sweep that starts is the client's; nothing is pressed.
    if (session_.running())
        return std::nullopt;
    // A single sweep under way would swallow the press ("Single" is disabled): say so.
    if (!session_.singleEnabled())
        return Refusal::busy();
    return startIntent(&Session::SingleSweep_Click);
}

// One click handler both starts and stops the run, so it may be pressed only when the wanted state
// differs from the present one. Without the first test, asking for a run that is already on would
// stop it. That test also lets a request that changes nothing succeed during a replay.
Outcome SessionInstrument::setRunning(bool run)
{
    if (run == session_.running())
        return std::nullopt;
    if (const Outcome replay = RefuseDuringReplay(session_))
        return replay;
    return startIntent(&Session::ContinousSweep_Click);
}

bool SessionInstrument::running() const
{
    return session_.running();
}

// Also called from the constructor and after a live trace is loaded, so it must not assume that a
// sweep has just ended. levels_ and xs_ are filled together and stay the same length, which
// liveLevels relies on when it passes them side by side. Raising liveRevision_ tells readers that
// an answer they kept is out of date.
void SessionInstrument::keepCompleteSweep()
{
    // Copied at the sweep end: during a run the trace is already refilling when a client asks.
    ++liveRevision_;
    const TraceStore &trace = session_.trace();
    const auto &points = trace.Measurement.points;
    levels_.resize(static_cast<qsizetype>(points.size()));
    xs_.resize(static_cast<qsizetype>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        levels_[static_cast<qsizetype>(i)] = points[i].y;
        xs_[static_cast<qsizetype>(i)] = points[i].x;
    }
    if (frequencies_.size() != levels_.size() ||
        (!points.empty() && frequencies_.front() != std::round(points.front().x * 1e6))) {
        frequencies_.resize(levels_.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            frequencies_[static_cast<qsizetype>(i)] = std::round(points[i].x * 1e6);
    } else if (!points.empty()) {
        frequencies_.back() = std::round(points.back().x * 1e6);
    }
}

// Relative levels go out as they were kept, without the chain; levels_ is then shared with the
// caller and not copied, as Qt lists are. Otherwise the chain gets a frequency in MHz for each
// level, because its result can depend on frequency.
QList<double> SessionInstrument::liveLevels() const
{
    // The chain is applied when asked, so a unit or table changed since the sweep end is followed.
    // In one pass over the points with the span read once: each read of it parses the field's
    // text, which made a 100,000-point answer take 15 ms instead of 1.
    if (session_.levelsRelative())
        return levels_;
    const auto asSpan = [](const QList<double> &values) {
        return std::span<const double>(values.constData(), static_cast<std::size_t>(values.size()));
    };
    std::vector<double> shown;
    if (session_.GetSpan() == 0) {
        // In zero span x counts points; every point is read at the center frequency.
        const std::vector<double> center(static_cast<std::size_t>(levels_.size()),
                                         static_cast<double>(session_.GetCenter()) / 1e6);
        session_.chain().shownLevels(center, asSpan(levels_), shown);
    } else {
        session_.chain().shownLevels(asSpan(xs_), asSpan(levels_), shown);
    }
    return QList<double>(shown.begin(), shown.end());
}

QList<double> SessionInstrument::frequenciesHz() const
{
    return frequencies_;
}

// Unlike the live levels these are not copied at a sweep end: the session works them out at each
// call.
QList<double> SessionInstrument::storedLevels() const
{
    const std::vector<double> shown = session_.shownLevels(true);
    return QList<double>(shown.begin(), shown.end());
}

int SessionInstrument::markerCount() const
{
    return session_.state().MarkersBox.number.value_or(0);
}

// Zero is allowed and is sent as the entry "0"; kMaxMarkers itself is allowed too.
Outcome SessionInstrument::setMarkerCount(int count)
{
    if (count < 0 || count > kMaxMarkers)
        return Refusal::outOfRange();
    (void)session_.setChoice(&S::MarkersBox, QString::number(count));
    return std::nullopt;
}

QList<MarkerReading> SessionInstrument::markers() const
{
    QList<MarkerReading> out;
    for (const MarkerRow &row : session_.markerRows()) {
        // The manual markers and the limit lines' worst points are the table's, not the peak search's.
        if (row.name.startsWith(QLatin1Char('M')) || row.name.startsWith(QLatin1Char('L')))
            continue;
        out << MarkerReading{static_cast<double>(row.hz), row.level};
    }
    return out;
}

namespace {

// Each measurement beside the menu item that chooses it.
struct MeasurementItem {
    MeasurementMode mode;
    bool SessionState::*item;
};
// Read by both measurement() and setMeasurement(), so the two cannot disagree about which item
// belongs to which mode. A new mode needs a row here and a larger array size; without the row it
// would read back as Off and setting it would change nothing.
constexpr std::array<MeasurementItem, 6> kMeasurementItems{{
    {MeasurementMode::IIP3, &SessionState::iIP3ToolStripMenuItem},
    {MeasurementMode::Distortion, &SessionState::distortionToolStripMenuItem},
    {MeasurementMode::MinMax, &SessionState::minMaxToolStripMenuItem},
    {MeasurementMode::ChannelPower, &SessionState::channelPowerToolStripMenuItem},
    {MeasurementMode::OccupiedBandwidth, &SessionState::occupiedBandwidthToolStripMenuItem},
    {MeasurementMode::Acpr, &SessionState::aCPRToolStripMenuItem},
}};

} // namespace

// The first item found set decides, in the table's order; Off has no row and is what remains when
// none is set.
MeasurementMode SessionInstrument::measurement() const
{
    const SessionState &s = session_.state();
    for (const MeasurementItem &m : kMeasurementItems) {
        if (s.*m.item)
            return m.mode;
    }
    return MeasurementMode::Off;
}

// Off clears every item in the table, since it has no item of its own. Another mode sets just its
// own item, and this loop leaves the rest to the session.
Outcome SessionInstrument::setMeasurement(MeasurementMode mode)
{
    for (const MeasurementItem &m : kMeasurementItems) {
        if (mode == MeasurementMode::Off)
            session_.setMeasurement(m.item, false);
        else if (mode == m.mode)
            session_.setMeasurement(m.item, true);
    }
    return std::nullopt;
}

// Without a source there is no picture at all, which the empty optional tells apart from a source
// that returned empty bytes.
std::optional<QByteArray> SessionInstrument::chartPicture() const
{
    if (!chartSource_)
        return std::nullopt;
    return chartSource_();
}

// The session places markers in MHz: 100000000 Hz is passed as 100.0.
Outcome SessionInstrument::placeMarker(int n, std::int64_t hz)
{
    session_.placeManualMarker(n, static_cast<double>(hz) / 1e6);
    return std::nullopt;
}

Outcome SessionInstrument::markerFunction(int n, MarkerFunction function)
{
    // Stays false unless the session reports that the marker moved or its value was used, so a
    // marker that is not placed ends in the refusal below. In the two sideways searches the flag
    // is true for right and false for left.
    bool done = false;
    switch (function) {
    case MarkerFunction::Peak:
        done = session_.markerToPeak(n);
        break;
    case MarkerFunction::NextPeak:
        done = session_.markerToNextLowerPeak(n);
        break;
    case MarkerFunction::NextPeakLeft:
        done = session_.markerToNextPeak(n, false);
        break;
    case MarkerFunction::NextPeakRight:
        done = session_.markerToNextPeak(n, true);
        break;
    case MarkerFunction::ToCenter:
        done = session_.markerToCenter(n);
        break;
    case MarkerFunction::ToReferenceLevel:
        done = session_.markerToReferenceLevel(n);
        break;
    }
    if (done)
        return std::nullopt;
    return Refusal::message(QStringLiteral("M%1 is not placed, or there is no peak to go to").arg(n));
}

QList<double> SessionInstrument::measurementNumbers() const
{
    const std::vector<double> &numbers = session_.bandResult().numbers;
    return QList<double>(numbers.begin(), numbers.end());
}

BandSetup SessionInstrument::bandSetup() const
{
    return session_.bandSetup();
}

Outcome SessionInstrument::setBandSetup(const BandSetup &setup)
{
    if (!session_.setBandSetup(setup))
        return Refusal::outOfRange();
    return std::nullopt;
}

QString SessionInstrument::measurementText() const
{
    return session_.state().measurementText;
}

// The name is turned into a path before anything is created, so a refused name leaves no folder
// behind. The folder must exist before the recorder starts; mkpath also succeeds when it is
// already there.
Outcome SessionInstrument::startRecording(const QString &fileName)
{
    SessionRecorder &recorder = session_.recorder();
    const std::optional<QString> path = RecordingPathInFolder(recorder.recordingsFolder(), fileName);
    if (recorder.recordingsFolder().isEmpty() || !path)
        return Refusal::message(QStringLiteral("no recording can be made as ") + fileName);
    if (!QDir().mkpath(recorder.recordingsFolder()))
        return Refusal::message(QStringLiteral("Cannot create the folder ") + recorder.recordingsFolder());
    RecordingOptions options;
    options.target.path = *path;
    QString error;
    if (!recorder.start(options, &error))
        return Refusal::message(error);
    return std::nullopt;
}

Outcome SessionInstrument::stopRecording()
{
    session_.recorder().stop();
    return std::nullopt;
}

bool SessionInstrument::recording() const
{
    return session_.recorder().active();
}

int SessionInstrument::recordedSweeps() const
{
    return session_.recorder().sweeps();
}

Outcome SessionInstrument::captureScreen()
{
    // Requests made before the answer share it.
    if (!captureWanted_) {
        // Set before capture() is called, so that an answer arriving during the call is still
        // recognised as wanted. The flag falls again in the captureFinished handler, and until
        // then further requests start nothing new.
        captureWanted_ = true;
        session_.capture();
    }
    return std::nullopt;
}

LevelUnit SessionInstrument::levelUnit() const
{
    return session_.chain().unit();
}

Outcome SessionInstrument::setLevelUnit(LevelUnit unit)
{
    session_.setLevelUnit(unit);
    return std::nullopt;
}

double SessionInstrument::referenceOffsetDb() const
{
    return session_.chain().offsetDb();
}

Outcome SessionInstrument::setReferenceOffsetDb(double dB)
{
    session_.setReferenceOffset(dB);
    return std::nullopt;
}

LevelRange SessionInstrument::levelRange() const
{
    return {session_.state().maxLevel, session_.state().minLevel};
}

Outcome SessionInstrument::setLevelRange(LevelRange range)
{
    if (!session_.setLevelRange(range.top, range.bottom))
        return Refusal::outOfRange();
    return std::nullopt;
}

// The session answers with a text saying why the table could not be read; an empty text is
// success.
Outcome SessionInstrument::loadCorrection(const QString &fileName)
{
    const QString why = session_.readCorrectionTable(QDir(session_.correctionsFolder()).filePath(fileName));
    if (!why.isEmpty())
        return Refusal::message(why);
    return std::nullopt;
}

// An empty name clears all tables. That is done on a copy which is handed back whole through
// setChain, so the session takes the change in one step. A name removes one table and is refused
// if no such table is loaded.
Outcome SessionInstrument::clearCorrection(const QString &fileName)
{
    if (fileName.isEmpty()) {
        AmplitudeChain chain = session_.chain();
        chain.clearTables();
        session_.setChain(chain);
    } else if (!session_.removeCorrectionTable(fileName)) {
        return Refusal::message(QStringLiteral("No correction table %1 is loaded").arg(fileName));
    }
    return std::nullopt;
}

QStringList SessionInstrument::corrections() const
{
    QStringList names;
    for (const CorrectionTable &t : session_.chain().tables())
        names << t.name();
    return names;
}

// Clients count lines from 1, the vector from 0, so k = 1 is lines[0]. A number with no line yet
// gets a disabled one named after it, in the unit now in use, so a client can read a line, change
// one part and send it back.
LimitLine SessionInstrument::limitLine(int k) const
{
    const std::vector<LimitLine> &lines = session_.limits().lines();
    if (k >= 1 && k <= static_cast<int>(lines.size()))
        return lines[static_cast<std::size_t>(k) - 1];
    LimitLine made;
    made.name = QStringLiteral("Limit %1").arg(k);
    made.unit = session_.chain().unit();
    made.enabled = false;
    return made;
}

Outcome SessionInstrument::setLimitLine(int k, const LimitLine &line)
{
    session_.setLimitLine(k - 1, line);
    return std::nullopt;
}

// Counts from 1 like limitLine; a number without a result gives a default LimitResult and not an
// error.
LimitResult SessionInstrument::limitResult(int k) const
{
    const std::vector<LimitResult> &results = session_.limits().results();
    if (k >= 1 && k <= static_cast<int>(results.size()))
        return results[static_cast<std::size_t>(k) - 1];
    return {};
}

// A message raised while the defaults are set makes the answer a refusal, but nothing is rolled
// back: the defaults already applied stay.
Outcome SessionInstrument::reset()
{
    capturingMessages_ = true;
    captured_.clear();
    session_.presetDefaults();
    capturingMessages_ = false;
    if (!captured_.isEmpty())
        return Refusal::message(std::exchange(captured_, {}).front());
    return std::nullopt;
}

// Answers through done with 0 when the probe finds the analyzer, 1 when no port is open or the
// probe fails, and 2 when a sweep is running. The first two exits call done before this method
// returns, so a caller must be ready for that.
void SessionInstrument::selfTest(std::function<void(int code)> done)
{
    // The line is busy with a scan: a probe would steal its bytes.
    if (session_.sweeping())
        return done(2);
    const QString port = session_.portName();
    if (port.isEmpty() || !session_.portOpen())
        return done(1);
    session_.device().CheckSweeper(port, [done](int found) { done(found == 1 ? 0 : 1); });
}

double SessionInstrument::lastSweepSeconds() const
{
    return session_.lastSweepSeconds();
}

// Reconnecting and not connected exclude each other: a closed port that is being reopened counts
// as reconnecting alone. Measuring needs both a chosen measurement and a running sweep.
InstrumentCondition SessionInstrument::condition() const
{
    InstrumentCondition c;
    c.sweeping = session_.sweeping();
    c.measuring = c.sweeping && measurement() != MeasurementMode::Off;
    c.reconnecting = session_.device().reconnectingNow();
    c.notConnected = !session_.portOpen() && !c.reconnecting;
    return c;
}

PortState SessionInstrument::portState() const
{
    // Asked first, so a link being restored is reported as reconnecting whatever the port says.
    if (session_.device().reconnectingNow())
        return PortState::Reconnecting;
    return session_.portOpen() ? PortState::Connected : PortState::NotConnected;
}

QString SessionInstrument::portName() const
{
    return session_.portOpen() || session_.device().reconnectingNow() ? StablePortPath(session_.portName())
                                                                      : QString();
}

// A refusal means that done will not be called; otherwise the names arrive through done.
Outcome SessionInstrument::findAnalyzers(std::function<void(const QStringList &names)> done)
{
    capturingMessages_ = true;
    captured_.clear();
    const bool refused = session_.refuseWhileSweeping();
    capturingMessages_ = false;
    if (refused)
        return Refusal::message(captured_.isEmpty() ? QString() : captured_.front());
    QStringList names = DeviceLink::availablePortNames();
    // A port the system does not list (a pty) is probed too when it is the one in use.
    const QString current = session_.portName();
    if (!current.isEmpty() && !names.contains(current))
        names << current;
    // Noted before the probes, which change the open port. It stays empty when no port was open,
    // and then nothing is reopened afterwards.
    const QString reopen = session_.portOpen() ? current : QString();
    // The instrument may be gone when the probes answer. The guarded pointer is then null, the
    // reopening is left out and done still gets the names.
    QPointer<SessionInstrument> self(this);
    session_.device().probePorts(names, {}, [self, reopen, done](const QStringList &found) {
        QStringList stable;
        for (const QString &name : found) {
            const QString s = StablePortPath(name);
            // Two system names can lead to the same stable path, so each path is listed once, in
            // the order found.
            if (!stable.contains(s))
                stable << s;
        }
        // The probes leave the last port that opened; the one in use before is put back.
        if (self && !reopen.isEmpty())
            self->session_.device().openPort(reopen, [done, stable](bool, const QString &) { done(stable); });
        else
            done(stable);
    });
    return std::nullopt;
}

// Two answers are possible: a returned refusal says that a sweep is in the way and done is not
// called, while an accepted request reports the result of the opening through done.
Outcome SessionInstrument::connectPort(const QString &name, std::function<void(const Outcome &)> done)
{
    capturingMessages_ = true;
    captured_.clear();
    const bool refused = session_.refuseWhileSweeping();
    capturingMessages_ = false;
    if (refused)
        return Refusal::message(captured_.isEmpty() ? QString() : captured_.front());
    session_.device().beginIntent();
    session_.device().openPort(name, [done](bool ok, const QString &why) {
        done(ok ? Outcome()
                : Outcome(Refusal::message(why.isEmpty() ? QStringLiteral("Open port Error") : why)));
    });
    return std::nullopt;
}

// Called by each of the four store and load methods before they touch a file, so the folder is
// made on first use, even by a load.
std::optional<QString> SessionInstrument::filePath(const QString &name, Outcome &refusal) const
{
    if (filesFolder_.isEmpty() || !QDir().mkpath(filesFolder_)) {
        refusal = Refusal::message(QStringLiteral("Cannot create the folder ") + filesFolder_);
        return std::nullopt;
    }
    return QDir(filesFolder_).filePath(name);
}

Outcome SessionInstrument::fileIntent(const std::function<bool()> &intent)
{
    capturingMessages_ = true;
    captured_.clear();
    const bool ok = intent();
    capturingMessages_ = false;
    // Taken out of captured_ before the result is looked at, so nothing is left over. When the
    // intent succeeds its messages are dropped; when it fails without one, "File error" stands in.
    const QStringList messages = std::exchange(captured_, {});
    if (ok)
        return std::nullopt;
    return Refusal::message(messages.isEmpty() ? QStringLiteral("File error") : messages.front());
}

Outcome SessionInstrument::storeState(const QString &name)
{
    Outcome refusal;
    const auto path = filePath(name, refusal);
    if (!path)
        return refusal;
    return fileIntent([&] { return session_.WriteConfiguration(*path); });
}

Outcome SessionInstrument::loadState(const QString &name)
{
    Outcome refusal;
    const auto path = filePath(name, refusal);
    if (!path)
        return refusal;
    // Tested ahead of the read so that a missing file gets its own refusal instead of the text of
    // a failed read.
    if (!QFileInfo(*path).isFile())
        return Refusal::noFile(name);
    // Reading reports its trouble as messages and goes on with the fields it could read.
    return fileIntent([&] {
        // Any message raised during the read makes the lambda return false, and fileIntent turns
        // the first into the refusal. The fields read by then stay set, so a refused load can
        // still have changed settings.
        const int before = static_cast<int>(captured_.size());
        session_.ReadConfiguration(*path);
        return static_cast<int>(captured_.size()) == before;
    });
}

Outcome SessionInstrument::storeTrace(int trace, const QString &name)
{
    Outcome refusal;
    const auto path = filePath(name, refusal);
    if (!path)
        return refusal;
    // Trace 2 is the stored one and sets the flag; any other number means the live trace.
    return fileIntent([&] { return session_.saveTrace(*path, trace == 2); });
}

Outcome SessionInstrument::loadTrace(int trace, const QString &name)
{
    Outcome refusal;
    const auto path = filePath(name, refusal);
    if (!path)
        return refusal;
    if (!QFileInfo(*path).isFile())
        return Refusal::noFile(name);
    const Outcome outcome = fileIntent([&] { return session_.loadTrace(*path, trace == 2); });
    // A loaded live trace is what the next :TRACe? answers.
    if (!outcome && trace == 1)
        keepCompleteSweep();
    return outcome;
}

} // namespace QV
