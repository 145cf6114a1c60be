// What the window adds around the chart: the marker table, the hold overlays, the status line, drag
// and drop, the keyboard list and the window's own preferences.
#include "ui/window/Form1.h"

#include "ui/chart/LimitPolyline.h"
#include "ui/chart/SpectrumChart.h"
#include "ui/controls/MarkerTable.h"
#include "ui/waterfall/Waterfall.h"
#include "ui/window/AmplitudeBar.h"
#include "ui/window/Shortcuts.h"

#include <QAction>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTabWidget>

namespace QV {

namespace {

// The status line is rewritten at most this often during a fast run.
constexpr qint64 kStatusIntervalMs = 500;

// The names serve both as keys into actions and, after "view/", as keys in the preferences file;
// renaming one loses the value saved under the old name.
const char *const kViewOptions[] = {"markerTableToolStripMenuItem", "waterfallToolStripMenuItem",
                                    "maxHoldOverlayToolStripMenuItem", "minHoldOverlayToolStripMenuItem"};

} // namespace

// Builds the marker table dock and connects the views around the chart. The actions, chart1,
// waterfall_ and amplitudeBar_ must exist already, as they are used here directly.
void Form1::buildViews()
{
    setAcceptDrops(true);
    markerTable_ = new MarkerTable(this);
    addDockWidget(Qt::BottomDockWidgetArea, markerTable_);
    markerTable_->hide();
    QAction *tableItem = actions.value(QStringLiteral("markerTableToolStripMenuItem"));
    connect(tableItem, &QAction::toggled, markerTable_, &QWidget::setVisible);
    // Closing the dock by its own button clears the menu's mark.
    connect(markerTable_, &QDockWidget::visibilityChanged, this, [this, tableItem](bool visible) {
        // The dock also reports itself hidden when the whole window is minimized or hidden.
        // Without this test that would clear the mark, and savePreferences would then store the
        // table as switched off. Setting the mark to the value it already has emits no toggled, so
        // the two connections do not chase each other.
        if (!isMinimized() && isVisible())
            tableItem->setChecked(visible);
    });
    connect(markerTable_, &MarkerTable::centerRequested, this, [this](std::int64_t hz) {
        // As the point menu's "Set Center": refused by the box, or a fresh start.
        if (session_.SetCenter(hz))
            session_.markFreshStart();
    });
    for (const char *name : {"maxHoldOverlayToolStripMenuItem", "minHoldOverlayToolStripMenuItem"})
        connect(actions.value(QString::fromLatin1(name)), &QAction::toggled, this, &Form1::showMarkers);
    connect(actions.value(QStringLiteral("clearHoldsToolStripMenuItem")), &QAction::triggered, this,
            [this] { session_.clearHolds(); });
    connect(actions.value(QStringLiteral("keyboardShortcutsToolStripMenuItem")), &QAction::triggered, this,
            &Form1::showKeyboardShortcuts);
    connect(&session_, &Session::markersChanged, this, &Form1::showMarkers);
    connect(&session_, &Session::limitsTested, this, &Form1::showLimits);
    connect(&session_, &Session::amplitudeChanged, this, &Form1::showLimits);
    // Before the trace's next frame: a chain change, Subtract or Normalize, a change to zero span.
    connect(&session_, &Session::amplitudeChanged, this, &Form1::showLevelShifts);
    connect(&session_, &Session::stateChanged, this, &Form1::showLevelShifts);
    connect(&session_, &Session::viewChanged, this, &Form1::showLevelShifts);
    connect(&session_, &Session::amplitudeChanged, this, &Form1::showMarkers);
    showLevelShifts();

    connect(actions.value(QStringLiteral("waterfallToolStripMenuItem")), &QAction::toggled, this,
            [this](bool on) {
                waterfall_->setVisible(on);
                amplitudeBar_->setWaterfallShown(on);
            });
    // This and the chart's level axis below both lead to showWaterfallRange, since either can
    // change the levels the waterfall has to use.
    connect(amplitudeBar_, &AmplitudeBar::waterfallRangeChanged, this, &Form1::showWaterfallRange);
    connect(&session_, &Session::traceChanged, waterfall_, &Waterfall::readingsArrived);
    // At the sweep's "}", before a chained start begins to refill the trace.
    connect(&session_, &Session::readingsComplete, waterfall_, &Waterfall::sweepEnded);
    connect(chart1, &SpectrumChart::frameDrawn, waterfall_, &Waterfall::refreshNow);
    // Its columns line up with the chart's plot area, whatever the axis labels' width.
    connect(chart1, &QCustomPlot::afterReplot, this, [this] {
        const QRect plot = chart1->axisRect()->rect();
        // Moves the plot's left edge from chart coordinates to waterfall coordinates. With the
        // plot at 60 inside the chart, the chart at x 10 and the waterfall at x 0, the columns
        // start at 70. Both x() values are relative to the parent widget, so the sum holds only
        // while the two share one.
        waterfall_->setPlotColumns(plot.left() + chart1->x() - waterfall_->x(), plot.width());
    });
    // Zoom and drag move both: the waterfall follows the chart's axes.
    connect(chart1->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange &r) {
                waterfall_->setFrequencyRange(r.lower, r.upper, chart1->xLogarithmic());
            });
    connect(chart1->yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            &Form1::showWaterfallRange);
    // The waterfall's mouse events are handed to the chart's own handlers. Positions go through
    // screen coordinates into the chart's, so both widgets give the same frequency for the same
    // column.
    connect(waterfall_, &Waterfall::waterfallMousePressed, this,
            [this](Qt::MouseButton b, const QPoint &pos) {
                chart1_MouseDown(b, chart1->mapFromGlobal(waterfall_->mapToGlobal(pos)));
            });
    connect(waterfall_, &Waterfall::waterfallMouseMoved, this, [this](const QPoint &pos) {
        // Moves are passed on only while dragFreq is zero or more, so merely passing over the
        // waterfall does not reach the chart's move handler.
        if (dragFreq >= 0)
            chart1_MouseMove(chart1->mapFromGlobal(waterfall_->mapToGlobal(pos)));
    });
    connect(waterfall_, &Waterfall::waterfallMouseReleased, this, [this] { chart1_MouseUp(); });
    connect(waterfall_, &Waterfall::waterfallMouseLeft, this, [this] { chart1_MouseLeave(); });
    connect(waterfall_, &Waterfall::waterfallWheelTurned, this, &Form1::chart1_Wheel);
    connect(&session_, &Session::sweepEnded, this, [this] { showStatus(false); });
    connect(&session_, &Session::connectionChanged, this, [this] { showStatus(true); });
    connect(&session_, &Session::stateChanged, this, [this] {
        // Run and STOP show at once; a fast run's rate only every half second.
        const bool running = session_.running();
        // A change between running and stopped forces the text out; any other state change is
        // subject to the interval. The old value must be compared before the next line overwrites
        // it.
        showStatus(running != statusRunning_);
        statusRunning_ = running;
    });
    showStatus(true);
}

// Redraws everything the chart shows about markers: hold overlays, the two manual markers, band
// edges and annotation. It reads the session afresh each time, so it can be connected to any
// signal that may have changed one of them.
void Form1::showMarkers()
{
    // Filling the table is skipped only while it is both hidden and empty. A hidden table that
    // still has rows is refreshed, so it does not come back with old ones.
    if (markerTable_->isVisible() || !markerTable_->rows().empty())
        markerTable_->setRows(session_.markerRows());
    const bool maxOn = actions.value(QStringLiteral("maxHoldOverlayToolStripMenuItem"))->isChecked();
    const bool minOn = actions.value(QStringLiteral("minHoldOverlayToolStripMenuItem"))->isChecked();
    const HoldOverlay &holds = session_.holds();
    // A null pointer stands for an overlay that is switched off.
    chart1->setHoldOverlays(maxOn ? &holds.maxLevels() : nullptr, minOn ? &holds.minLevels() : nullptr);
    const ManualMarkers &manual = session_.manualMarkers();
    // Markers are numbered from 1 and the slots from 0, so marker 2 goes to marks[1]. A marker
    // that is not placed leaves its slot empty, and passing the empty slot on lets the chart drop
    // a mark it had before.
    std::array<std::optional<PlacedMarker>, 2> marks;
    for (int n = 1; n <= ManualMarkers::count; ++n) {
        if (const auto m = manual.marker(n)) {
            // The reading turns measured levels into shown ones and supplies the unit, so the
            // label's text agrees with the position given to PlacedMarker below.
            const LevelReading reading{
                [this](double mhz, double level) { return session_.shownLevel(mhz, level); },
                session_.shownUnitLabel()};
            QString label = manual.label(n, QLocale(), reading);
            // M2 also shows its difference to M1.
            if (n == 2 && manual.marker(1))
                label += QLatin1Char('\n') + manual.deltaText(QLocale(), reading);
            marks[static_cast<std::size_t>(n - 1)] =
                PlacedMarker{m->mhz, session_.shownLevel(m->mhz, m->level), label};
        }
    }
    chart1->setManualMarkers(marks[0], marks[1]);
    if (const auto &edges = session_.bandResult().edges)
        chart1->setBandEdges(std::pair{edges->lowMHz, edges->highMHz});
    else
        chart1->setBandEdges(std::nullopt);
    chart1->setAnnotation(session_.annotation());
}

// Chooses where the waterfall's levels come from: the chart's own axis while it follows, otherwise
// the two values set in the amplitude bar. The upper level is passed first in both cases.
void Form1::showWaterfallRange()
{
    if (amplitudeBar_->waterfallFollows()) {
        const QCPRange levels = chart1->yAxis->range();
        waterfall_->setLevelRange(levels.upper, levels.lower);
    } else {
        waterfall_->setLevelRange(amplitudeBar_->waterfallTop(), amplitudeBar_->waterfallBottom());
    }
}

QString Form1::connectionStatus() const
{
    return connectionLabel_->text();
}

// Rewrites the status line, at once if now is true and otherwise only when the interval has
// passed. A skipped call is not made up for later; the next one that gets through reads the
// current values.
void Form1::showStatus(bool now)
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (!now && ms - statusShownMs_ < kStatusIntervalMs)
        return;
    // Only a call that gets through moves the time on. With the last text at 1000 ms, a call at
    // 1400 is skipped and one at 1500 writes; if skipped calls counted too, steady calls 400 ms
    // apart would hold the text back for good.
    statusShownMs_ = ms;
    QString text = session_.connectionText();
    // The rate is added only when it is above zero: 12.34 shows as 12.3 with the locale's decimal
    // sign.
    if (const double rate = session_.sweepRate(); rate > 0)
        text += QStringLiteral("  ") + QLocale().toString(rate, 'f', 1) + QStringLiteral(" sweeps/s");
    // The label is left alone when the text is the same, which spares a needless repaint.
    if (connectionLabel_->text() != text)
        connectionLabel_->setText(text);
}

void Form1::showKeyboardShortcuts()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Keyboard Shortcuts"), KeyboardShortcutsText(),
                    QMessageBox::Ok, this);
    box.exec();
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    // Anything that carries URLs is let in here; whether the file can be used is decided at the
    // drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first file of a drop counts, and it must be local because it is opened by path.
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    openDroppedFile(urls.constFirst().toLocalFile());
}

void Form1::openDroppedFile(const QString &path)
{
    // Only the part after the last dot counts, in lower case, so "run.2.CSV" is taken as a trace.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("cfg")) {
        // The same refusal as File/"Load Settings...".
        if (!session_.refuseWhileSweeping())
            session_.ReadConfiguration(path);
        return;
    }
    // A dropped trace goes in as the live one, not the stored one.
    if (suffix == QLatin1String("csv")) {
        (void)session_.loadTrace(path, false);
        return;
    }
    if (suffix == QLatin1String("sqlite")) {
        (void)openRecording(path);
        return;
    }
    showMessage(QStringLiteral("Drop a settings file (.cfg), a trace file (.csv) or a recording (.sqlite)."),
                QStringLiteral("Error"), MessageIcon::Error);
}

// Remembers the file and applies what it holds. It relies on buildViews having run: setChecked
// shows or hides the views through the toggled connections, and restoreState can only place docks
// that have been added. Missing keys fall back to the defaults given with each value.
void Form1::setPreferencesFile(const QString &path)
{
    preferencesFile_ = path;
    // An empty path means no preferences: nothing is applied here, and savePreferences writes
    // nothing.
    if (path.isEmpty())
        return;
    QSettings prefs(path, QSettings::IniFormat);
    if (const QByteArray geometry = prefs.value(QStringLiteral("window/geometry")).toByteArray();
        !geometry.isEmpty())
        restoreGeometry(geometry);
    for (const char *name : kViewOptions) {
        if (QAction *action = actions.value(QString::fromLatin1(name)))
            action->setChecked(
                prefs.value(QStringLiteral("view/") + QString::fromLatin1(name), false).toBool());
    }
    // Comes after the view options, so the saved dock layout has the last word on the marker
    // table.
    if (const QByteArray docks = prefs.value(QStringLiteral("window/state")).toByteArray(); !docks.isEmpty())
        restoreState(docks);
    tabControl1->setCurrentIndex(prefs.value(QStringLiteral("window/page"), 0).toInt());
    // The chain, the limit lines and the band settings are the view's: the settings file keeps the
    // analyzer's fields only.
    if (const auto chain =
            AmplitudeChain::fromText(prefs.value(QStringLiteral("amplitude/chain")).toString()))
        session_.setChain(*chain);
    // Text that cannot be turned into a value gives none, and the session then keeps what it has.
    if (const auto lines = LimitLinesFromText(prefs.value(QStringLiteral("amplitude/limits")).toString()))
        session_.setLimitLines(*lines);
    // Any text other than "perDivision", a missing entry included, means the Bottom scale.
    amplitudeBar_->setScale(prefs.value(QStringLiteral("amplitude/scale")).toString() ==
                                    QLatin1String("perDivision")
                                ? AmplitudeBar::Scale::PerDivision
                                : AmplitudeBar::Scale::Bottom);
    (void)amplitudeBar_->setWaterfallRange(
        prefs.value(QStringLiteral("waterfall/followLevels"), true).toBool(),
        prefs.value(QStringLiteral("waterfall/maxLevel"), 0).toInt(),
        prefs.value(QStringLiteral("waterfall/minLevel"), -120).toInt());
    const int onFailure = prefs.value(QStringLiteral("amplitude/onFailure"), 0).toInt();
    // The number comes from a file, so it is checked against the last action before the cast; one
    // outside the range leaves the session's action as it is.
    if (onFailure >= 0 && onFailure <= static_cast<int>(LimitFailAction::KeepEvidence))
        session_.setLimitFailAction(static_cast<LimitFailAction>(onFailure));
    if (const auto bands = BandSetup::fromText(prefs.value(QStringLiteral("bands/setup")).toString()))
        (void)session_.setBandSetup(*bands);
}

// Writes the keys that setPreferencesFile reads, in the same text forms. A key or format changed
// in one has to be changed in the other, or the setting is lost at the next start.
void Form1::savePreferences()
{
    if (preferencesFile_.isEmpty())
        return;
    QSettings prefs(preferencesFile_, QSettings::IniFormat);
    prefs.setValue(QStringLiteral("window/geometry"), saveGeometry());
    prefs.setValue(QStringLiteral("window/state"), saveState());
    prefs.setValue(QStringLiteral("window/page"), tabControl1->currentIndex());
    for (const char *name : kViewOptions) {
        if (QAction *action = actions.value(QString::fromLatin1(name)))
            prefs.setValue(QStringLiteral("view/") + QString::fromLatin1(name), action->isChecked());
    }
    prefs.setValue(QStringLiteral("amplitude/chain"), session_.chain().toText());
    prefs.setValue(QStringLiteral("amplitude/limits"), LimitLinesToText(session_.limits().lines()));
    prefs.setValue(QStringLiteral("amplitude/onFailure"), static_cast<int>(session_.limitFailAction()));
    prefs.setValue(QStringLiteral("bands/setup"), session_.bandSetup().toText());
    prefs.setValue(QStringLiteral("amplitude/scale"),
                   amplitudeBar_->scale() == AmplitudeBar::Scale::PerDivision ? QStringLiteral("perDivision")
                                                                              : QStringLiteral("bottom"));
    prefs.setValue(QStringLiteral("waterfall/followLevels"), amplitudeBar_->waterfallFollows());
    prefs.setValue(QStringLiteral("waterfall/maxLevel"), amplitudeBar_->waterfallTop());
    prefs.setValue(QStringLiteral("waterfall/minLevel"), amplitudeBar_->waterfallBottom());
    prefs.sync();
}

// Rebuilds the limit lines, the failing points and the verdict from nothing on each call, so a
// line that was disabled or removed also leaves the chart.
void Form1::showLimits()
{
    const LimitTest &test = session_.limits();
    const std::vector<LimitLine> &lines = test.lines();
    const std::vector<LimitResult> &results = test.results();
    // The levels the session tested, which the chart draws the live trace at.
    const std::vector<double> &shown = session_.liveShownLevels();
    const std::vector<TracePoint> &points = session_.trace().Measurement.points;
    const bool logAxis = session_.view().xLogarithmic;
    ChartLimits limits;
    QStringList verdicts;
    // results runs parallel to lines with disabled ones counted, so k must index both and disabled
    // lines are skipped inside the loop, not filtered out beforehand.
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (!lines[k].enabled)
            continue;
        // The chart draws shown levels, so a line in the shown unit lies over the points it tested.
        limits.lines.push_back(LimitPolyline(lines[k], session_.chain().unit(), logAxis));
        // The number is the place in the full list: with the second of three lines disabled, the
        // third is still L3.
        if (limits.lines.back().name.isEmpty())
            limits.lines.back().name = QStringLiteral("L%1").arg(k + 1);
        // No results yet: nothing tested since the lines changed.
        if (k >= results.size())
            continue;
        const LimitResult &r = results[k];
        verdicts << r.text(lines[k]);
        // One failed line is enough to mark the whole test as failed.
        limits.failed = limits.failed || r.failed();
        for (int i : r.failing) {
            const auto at = static_cast<std::size_t>(i);
            // A failing index is used only if both the trace and the shown levels reach that far,
            // as the two are separate lists and may differ in length. The x comes from one and the
            // level from the other.
            if (at < points.size() && at < shown.size()) {
                limits.failX.push_back(points[at].x);
                limits.failY.push_back(shown[at]);
            }
        }
    }
    limits.verdict = verdicts.join(QStringLiteral("   "));
    chart1->setLimits(limits);
}

// Tells the chart and the waterfall how to turn measured levels into shown ones. The live and the
// stored trace can differ in this, so each has its own shift.
void Form1::showLevelShifts()
{
    LevelShift live;
    // The chain is applied to the live trace only while its levels are not relative, and an
    // identity chain needs no shift.
    live.applies = !session_.levelsRelative() && !session_.chain().identity();
    live.chain = session_.chain();
    // In zero span there is a single frequency, the center, so it is fixed here for every point.
    // GetCenter is in Hz: 100000000 gives 100 MHz.
    if (session_.GetSpan() == 0)
        live.fixedMhz = static_cast<double>(session_.GetCenter()) / 1e6;
    // Copied while live still holds its chain and fixed frequency. Taken after the reset below,
    // the copy would lose the chain whenever the live levels are relative, although the stored
    // trace still needs it.
    LevelShift stored = live;
    stored.applies = !session_.chain().identity();
    // A shift that does not apply carries a default chain, so no unused values travel with it.
    if (!live.applies)
        live.chain = {};
    if (!stored.applies)
        stored.chain = {};
    chart1->setLevelShifts(live, stored, session_.shownUnitLabel());
    // The waterfall is given the live shift alone; the stored one goes only to the chart.
    waterfall_->setLevelShift(live, session_.shownUnitLabel());
}

} // namespace QV
