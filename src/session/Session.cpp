#include "session/Session.h"

#include "analysis/PeakSearch.h"
#include "analysis/StoredTrace.h"
#include "core/NumberFormat.h"
#include "device/AnalyzerLink.h"
#include "device/PortIdentity.h"
#include "session/SessionRecorder.h"
#include "sweep/DeviceCommands.h"
#include "sweep/FrequencyRange.h"
#include "sweep/Oscillators.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace QV {

namespace {

int randomLevel()
{
    return static_cast<int>(QRandomGenerator::global()->bounded(32768));
}

} // namespace

Session::Session(std::unique_ptr<AnalyzerLink> device, QObject *parent)
    : QObject(parent), peakSearch_(std::make_unique<PeakSearch>()), device_(std::move(device))
{
    device_->setParent(nullptr);
    recorder_ = new SessionRecorder(*this);
    device_->setScale(state_.perdB, state_.zerodB);
    // Only a deferred restart needs the timer, so an idle session does not wake up for it.
    timer2_.setInterval(100);
    connect(&timer2_, &QTimer::timeout, this, &Session::timer2_Tick);
    connect(device_.get(), &AnalyzerLink::scanBatch, this, &Session::applyScanBatch);
    connect(device_.get(), &AnalyzerLink::scanFailed, this, &Session::onScanFailed);
    connect(device_.get(), &AnalyzerLink::reconnected, this, &Session::onReconnected);
    connect(device_.get(), &AnalyzerLink::reconnecting, this, [this] { emit connectionChanged(); });
    connect(device_.get(), &AnalyzerLink::openChanged, this, [this](bool open) {
        if (open && spurModePending_)
            sendSpurMode();
        updateTitle();
        emit connectionChanged();
    });
    connect(device_.get(), &AnalyzerLink::message, this, [this](const UserMessage &m) { showMessage(m); });
    connect(device_.get(), &AnalyzerLink::logLines, this, &Session::logLines);
    connect(device_.get(), &AnalyzerLink::commandLogged, this, &Session::commandLogged);
    connect(device_.get(), &AnalyzerLink::captureProgress, this, &Session::captureProgress);
    connect(device_.get(), &AnalyzerLink::captureFinished, this, [this](const CaptureResult &result) {
        const bool ok = capture_.finished(result);
        if (!result.message.isEmpty())
            showMessage(result.message);
        emit captureFinished(ok, result.message.text);
    });
}

Session::~Session()
{
    shutDown();
}

void Session::shutDown()
{
    // The recording's last rows are committed before anything else stops.
    recorder_->stop();
    shutDown_ = true;
    timer2_.stop();
    // The serial thread stops here, so the process never waits on a sweep in flight.
    device_.reset();
}

bool Session::portOpen() const
{
    return device_ && device_->isOpen();
}

bool Session::reconnecting() const
{
    return device_ && device_->reconnectingNow();
}

QString Session::portName() const
{
    return device_ ? device_->portName() : QString();
}

void Session::showMessage(const UserMessage &message)
{
    emit this->message(message);
}

void Session::startUp(const QString &settingsFile, const QString &portOverride, bool probeOverride)
{
    // The bandwidth list starts on its first entry, as the window's start-up selects it.
    (void)setChoiceIndex(&SessionState::rbwBox, 0);
    trace_.mPoints = state_.mPointsBox.number.value_or(300);
    portOverride_ = StablePortPath(portOverride);
    if (!settingsFile.isEmpty())
        ReadConfiguration(settingsFile);
    if (shutDown_)
        return;
    if (!portOverride_.isEmpty() && !portProbed_) {
        device_->setPortName(portOverride_);
        if (probeOverride)
            probeStoredPort(QString());
    }
    state_.subtract = 0;
    // The trace has the file's point count from the start, so a stored trace loaded before the
    // first sweep keeps its length.
    if (const std::optional<int> filePoints = state_.mPointsBox.number;
        filePoints && PointCountAllowed(*filePoints))
        trace_.mPoints = *filePoints;
    SetPoints();
    // Until the first sweep sets the range, the start-up trace is shown whole on the level range.
    if (trace_.size() > 0) {
        view_.xMinimum = trace_.Measurement.points.front().x;
        view_.xMaximum = trace_.Measurement.points.back().x;
    }
    view_.yMaximum = state_.maxLevel;
    view_.yMinimum = state_.minLevel;
    sweep_.markFreshStart();
    emit viewChanged();
    emit traceChanged();
    emit stateChanged();
}

void Session::probeStoredPort(const QString &name)
{
    // A port given on the command line stands in for a file that names none, without the dialog.
    const bool fromOverride = name.isEmpty() && !portOverride_.isEmpty();
    if (name.isEmpty() && !fromOverride) {
        emit portDialogRequested();
        return;
    }
    portProbed_ = true;
    device_->beginIntent();
    device_->CheckSweeper(StablePortPath(fromOverride ? portOverride_ : name),
                          [this, fromOverride](int found) {
                              if (found == 0 && !fromOverride)
                                  emit portDialogRequested();
                              updateTitle();
                              emit connectionChanged();
                          });
}

// Sweeps.

SweepSettings Session::snapshot() const
{
    SweepSettings s;
    s.center = state_.centerFreqBox;
    s.span = state_.spanFreqBox;
    s.points = state_.mPointsBox;
    s.averaging = AveragingAt(state_.averageBox.index);
    s.rbw = BandwidthAt(state_.rbwBox.index);
    s.attenuator = state_.attenuatorBox.text;
    s.logarithmic = state_.logScaleBox;
    s.normalized = state_.normalizeToolStripMenuItem;
    s.maxLevel = state_.maxLevel;
    s.minLevel = state_.minLevel;
    s.firstIF = state_.firstIFBox.truncated();
    OscillatorSettings &o = s.oscillators;
    o.trackingLOBox = state_.trackingLOBox;
    o.trackingBox = state_.trackingBox;
    o.directCheck = state_.directCheck;
    o.sigGen1LOBox = state_.sigGen1LOBox;
    o.sigGen1Box = state_.sigGen1Box;
    o.sigGen2LOBox = state_.sigGen2LOBox;
    o.sigGen2Box = state_.sigGen2Box;
    o.corrections = {state_.LOCorrection0, state_.LOCorrection1, state_.LOCorrection2,
                     state_.LOCorrection345};
    return s;
}

QString Session::runCaption() const
{
    return sweep_.running() ? QStringLiteral("STOP") : QStringLiteral("Run");
}

void Session::applyEffects(const SweepEffects &effects)
{
    if (shutDown_)
        return;
    // The analyzer waits for these; the views can draw the new range while they go out.
    for (const QString &command : effects.commands)
        device_->Send(command);
    if (effects.scan) {
        statistics_.scanPosted();
        device_->scan(effects.scan->startHz, effects.scan->stopHz, effects.scan->points);
    }
    if (effects.display) {
        const SweepDisplay &d = *effects.display;
        view_.xMinimum = d.xMinimum;
        view_.xMaximum = d.xMaximum;
        view_.xLogarithmic = d.xLogarithmic;
        view_.yMaximum = d.yMaximum;
        view_.yMinimum = d.yMinimum;
        state_.centerStep = d.centerStep;
        state_.actResBox = d.vbwText;
        titleShown_ = true;
        updateTitle();
        const SweepSettings settings = snapshot();
        const QString rbw =
            !settings.rbw || settings.rbw->isAuto() ? QStringLiteral("auto") : state_.rbwBox.text.trimmed();
        statistics_.startShown(QStringLiteral("RBW %1  Att %2  %3 pts")
                                   .arg(rbw, settings.attenuator.trimmed())
                                   .arg(trace_.mPoints));
        // A new range that does not hold a manual marker drops it.
        if (markers_.rangeChanged(sweep_.minFreq, sweep_.maxFreq))
            emit markersChanged();
        storage_.fitSubtractedLevels();
        emit viewChanged();
    }
    if (effects.traceRebuilt) {
        markers_.resize(trace_.size());
        emit traceChanged();
    }
    if (sweep_.timerTick == 1 && !timer2_.isActive())
        timer2_.start();
    emit stateChanged();
    if (effects.message)
        showMessage(*effects.message);
}

void Session::SetPoints()
{
    trace_.SetPoints(trace_.mPoints, sweep_.minFreq, sweep_.maxFreq, state_.logScaleBox, &randomLevel);
    trace_.touchStorage();
    markers_.resize(trace_.size());
}

void Session::updateTitle()
{
    // Before the first sweep nobody has set the range the title would name.
    if (!titleShown_)
        return;
    const QString title =
        replay_ ? QStringLiteral("Replay %1  ").arg(replay_->name) +
                      TitleLine(true, sweep_.centerFreq, replay_->stopHz - replay_->startHz,
                                state_.measurementText, QLocale())
                : TitleLine(portOpen(), sweep_.centerFreq, GetSpan(), state_.measurementText, QLocale());
    if (title == view_.title)
        return;
    view_.title = title;
    emit viewChanged();
}

void Session::StartSweep(int cont)
{
    if (replay_)
        return;
    applyEffects(sweep_.StartSweep(cont, snapshot()));
}

void Session::SingleSweep_Click()
{
    if (replay_)
        return;
    resumeRunAfterReconnect_ = false;
    device_->beginIntent();
    applyEffects(sweep_.SingleSweep_Click(snapshot()));
}

void Session::ContinousSweep_Click()
{
    if (replay_)
        return;
    // The user's own Run or STOP decides, also while the analyzer is away.
    resumeRunAfterReconnect_ = false;
    const bool wasRunning = sweep_.running();
    device_->beginIntent();
    applyEffects(sweep_.ContinousSweep_Click(snapshot()));
    if (!wasRunning && sweep_.running()) {
        limits_.resetCounts();
        statistics_.runStarted();
    }
}

std::optional<UserMessage> Session::pressSweep(SweepPress press)
{
    const bool away = reconnecting();
    const int scansBefore = sweep_.scansInFlight();
    if (press == SweepPress::Single)
        SingleSweep_Click();
    else
        ContinousSweep_Click();
    if (away && sweep_.scansInFlight() > scansBefore)
        return UserMessage{QStringLiteral("Error"), QStringLiteral("Error sending command to Rodedu"),
                           MessageIcon::None};
    return std::nullopt;
}

void Session::autoAttenuate_Click()
{
    if (replay_)
        return;
    device_->beginIntent();
    for (const PresetChange &change : sweep_.autoAttenuate_Click(snapshot()))
        applyPreset(change);
}

void Session::applyPreset(const PresetChange &change)
{
    using C = PresetChange::Control;
    using S = SessionState;
    auto text = [&] { return std::get<QString>(change.value); };
    auto number = [&] { return std::get<int>(change.value); };
    switch (change.control) {
    case C::mPointsBoxText:
        (void)setChoice(&S::mPointsBox, text());
        return;
    case C::averageBoxText:
        (void)setChoice(&S::averageBox, text());
        return;
    case C::rbwBoxIndex:
        (void)setChoiceIndex(&S::rbwBox, number());
        return;
    case C::speedBoxValue:
        (void)setDecimal(&S::speedBox, Decimal::exact(number()));
        return;
    case C::sweepBoxIndex:
        (void)setChoiceIndex(&S::sweepBox, number());
        return;
    case C::maxLevel:
        state_.maxLevel = number();
        setText(&S::maxLevelBox, QString::number(number()));
        return;
    case C::minLevel:
        state_.minLevel = number();
        setText(&S::minLevelBox, QString::number(number()));
        return;
    case C::attenuatorBoxText:
        (void)setChoice(&S::attenuatorBox, text());
        return;
    case C::MarkersBoxText:
        (void)setChoice(&S::MarkersBox, text());
        return;
    case C::logScaleBox:
        return setFlag(&S::logScaleBox, std::get<bool>(change.value));
    case C::spurBox:
        return setFlag(&S::spurBox, std::get<bool>(change.value));
    case C::spanFreqBox:
        (void)setDecimal(&S::spanFreqBox, std::get<Decimal>(change.value));
        return;
    case C::centerFreqBox:
        (void)setDecimal(&S::centerFreqBox, std::get<Decimal>(change.value));
        return;
    case C::StartContinuousRun:
        return applyEffects(sweep_.RunContinuous(snapshot()));
    }
}

void Session::applyScanBatch(const ScanBatch &batch)
{
    // A scan posted before the replay began must not write into the replayed trace; its end still
    // settles the controller's books.
    if (replay_) {
        for (const ScanEvent &event : batch) {
            if (event.kind == ScanEvent::Kind::SweepEnd)
                applyEffects(sweep_.dataEnd(snapshot()));
        }
        return;
    }
    bool levels = false;
    for (const ScanEvent &event : batch) {
        switch (event.kind) {
        case ScanEvent::Kind::SweepStart:
            // Every "{" resets the fill index, but only the reply's first one starts the sweep.
            sweep_.sweepStarted();
            if (!scanStarted_)
                beginSweep();
            break;
        case ScanEvent::Kind::Level: {
            const int index = trace_.measurement;
            trace_.AddPoint(event.level, sweep_.accumulationContext(state_.logScaleBox, state_.subtract != 0,
                                                                    state_.averaging));
            if (index >= 0 && index < trace_.size())
                markers_.reading(index, trace_.Measurement.points[static_cast<std::size_t>(index)].y);
            levels = true;
            break;
        }
        case ScanEvent::Kind::SweepEnd:
            // A reply that lost its "{" still started the sweep that now ends.
            if (!scanStarted_)
                beginSweep();
            scanStarted_ = false;
            if (levels) {
                emit traceChanged();
                levels = false;
            }
            // Tested before the recording takes the sweep, so its row carries the verdict.
            testLimits();
            emit readingsComplete();
            dataEnd();
            break;
        }
    }
    if (levels)
        emit traceChanged();
}

void Session::beginSweep()
{
    scanStarted_ = true;
    markers_.sweepStarted(sweep_.precharging() == 1);
    emit sweepStarted();
}

PeakSearchInputs Session::peakInputs() const
{
    PeakSearchInputs inputs;
    inputs.peakWidthText = state_.peakWidthBox;
    inputs.peakDeltaText = state_.peakDeltaBox;
    inputs.markers = state_.MarkersBox.number;
    inputs.deltaLevelMarkers = state_.deltaLevelMarkersToolStripMenuItem;
    inputs.deltaFrequencyMarkers = state_.deltaFrequencyMarkersToolStripMenuItem;
    inputs.measurement.iip3 = state_.iIP3ToolStripMenuItem;
    inputs.measurement.distortion = state_.distortionToolStripMenuItem;
    inputs.measurement.minMax = state_.minMaxToolStripMenuItem;
    inputs.spanHz = replay_ ? replay_->stopHz - replay_->startHz : GetSpan();
    inputs.unit = shownUnitLabel();
    return inputs;
}

bool Session::FindPeaks()
{
    PeakSearchInputs inputs = peakInputs();
    inputs.levels = liveShownLevels();
    const PeakSearchResult result = peakSearch_->FindPeaks(trace_, inputs);
    if (result.outcome == PeakSearchOutcome::Complete) {
        state_.measurementText = result.measurementText;
        measureBands();
        updateTitle();
    }
    trace_.touch();
    emit traceChanged();
    return result.outcome == PeakSearchOutcome::Complete;
}

void Session::dataEnd()
{
    statistics_.sweepEnded(QDateTime::currentMSecsSinceEpoch());
    markers_.sweepEnded(trace_);
    if (PeakSearch::CheckInputs(peakInputs()) == PeakSearchOutcome::Complete) {
        // The next sweep goes out first, so the analyzer sweeps while the markers are found; the
        // search cannot fail now, and its text reaches the title before anything is drawn.
        applyEffects(sweep_.dataEnd(snapshot()));
        FindPeaks();
    } else {
        // A search that cannot read its settings ends the run: no next sweep, no "resume".
        applyEffects(sweep_.dataEnd(snapshot(), [this] { return FindPeaks(); }));
    }
    storage_.fitSubtractedLevels();
    actOnLimits();
    emit markersChanged();
    emit sweepEnded();
}

void Session::onScanFailed(ScanFailure why)
{
    // A run cut by a lost port goes on by itself once the analyzer is back.
    if (why == ScanFailure::PortLost && sweep_.running())
        resumeRunAfterReconnect_ = true;
    scanStarted_ = false;
    statistics_.scanFailed();
    // An analyzer that answers no more, or not all of a reply, gets the run's next sweep at once;
    // only a start that cannot be sent ends the run.
    if (why == ScanFailure::Silent)
        applyEffects(sweep_.scanUnanswered(snapshot()));
    else
        applyEffects(sweep_.scanFailed());
    updateTitle();
    static const QString kWhy[] = {QStringLiteral("Error sending command to Rodedu"),
                                   QStringLiteral("No answer from the Rodedu"),
                                   QStringLiteral("The connection to the Rodedu was lost")};
    emit sweepFailed(kWhy[static_cast<int>(why)]);
    // The analyzer can be back before the scan that was lost with it reports: the run goes on now.
    resumeRunIfBack();
}

void Session::resumeRunIfBack()
{
    // Kept until the analyzer is back and no scan of the cut run is still to settle, whichever of
    // the two comes last.
    if (!resumeRunAfterReconnect_ || reconnecting() || !portOpen())
        return;
    if (sweep_.running() || sweep_.scansInFlight() != 0)
        return;
    resumeRunAfterReconnect_ = false;
    // The time the analyzer was away is no part of the resumed run's rate.
    statistics_.runStarted();
    applyEffects(sweep_.RunContinuous(snapshot()));
}

void Session::onReconnected()
{
    // The analyzer may have been switched off: it gets back what a sweep start sends, without a scan.
    device_->beginIntent();
    for (const QString &command : sweep_.reconnectCommands(snapshot()))
        device_->Send(command);
    sendSpurMode();
    // No sweep mixes readings from both sides of the gap.
    sweep_.markFreshStart();
    updateTitle();
    emit connectionChanged();
    resumeRunIfBack();
}

void Session::timer2_Tick()
{
    if (replay_) {
        timer2_.stop();
        return;
    }
    applyEffects(sweep_.timer2_Tick(snapshot()));
    if (sweep_.timerTick != 1)
        timer2_.stop();
}

} // namespace QV
