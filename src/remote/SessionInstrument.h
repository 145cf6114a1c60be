#pragma once

#include <functional>

#include "remote/RemoteInstrument.h"

#include <QList>

namespace QV {

class Session;

// The remote server's view of an analyzer session: each call is the intent a user's click or typed
// value would be, so a remote change shows in the window exactly as the user's own would.
class SessionInstrument : public RemoteInstrument {
    Q_OBJECT
public:
    // filesFolder is where remote clients' settings and trace files live; made when first used.
    explicit SessionInstrument(Session &session, const QString &filesFolder = {}, QObject *parent = nullptr);

    QString versionText() const override;
    std::int64_t centerHz() const override;
    std::int64_t spanHz() const override;
    Outcome setRange(std::int64_t centerHz, std::int64_t spanHz) override;
    int points() const override;
    Outcome setPoints(int points) override;
    int rbwIndex() const override;
    Outcome setRbwIndex(int index) override;
    std::optional<int> attenuation() const override;
    Outcome setAttenuation(std::optional<int> dB) override;
    Averaging averaging() const override;
    Outcome setAveraging(Averaging averaging) override;
    Outcome initiate() override;
    Outcome setRunning(bool run) override;
    bool running() const override;
    QList<double> liveLevels() const override;
    QList<double> frequenciesHz() const override;
    QList<double> storedLevels() const override;
    int markerCount() const override;
    Outcome setMarkerCount(int count) override;
    QList<MarkerReading> markers() const override;
    MeasurementMode measurement() const override;
    QList<double> measurementNumbers() const override;
    BandSetup bandSetup() const override;
    Outcome setBandSetup(const BandSetup &setup) override;
    Outcome placeMarker(int n, std::int64_t hz) override;
    Outcome markerFunction(int n, MarkerFunction function) override;
    Outcome setMeasurement(MeasurementMode mode) override;
    QString measurementText() const override;
    Outcome captureScreen() override;
    LevelUnit levelUnit() const override;
    Outcome setLevelUnit(LevelUnit unit) override;
    double referenceOffsetDb() const override;
    Outcome setReferenceOffsetDb(double dB) override;
    LevelRange levelRange() const override;
    Outcome setLevelRange(LevelRange range) override;
    Outcome loadCorrection(const QString &fileName) override;
    Outcome clearCorrection(const QString &fileName) override;
    QStringList corrections() const override;
    LimitLine limitLine(int k) const override;
    Outcome setLimitLine(int k, const LimitLine &line) override;
    LimitResult limitResult(int k) const override;
    std::optional<QByteArray> chartPicture() const override;
    // Where the chart's picture comes from: the window, when there is one.
    void setChartSource(std::function<QByteArray()> source) { chartSource_ = std::move(source); }
    Outcome startRecording(const QString &fileName) override;
    Outcome stopRecording() override;
    bool recording() const override;
    int recordedSweeps() const override;
    Outcome reset() override;
    void selfTest(std::function<void(int code)> done) override;
    double lastSweepSeconds() const override;
    InstrumentCondition condition() const override;
    quint64 liveRevision() const override { return liveRevision_; }
    PortState portState() const override;
    QString portName() const override;
    Outcome findAnalyzers(std::function<void(const QStringList &names)> done) override;
    Outcome connectPort(const QString &name, std::function<void(const Outcome &)> done) override;
    Outcome storeState(const QString &name) override;
    Outcome loadState(const QString &name) override;
    Outcome storeTrace(int trace, const QString &name) override;
    Outcome loadTrace(int trace, const QString &name) override;

private:
    // Runs a sweep intent; a message it raised while no scan went out is its refusal.
    Outcome startIntent(void (Session::*intent)());
    void keepCompleteSweep();
    // Runs a file intent; the message it raised is its refusal.
    Outcome fileIntent(const std::function<bool()> &intent);
    // The file's path in the files folder; nothing (with the refusal) when the folder cannot be made.
    std::optional<QString> filePath(const QString &name, Outcome &refusal) const;

    Session &session_;
    quint64 lastId_ = 0;
    bool sweepOpen_ = false;
    bool capturingMessages_ = false;
    QStringList captured_;
    bool captureWanted_ = false;
    QList<double> levels_; // the analyzer's, at the last sweep end
    QList<double> xs_;
    QList<double> frequencies_;
    QString filesFolder_;
    quint64 liveRevision_ = 0;
    std::function<QByteArray()> chartSource_;
};

} // namespace QV
