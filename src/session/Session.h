#pragma once

#include "analysis/AmplitudeChain.h"
#include "analysis/BandMeasurements.h"
#include "analysis/LimitTest.h"
#include "analysis/PeakSearch.h"
#include "core/LogLines.h"
#include "core/PortDetails.h"
#include "core/UserMessage.h"
#include "device/AnalyzerLink.h"
#include "recording/SweepRecord.h"
#include "session/Capture.h"
#include "session/ChartView.h"
#include "session/MarkersAndHolds.h"
#include "session/SessionState.h"
#include "session/StorageOperations.h"
#include "session/SweepStatistics.h"
#include "sweep/SweepController.h"
#include "sweep/TraceStore.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace QV {

class SessionRecorder;

// What a failing sweep does besides being shown.
enum class LimitFailAction { Nothing, Sound, StopRun, KeepEvidence };

// One analyzer session: the state record, the trace, the sweep controller, the peak search, the
// device link, and the parts below (storage, capture, statistics, markers and holds), all owned on
// the thread that made it. Views send intents and redraw from the change
// signals; whether a sweep or a run is going on is answered here, never by a widget.
class Session : public QObject {
    Q_OBJECT

public:
    explicit Session(std::unique_ptr<AnalyzerLink> device, QObject *parent = nullptr);
    ~Session() override;

    // Builds the start-up trace, reads the settings file (the last-settings file when empty) and
    // probes the port it names. portOverride stands in for a file that names no port (no dialog);
    // probeOverride probes it too, for a run with nobody to press a button.
    void startUp(const QString &settingsFile, const QString &portOverride = {}, bool probeOverride = false);
    // The state a first start has: stops a run, rebuilds the trace; the port and the files are left
    // alone.
    void presetDefaults();
    // Stops the serial thread; nothing is sent after this.
    void shutDown();
    // Off for a program that never writes the settings file back (headless): a file it cannot read
    // is then not promised anew.
    void setSettingsWrittenBack(bool on) { settingsWrittenBack_ = on; }

    const SessionState &state() const { return state_; }
    const ChartView &view() const { return view_; }
    TraceStore &trace() { return trace_; }
    const TraceStore &trace() const { return trace_; }
    SweepController &sweep() { return sweep_; }
    const SweepController &sweep() const { return sweep_; }
    AnalyzerLink &device() { return *device_; }
    bool portOpen() const;
    // From the loss of the port until the analyzer answers on it again.
    bool reconnecting() const;
    QString portName() const;

    // Field intents, each with the change handling of its control. False: the value was refused
    // (out of the box's range, no entry at that index) and nothing changed.
    bool setChoice(Choice SessionState::*field, const QString &text);
    // A view's own drop-down reports the entry it selected along with its text.
    void setChoiceFromView(Choice SessionState::*field, const Choice &choice);
    bool setChoiceIndex(Choice SessionState::*field, int index);
    bool setDecimal(Decimal SessionState::*field, Decimal value);
    void setText(QString SessionState::*field, const QString &text);
    // The top and bottom of the level axis, written into the two level boxes and shown at once
    // (a box typed on the Settings page waits for the next sweep start). False, with nothing
    // changed, unless the top lies above the bottom.
    bool setLevelRange(int top, int bottom);
    void setFlag(bool SessionState::*field, bool on);
    // One Calculate choice at a time: turning one on turns the others off.
    void setMeasurement(bool SessionState::*choice, bool on);

    // The range in Hz, through the center and span boxes; false when the box refused the value.
    std::int64_t GetSpan() const;
    std::int64_t GetCenter() const;
    bool SetSpan(std::int64_t f);
    bool SetCenter(std::int64_t f);
    bool IncSpan();
    bool DecSpan();
    double roundFreq(double f) const;
    // The next sweep is a fresh start (a drag, the point menu, a page change...).
    void markFreshStart() { sweep_.markFreshStart(); }

    // Sweeps.
    void SingleSweep_Click();
    void ContinousSweep_Click();
    // "Single" or "Run"/"STOP" pressed by someone at a view. While the analyzer is away a start's
    // commands are not sent and its scan fails without a box, so the answer is what to tell them.
    enum class SweepPress { Single, Run };
    std::optional<UserMessage> pressSweep(SweepPress press);
    void autoAttenuate_Click();
    void StartSweep(int cont);
    void timer2_Tick();
    bool running() const { return sweep_.running(); }
    bool singleEnabled() const { return sweep_.singleEnabled(); }
    // A run, or a scan posted and not yet ended: probes and port changes must wait.
    bool sweeping() const { return sweep_.running() || sweep_.scansInFlight() > 0; }
    QString runCaption() const;
    // Completed sweeps since start, and the last one's duration in seconds (0 before the first).
    int sweepsCompleted() const { return statistics_.sweepsCompleted(); }
    double lastSweepSeconds() const { return statistics_.lastSweepSeconds(); }
    // When the scan now ending was posted, in UTC ms; nowMs when none is in flight.
    qint64 sweepPostedUtcMs(qint64 nowMs) const { return statistics_.postedUtcMs(nowMs); }
    // The recording of this session's sweeps.
    SessionRecorder &recorder() { return *recorder_; }
    // What a sweep start reads, as the state stands now.
    SweepSettings snapshot() const;

    // Storage menu.
    void store();
    void toggleSubtract();
    void toggleShowStored();
    // Normalize with the dialog's text; nothing changes when the text is refused (message shown).
    void normalize(const QString &levelText);
    void normalizeOff();

    // Files. Every failure becomes a message.
    void ReadConfiguration(const QString &fileName);
    bool WriteConfiguration(const QString &fileName, const std::optional<QString> &portName = std::nullopt);
    bool saveTrace(const QString &fileName, bool stored);
    bool loadTrace(const QString &fileName, bool stored);
    bool saveCapture(const QString &fileName, int typeIndex);

    // A port change or probe: refused with a message while sweeping.
    bool refuseWhileSweeping();

    // The port dialog's intents. Each is refused with the message above while sweeping, whoever
    // asks, and then reports nothing. The callbacks run on this thread.
    QStringList systemPortNames() const;
    bool probePorts(const QStringList &names, AnalyzerLink::ProgressCallback progress,
                    AnalyzerLink::PortsCallback done);
    bool openPort(const QString &name, AnalyzerLink::OpenCallback done);
    bool closePort();
    // The name a chosen port is opened and stored under, and what the system says about it.
    static QString stablePortPath(const QString &name);
    static PortDetails describePort(const QString &name);

    // The analyzer's screen.
    void capture();
    const QImage &capturedImage() const { return capture_.image(); }
    bool captureTaken() const { return capture_.taken(); }

    // The log window's traffic ("info" is sent so its lines start with the identification).
    void startLogging();

    // Manual markers M1 (n = 1) and M2 (n = 2) at a frequency in MHz; each sweep reads their levels.
    void placeManualMarker(int n, double mhz);
    void removeManualMarkers();
    // Marker functions on manual marker n (1 or 2); false, with nothing changed, when there is no
    // trace, no marker n, or no peak in that direction.
    // Marker n to the highest point of the last sweep.
    bool markerToPeak(int n);
    // Marker n to the nearest peak search candidate to the right (or left) of its point.
    bool markerToNextPeak(int n, bool right);
    // M2 to where M1 is, so that its read-out starts a difference to M1 at zero.
    bool deltaToM1();
    // Marker n to the highest candidate below its own level.
    bool markerToNextLowerPeak(int n);
    // The center to marker n's frequency.
    bool markerToCenter(int n);
    // The top level to marker n's level, in whole dB as the box holds it.
    bool markerToReferenceLevel(int n);
    // The range between M1 and M2; refused with a message when either is missing.
    bool zoomSelected();
    const ManualMarkers &manualMarkers() const { return markers_.manual(); }
    // The rows of the marker table: the last sweep's markers, then M1 and M2.
    // Levels through the chain, then the worst point of each tested limit line ("L1", ...).
    std::vector<MarkerRow> markerRows() const;

    // The band measurements' settings; refused (false) unless valid.
    const BandSetup &bandSetup() const { return bandSetup_; }
    bool setBandSetup(const BandSetup &setup);
    // The last sweep's band measurement: its numbers for a remote client and the occupied band's
    // edges for the chart; empty when none is chosen.
    const BandText &bandResult() const { return bandResult_; }

    // The running max and min of the live trace, cleared by clearHolds and every fresh start.
    const HoldOverlay &holds() const { return markers_.holds(); }
    void clearHolds();

    // "RBW auto  Att auto  300 pts  0.15 s": the settings of the last sweep start and its duration.
    QString annotation() const;
    // Completed sweeps per second during a run, 0 when none is going on.
    double sweepRate() const;
    // "Connected to <port>", "Reconnecting to <port>..." or "Not connected".
    QString connectionText() const;

    // The amplitude chain (SessionAmplitude.cpp): what a user reads is the analyzer's level through it.
    const AmplitudeChain &chain() const { return chain_; }
    void setChain(const AmplitudeChain &chain);
    void setLevelUnit(LevelUnit unit);
    void setReferenceOffset(double dB);
    // A "MHz,dB" file; refused with a message naming the bad line. The table takes the file's name.
    bool loadCorrectionTable(const QString &path);
    // The same without a message: the reason it was refused, empty when the table was taken.
    QString readCorrectionTable(const QString &path);
    bool removeCorrectionTable(const QString &name);
    // The folder remote clients name correction tables in, by plain file name only.
    void setCorrectionsFolder(const QString &folder) { correctionsFolder_ = folder; }
    const QString &correctionsFolder() const { return correctionsFolder_; }
    // A live point's level as shown: x as the trace holds it (MHz, or the point index in zero span).
    double shownLevel(double x, double analyzerLevel) const;
    // The live or stored trace's levels through the chain.
    std::vector<double> shownLevels(bool stored) const;
    // Subtraction and normalizing show differences in dB: the chain does not apply to them.
    bool levelsRelative() const;
    // The level fields (top and bottom of the axis) are in shown levels, whole numbers; this is what
    // the offset and the unit add to them, rounded to whole dB. A chain change moves the fields by
    // the change of it, so the picture stays put; files and recordings keep the fields less this.
    int levelFieldShift() const;
    // A level field less that shift, held inside the field's 32-bit range.
    int analyzerLevelField(int shownLevel) const;
    // The unit's label levels are shown in: "dB" while a difference is shown (subtraction, normalizing).
    QString shownUnitLabel() const;
    // The live trace's frequencies and shown levels as of now, read once per change of the trace or
    // the chain and shared by the peak search, the measurements and the limit test.
    const std::vector<double> &liveShownLevels();
    const std::vector<double> &liveShownMhz();

    // Limit lines and their test at every sweep end.
    const LimitTest &limits() const { return limits_; }
    void setLimitLines(std::vector<LimitLine> lines);
    // Line k (0-based), made (upper, empty, in the shown unit) with any missing before it.
    void setLimitLine(int k, const LimitLine &line);
    LimitFailAction limitFailAction() const { return limitFailAction_; }
    void setLimitFailAction(LimitFailAction action) { limitFailAction_ = action; }
    // Where evidence folders go, one per failing sweep; the picture is the chart as the view draws it.
    void setEvidenceFolder(const QString &folder) { evidenceFolder_ = folder; }
    const QString &evidenceFolder() const { return evidenceFolder_; }
    void setEvidencePicture(std::function<QImage()> picture) { evidencePicture_ = std::move(picture); }
    // "Sweeps 12, failed 3" since Run; empty while no line is on.
    QString limitCountText() const;

    // Every message goes out through here.
    void showMessage(const UserMessage &message);

    // Replay of a recording named `name`: a run stops and no live sweep starts until endReplay, which
    // brings back the range and point count of before. Each replayed sweep goes through the trace the
    // way a live sweep end does, so every view follows; `fresh` starts averaging and holds anew (a
    // seek), `search` runs the peak search (off for the waterfall rows filled before a seek's sweep).
    void beginReplay(const QString &name);
    void showReplayedSweep(const SweepRecord &record, bool fresh, bool search = true);
    void endReplay();
    bool replaying() const { return replay_.has_value(); }
    QString replayName() const { return replay_ ? replay_->name : QString(); }

signals:
    void stateChanged();
    void viewChanged();
    // Points, labels or visibility of a trace changed.
    void traceChanged();
    void sweepStarted();
    // The "}" of a sweep: its readings are all in, before the peak search and any chained start.
    void readingsComplete();
    // After every sweep end has been handled (markers drawn, next sweep started or "resume" sent).
    void sweepEnded();
    // The manual markers or the hold overlays changed.
    void markersChanged();
    // A posted scan ended without its sweep end; why says so in the user's words.
    void sweepFailed(const QString &why);
    void message(const QV::UserMessage &message);
    // The stored port is missing or did not answer: a view may offer the port dialog.
    void portDialogRequested();
    void logLines(const QV::LogLines &lines);
    void commandLogged(const QString &line);
    void captureProgress(int bytes);
    // ok: a picture arrived (capturedImage()); else why names the failure.
    void captureFinished(bool ok, const QString &why);
    void connectionChanged();
    // The chain or the limit lines changed: everything shown must be drawn again.
    void amplitudeChanged();
    // The limit lines were tested at a sweep end; failed: any line failed.
    void limitsTested(bool failed);
    // A failing sweep asks for the sound.
    void limitAlarm();
    // A failing sweep's evidence folder was written.
    void evidenceWritten(const QString &folder);
    // A replay began or ended.
    void replayChanged();

private:
    void applyEffects(const SweepEffects &effects);
    void applyPreset(const PresetChange &change);
    void applyScanBatch(const ScanBatch &batch);
    void dataEnd();
    // The first "{" of a reply, or its "}" when it had none.
    void beginSweep();
    void onScanFailed(ScanFailure why);
    void onReconnected();
    void resumeRunIfBack();
    bool FindPeaks();
    // The chosen band measurement of the trace as it stands, into the measurement text.
    void measureBands();
    PeakSearchInputs peakInputs() const;
    void SetPoints();
    void updateTitle();
    void probeStoredPort(const QString &name);
    void sendSpurMode();
    // The change handlers of the controls whose changes do more than store the value.
    void choiceChanged(Choice SessionState::*field, int oldIndex);
    void decimalChanged(Decimal SessionState::*field);
    void textChanged(QString SessionState::*field);
    void flagChanged(bool SessionState::*field);
    bool changeRange(Decimal SessionState::*field, bool (*change)(DecimalField &, std::int64_t),
                     std::int64_t f);

    void testLimits();
    // What a failing sweep does, once the sweep end has been handled.
    void actOnLimits();
    double chainMhz(double x) const;
    void keepEvidence();
    void readLiveShown();
    // The peak markers' labels again, in the shown levels, where they stand.
    void relabelMarkers();

    SessionState state_;
    ChartView view_;
    TraceStore trace_;
    SweepController sweep_{trace_};
    std::unique_ptr<PeakSearch> peakSearch_;
    std::unique_ptr<AnalyzerLink> device_;
    QTimer timer2_;
    QString portOverride_;
    bool portProbed_ = false;
    bool titleShown_ = false;
    bool spurModePending_ = false;
    bool resumeRunAfterReconnect_ = false;
    // The scan being filled has reported its start: a reply that repeats "{" is still one sweep.
    bool scanStarted_ = false;
    bool shutDown_ = false;
    bool settingsWrittenBack_ = true;
    // After a Storage menu operation: its marks, the level axis and the stored trace changed.
    // Subtract and Normalize, the marks that decide what a level on the chart means.
    using StorageUnits = std::pair<bool, bool>;
    StorageUnits storageUnits() const
    {
        return {state_.subtractToolStripMenuItem, state_.normalizeToolStripMenuItem};
    }
    void storageMenuChanged(StorageUnits before);

    MarkersAndHolds markers_;
    StorageOperations storage_{state_, trace_, view_};
    Capture capture_;
    SweepStatistics statistics_;
    AmplitudeChain chain_;
    int chainSerial_ = 0; // bumped by every chain change
    struct LiveShown {
        std::vector<double> mhz;
        std::vector<double> levels;
        std::uint64_t revision = 0;
        int chainSerial = -1;
        bool relative = false;
        double fixedMhz = -1.0; // zero span: every point read at the center
        bool rising = true;     // mhz rises, as the limit test is told
    };
    LiveShown liveShown_;
    LimitTest limits_;
    LimitFailAction limitFailAction_ = LimitFailAction::Nothing;
    QString evidenceFolder_;
    QString correctionsFolder_;
    std::function<QImage()> evidencePicture_;
    int evidenceCount_ = 0;
    BandMeasurements bands_;
    BandSetup bandSetup_;
    BandText bandResult_;

    // What a replay changed and gives back at its end, and the grid of the sweep it shows.
    struct Replay {
        QString name;
        std::int64_t liveMinFreq = 0;
        std::int64_t liveMaxFreq = 0;
        std::int64_t liveCenterFreq = 0;
        int livePoints = 0;
        ChartView liveView;
        bool liveTitleShown = false;
        QString liveMeasurementText;
        bool shown = false;
        std::int64_t startHz = 0;
        std::int64_t stopHz = 0;
        int points = 0;
    };
    std::optional<Replay> replay_;
    SessionRecorder *recorder_ = nullptr; // a child: it goes with the session
};

} // namespace QV
