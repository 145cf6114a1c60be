/*
 * Plays an analyzer in memory for the remote control tests: it keeps the settings it is given,
 * runs sweeps on a timer and makes up a fixed trace for them. A sweep goes from startSweep through
 * the timer to endSweep, which fills the trace, tells the listeners and starts the next sweep if a
 * run or a waiting single request calls for one. Tests steer it through public fields that set
 * refusals, one-time failures and messages, and read back its counters and call lists. Slow
 * answers come from timers, so an event loop must be running for them to arrive.
 */
#include "FakeInstrument.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <limits>

namespace QV {

FakeInstrument::FakeInstrument(QObject *parent) : RemoteInstrument(parent)
{
    m_sweepTimer.setSingleShot(true);
    connect(&m_sweepTimer, &QTimer::timeout, this, &FakeInstrument::endSweep);
    // Gives the instrument a trace to read before its first sweep. The markers that come with it
    // are dropped again, so none has a reading until a sweep has ended.
    completeSweepNow();
    m_markers.clear();
}

// The common gate of the setters: a set refusal stays in force for each call until the test clears
// it, while a message is raised once, since the exchange empties it before the signal goes out.
Outcome FakeInstrument::change()
{
    if (refuseChanges)
        return refuseChanges;
    if (!raiseOnChange.isEmpty())
        emit messageRaised(std::exchange(raiseOnChange, QString()));
    return std::nullopt;
}

Outcome FakeInstrument::setRange(std::int64_t centerHz, std::int64_t spanHz)
{
    // Checked ahead of the range, so a refusing instrument gives its own reason even for bad
    // values, and before the fields are written, so a refusal leaves them as they were.
    if (refuseChanges)
        return refuseChanges;
    // The center and span boxes: -1000 to 1000 MHz and 0 to 1000 MHz.
    if (centerHz < -1'000'000'000 || centerHz > 1'000'000'000 || spanHz < 0 || spanHz > 1'000'000'000)
        return Refusal::outOfRange();
    m_center = centerHz;
    m_span = spanHz;
    return change();
}

Outcome FakeInstrument::setPoints(int points)
{
    if (const Outcome o = change())
        return o;
    m_points = points;
    return std::nullopt;
}

Outcome FakeInstrument::setRbwIndex(int index)
{
    if (const Outcome o = change())
        return o;
    m_rbw = index;
    return std::nullopt;
}

Outcome FakeInstrument::setAttenuation(std::optional<int> dB)
{
    if (const Outcome o = change())
        return o;
    m_attenuation = dB;
    return std::nullopt;
}

Outcome FakeInstrument::setAveraging(Averaging averaging)
{
    if (const Outcome o = change())
        return o;
    m_averaging = averaging;
    return std::nullopt;
}

Outcome FakeInstrument::setMarkerCount(int count)
{
    if (const Outcome o = change())
        return o;
    m_markerCount = count;
    return std::nullopt;
}

// Markers do not move here. The call is noted as text for the test to compare: marker 2 at 5000 Hz
// becomes "X2=5000".
Outcome FakeInstrument::placeMarker(int n, std::int64_t hz)
{
    markerCalls << QStringLiteral("X%1=%2").arg(n).arg(hz);
    return std::nullopt;
}

Outcome FakeInstrument::markerFunction(int n, MarkerFunction function)
{
    // Indexed by the enum's value, so the order must follow MarkerFunction.
    static const char *names[] = {"Peak", "Next", "Left", "Right", "Center", "Level"};
    markerCalls << QString::fromLatin1(names[static_cast<int>(function)]) + QString::number(n);
    return std::nullopt;
}

Outcome FakeInstrument::setMeasurement(MeasurementMode mode)
{
    if (const Outcome o = change())
        return o;
    m_measurement = mode;
    return std::nullopt;
}

Outcome FakeInstrument::initiate()
{
    if (refuseChanges)
        return refuseChanges;
    // As "Single" during a run: the run goes on and its next sweep serves.
    if (m_running)
        return std::nullopt;
    // The sweep under way began before this request, so it does not serve it; endSweep starts one
    // more. When idle, the start is left to the event loop, so sweepStarted comes after this call
    // has returned.
    if (m_inFlight)
        m_singleAsked = true;
    else
        QTimer::singleShot(0, this, &FakeInstrument::startSweep);
    return std::nullopt;
}

Outcome FakeInstrument::setRunning(bool run)
{
    if (refuseChanges)
        return refuseChanges;
    // Stopping lets a sweep in flight finish. Starting during one needs no timer, because endSweep
    // sees m_running and goes on by itself.
    const bool was = m_running;
    m_running = run;
    if (run && !was && !m_inFlight)
        QTimer::singleShot(0, this, &FakeInstrument::startSweep);
    return std::nullopt;
}

void FakeInstrument::startSweep()
{
    // Two requests made before the event loop turns queue two starts; the second ends here.
    if (m_inFlight)
        return;
    m_inFlight = true;
    m_currentId = m_nextId++;
    ++sweepsStarted;
    emit sweepStarted(m_currentId);
    emit conditionChanged();
    m_sweepTimer.start(sweepMs);
}

void FakeInstrument::endSweep()
{
    // Cleared first, so that listeners asking for the condition see the sweep as over and the
    // startSweep below is not turned away.
    m_inFlight = false;
    const quint64 id = m_currentId;
    if (!failNextSweep.isEmpty()) {
        // A failed sweep ends a run, as the window's error handling does.
        m_running = false;
        m_singleAsked = false;
        emit sweepFailed(id, std::exchange(failNextSweep, QString()));
        emit conditionChanged();
        return;
    }
    // The trace, the markers and the count are updated before the signal, so a listener reads the
    // sweep that it is told about. A failed sweep leaves all three as they were.
    completeSweepNow();
    ++m_sweepsEnded;
    emit sweepEnded(id);
    emit conditionChanged();
    if (m_running || std::exchange(m_singleAsked, false))
        startSweep();
}

// With 300 points, center 150 MHz and span 300 MHz, the trace starts at 0 Hz in steps of about
// 1.003 MHz, and the carriers stand at points 75, 150 and 225. The second trace falls back to -120
// at the new length, so one loaded by loadTrace lasts until the next completed sweep.
void FakeInstrument::completeSweepNow()
{
    ++m_revision;
    const int n = m_points;
    const double start = static_cast<double>(m_center - m_span / 2);
    const double step = n > 1 ? static_cast<double>(m_span) / (n - 1) : 0.0;
    m_levels.resize(n);
    m_frequencies.resize(n);
    m_stored.fill(-120.0, n);
    // Three carriers on a floor that ripples by a few tenths of a dB.
    const int carriers[] = {n / 4, n / 2, 3 * n / 4};
    const double carrierDb[] = {-35.5, -20.25, -50.0};
    for (int i = 0; i < n; ++i) {
        m_frequencies[i] = start + step * i;
        m_levels[i] = -95.0 + 0.125 * (i % 5);
    }
    QList<MarkerReading> peaks;
    for (int c = 0; c < 3; ++c) {
        // Short traces lose carriers: with 2 or 3 points the first falls on index 0 and is left
        // out, and with 1 point all are.
        if (carriers[c] > 0 && carriers[c] < n) {
            m_levels[carriers[c]] = carrierDb[c];
            peaks.append({m_frequencies[carriers[c]], carrierDb[c]});
        }
    }
    std::stable_sort(peaks.begin(), peaks.end(), [](auto &a, auto &b) { return a.dB > b.dB; });
    // Strongest first: -20.25, -35.5, -50. The max matters because mid takes a negative length as
    // "all the rest".
    m_markers = peaks.mid(0, std::max(0, m_markerCount));
    // Both tables are indexed by MeasurementMode and must keep its order. The NaN among the
    // numbers is the "---" of the U2 channel in the text.
    static const char *texts[] = {"",
                                  "Insufficient maxima for IIP3 calculation",
                                  "Cannot find IDM2 maxima for distortion calculation",
                                  "Min=-95.00dB, Max=-20.25dB, Range=74.75dB",
                                  "Channel Power=-20.00dB in 2.000MHz",
                                  "Occupied Bandwidth=1.980MHz (99%), 99.010MHz to 100.990MHz",
                                  "ACPR Main=-10.00dB, L2=-60.00dBc, L1=-40.00dBc, U1=-41.50dBc, U2=---dBc"};
    const QList<double> numbers[] = {{},
                                     {},
                                     {},
                                     {},
                                     {-20.0},
                                     {1.98e6, 99.01e6, 100.99e6},
                                     {-10.0, -60.0, -40.0, -41.5, std::numeric_limits<double>::quiet_NaN()}};
    m_measurementText = QString::fromLatin1(texts[static_cast<int>(m_measurement)]);
    m_measurementNumbers = numbers[static_cast<int>(m_measurement)];
}

Outcome FakeInstrument::captureScreen()
{
    if (refuseChanges)
        return refuseChanges;
    // A second request while one is pending is accepted and shares its picture or failure.
    if (m_captureAsked)
        return std::nullopt;
    m_captureAsked = true;
    QTimer::singleShot(5, this, [this] {
        // Cleared before either signal, so a listener can ask for the next capture at once.
        m_captureAsked = false;
        if (!captureFailure.isEmpty()) {
            emit screenCaptureFailed(std::exchange(captureFailure, QString()));
            return;
        }
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor(20, 40, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        emit screenCaptured(png);
    });
    return std::nullopt;
}

Outcome FakeInstrument::setLevelUnit(LevelUnit unit)
{
    m_unit = unit;
    return change();
}

Outcome FakeInstrument::setReferenceOffsetDb(double dB)
{
    m_offset = dB;
    return change();
}

Outcome FakeInstrument::setLevelRange(LevelRange range)
{
    if (range.top <= range.bottom)
        return Refusal::outOfRange();
    m_levelRange = range;
    return change();
}

Outcome FakeInstrument::loadCorrection(const QString &fileName)
{
    if (!correctionFiles.contains(fileName))
        return Refusal::message(QStringLiteral("Cannot read the correction table ") + fileName);
    if (!m_corrections.contains(fileName))
        m_corrections << fileName;
    return change();
}

Outcome FakeInstrument::clearCorrection(const QString &fileName)
{
    // An empty name means every table.
    if (fileName.isEmpty())
        m_corrections.clear();
    else if (!m_corrections.removeOne(fileName))
        return Refusal::message(QStringLiteral("No correction table %1 is loaded").arg(fileName));
    return change();
}

LimitLine FakeInstrument::limitLine(int k) const
{
    if (k >= 1 && k <= static_cast<int>(m_limits.size()))
        return m_limits[static_cast<std::size_t>(k) - 1];
    // Lines count from 1. One that was never set reads as disabled, in the current level unit, and
    // is not stored by reading it.
    LimitLine made;
    made.unit = m_unit;
    made.enabled = false;
    return made;
}

Outcome FakeInstrument::setLimitLine(int k, const LimitLine &line)
{
    while (static_cast<int>(m_limits.size()) < k)
        m_limits.push_back(limitLine(static_cast<int>(m_limits.size()) + 1));
    m_limits[static_cast<std::size_t>(k) - 1] = line;
    return change();
}

LimitResult FakeInstrument::limitResult(int k) const
{
    if (k >= 1 && k <= static_cast<int>(limitResults.size()))
        return limitResults[static_cast<std::size_t>(k) - 1];
    return {};
}

Outcome FakeInstrument::setBandSetup(const BandSetup &setup)
{
    if (!setup.valid())
        return Refusal::outOfRange();
    m_bandSetup = setup;
    return std::nullopt;
}

// A sweep in flight still runs to its end. Files, corrections, limit lines, level unit and port
// outlive the reset.
Outcome FakeInstrument::reset()
{
    if (refuseChanges)
        return refuseChanges;
    ++resets;
    m_running = false;
    m_center = 150'000'000;
    m_span = 300'000'000;
    m_points = 300;
    m_rbw = 0;
    m_attenuation.reset();
    m_averaging = {};
    m_markerCount = 4;
    m_measurement = MeasurementMode::Off;
    emit conditionChanged();
    return std::nullopt;
}

void FakeInstrument::selfTest(std::function<void(int code)> done)
{
    // Later, as a real probe answers.
    QTimer::singleShot(1, this, [this, done] { done(selfTestCode); });
}

InstrumentCondition FakeInstrument::condition() const
{
    InstrumentCondition c;
    // A run counts as sweeping even in the gap before its first sweep starts.
    c.sweeping = m_running || m_inFlight;
    c.measuring = c.sweeping && m_measurement != MeasurementMode::Off;
    c.notConnected = m_port.isEmpty();
    c.limitFailed = limitFailed;
    return c;
}

Outcome FakeInstrument::findAnalyzers(std::function<void(const QStringList &names)> done)
{
    // On a refusal done is not called; the returned reason is the whole answer.
    if (m_running || m_inFlight)
        return Refusal::message(QStringLiteral("Stop sweeping before changing the serial port"));
    QTimer::singleShot(1, this, [this, done] { done(analyzerPorts); });
    return std::nullopt;
}

Outcome FakeInstrument::connectPort(const QString &name, std::function<void(const Outcome &)> done)
{
    if (m_running || m_inFlight)
        return Refusal::message(QStringLiteral("Stop sweeping before changing the serial port"));
    QTimer::singleShot(1, this, [this, name, done] {
        // The port is in place and announced before done runs, so the callback sees the connected
        // state.
        m_port = name;
        emit conditionChanged();
        done(std::nullopt);
    });
    return std::nullopt;
}

Outcome FakeInstrument::storeState(const QString &name)
{
    filesTouched << name;
    // The point count is the one setting a state holds; loadState takes the number after the "=".
    m_files[name] = QStringLiteral("points=%1").arg(m_points);
    return std::nullopt;
}

Outcome FakeInstrument::loadState(const QString &name)
{
    // Noted before the lookup, so names that were not found are listed too.
    filesTouched << name;
    if (!m_files.contains(name))
        return Refusal::noFile(name);
    m_points = m_files[name].section(QLatin1Char('='), 1).toInt();
    return std::nullopt;
}

Outcome FakeInstrument::storeTrace(int trace, const QString &name)
{
    filesTouched << name;
    m_files[name] = QStringLiteral("trace%1").arg(trace);
    return std::nullopt;
}

Outcome FakeInstrument::loadTrace(int trace, const QString &name)
{
    filesTouched << name;
    if (!m_files.contains(name))
        return Refusal::noFile(name);
    // Trace 2 gets a copy of the current levels, whatever name was stored; other traces just have
    // their file checked.
    if (trace == 2)
        m_stored = m_levels;
    return std::nullopt;
}

} // namespace QV
