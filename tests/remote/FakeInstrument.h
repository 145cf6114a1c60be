#pragma once

#include "remote/RemoteInstrument.h"

#include <QMap>
#include <QTimer>

namespace QV {

// A stand-in analyzer for the remote tests: plain settings with the boxes' ranges, and sweeps that
// take sweepMs on the event loop and leave a trace with three carriers behind.
class FakeInstrument : public RemoteInstrument {
    Q_OBJECT
public:
    explicit FakeInstrument(QObject *parent = nullptr);

    int sweepMs = 20;
    Outcome refuseChanges;  // every setter and sweep request answers this while set
    QString raiseOnChange;  // raised as a message by the next setter that succeeds
    QString failNextSweep;  // the next sweep fails with this message
    QString captureFailure; // the next capture fails with this message
    int sweepsStarted = 0;
    mutable int traceReads = 0; // live trace answers asked for (liveRevision() calls)

    Outcome startRecording(const QString &fileName) override
    {
        if (refuseChanges)
            return refuseChanges;
        recordingName = fileName;
        return std::nullopt;
    }
    Outcome stopRecording() override
    {
        recordingName.clear();
        return std::nullopt;
    }
    bool recording() const override { return !recordingName.isEmpty(); }
    int recordedSweeps() const override { return recording() ? sweepsStarted : 0; }
    QString recordingName; // the file name the last start was given, empty while not recording

    QString versionText() const override { return QStringLiteral("1.0.9500.100"); }
    std::int64_t centerHz() const override { return m_center; }
    std::int64_t spanHz() const override { return m_span; }
    Outcome setRange(std::int64_t centerHz, std::int64_t spanHz) override;
    int points() const override { return m_points; }
    Outcome setPoints(int points) override;
    int rbwIndex() const override { return m_rbw; }
    Outcome setRbwIndex(int index) override;
    std::optional<int> attenuation() const override { return m_attenuation; }
    Outcome setAttenuation(std::optional<int> dB) override;
    Averaging averaging() const override { return m_averaging; }
    Outcome setAveraging(Averaging averaging) override;
    Outcome initiate() override;
    Outcome setRunning(bool run) override;
    bool running() const override { return m_running; }
    QList<double> liveLevels() const override { return m_levels; }
    QList<double> frequenciesHz() const override { return m_frequencies; }
    QList<double> storedLevels() const override { return m_stored; }
    int markerCount() const override { return m_markerCount; }
    Outcome setMarkerCount(int count) override;
    QList<MarkerReading> markers() const override { return m_markers; }
    MeasurementMode measurement() const override { return m_measurement; }
    Outcome setMeasurement(MeasurementMode mode) override;
    QString measurementText() const override { return m_measurementText; }
    QList<double> measurementNumbers() const override { return m_measurementNumbers; }
    BandSetup bandSetup() const override { return m_bandSetup; }
    Outcome setBandSetup(const BandSetup &setup) override;
    Outcome placeMarker(int n, std::int64_t hz) override;
    Outcome markerFunction(int n, MarkerFunction function) override;
    // What the marker commands asked for, in order: "X1=100000000", "Peak1", ...
    QStringList markerCalls;
    Outcome captureScreen() override;
    LevelUnit levelUnit() const override { return m_unit; }
    Outcome setLevelUnit(LevelUnit unit) override;
    double referenceOffsetDb() const override { return m_offset; }
    Outcome setReferenceOffsetDb(double dB) override;
    LevelRange levelRange() const override { return m_levelRange; }
    Outcome setLevelRange(LevelRange range) override;
    Outcome loadCorrection(const QString &fileName) override;
    Outcome clearCorrection(const QString &fileName) override;
    QStringList corrections() const override { return m_corrections; }
    LimitLine limitLine(int k) const override;
    Outcome setLimitLine(int k, const LimitLine &line) override;
    LimitResult limitResult(int k) const override;

    QStringList correctionFiles;           // what the corrections folder holds
    std::vector<LimitResult> limitResults; // line k's last test at k - 1
    Outcome reset() override;
    void selfTest(std::function<void(int code)> done) override;
    double lastSweepSeconds() const override { return m_sweepsEnded > 0 ? sweepMs / 1000.0 : 0.0; }
    InstrumentCondition condition() const override;
    quint64 liveRevision() const override
    {
        ++traceReads;
        return m_revision;
    }
    PortState portState() const override
    {
        return m_port.isEmpty() ? PortState::NotConnected : PortState::Connected;
    }
    QString portName() const override { return m_port; }
    Outcome findAnalyzers(std::function<void(const QStringList &names)> done) override;
    Outcome connectPort(const QString &name, std::function<void(const Outcome &)> done) override;
    Outcome storeState(const QString &name) override;
    Outcome loadState(const QString &name) override;
    Outcome storeTrace(int trace, const QString &name) override;
    Outcome loadTrace(int trace, const QString &name) override;

    int selfTestCode = 0; // what *TST? answers
    QStringList analyzerPorts{QStringLiteral("/dev/serial/by-id/usb-Rodedu-if00")};
    int resets = 0;
    QStringList filesTouched; // every name a file command reached, in order
    bool limitFailed = false;

    // Makes the trace of a finished sweep at once, without the event loop.
    void completeSweepNow();
    bool sweepInFlight() const { return m_inFlight; }

private:
    Outcome change();
    void startSweep();
    void endSweep();

    std::int64_t m_center = 150'000'000;
    std::int64_t m_span = 300'000'000;
    int m_points = 300;
    int m_rbw = 0;
    std::optional<int> m_attenuation;
    Averaging m_averaging;
    int m_markerCount = 4;
    MeasurementMode m_measurement = MeasurementMode::Off;
    QString m_measurementText;
    QList<double> m_measurementNumbers;
    BandSetup m_bandSetup;
    bool m_running = false;
    bool m_inFlight = false;
    bool m_singleAsked = false;
    bool m_captureAsked = false;
    quint64 m_nextId = 1;
    quint64 m_currentId = 0;
    QList<double> m_levels;
    QList<double> m_frequencies;
    QList<double> m_stored;
    QList<MarkerReading> m_markers;
    QTimer m_sweepTimer;
    LevelUnit m_unit = LevelUnit::dB;
    double m_offset = 0.0;
    LevelRange m_levelRange;
    QStringList m_corrections;
    std::vector<LimitLine> m_limits;
    QString m_port = QStringLiteral("/dev/serial/by-id/usb-Rodedu-if00");
    QMap<QString, QString> m_files; // name -> what was stored in it
    quint64 m_revision = 0;
    int m_sweepsEnded = 0;
};

} // namespace QV
