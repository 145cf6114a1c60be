/*
 * Drives the main window from start-up through menus, boxes, mouse input and sweep starts to exit
 * and restart. SetUp removes the last settings file; make() then builds a program, hooks its
 * messages, port dialog and exit, and starts it. The cases act on widgets, call the window's
 * handlers or change form->session(), and read the outcome from the widgets and the session, which
 * have to agree. Restart cases exit first, which writes the settings, and then call make() again.
 * Where a case depends on a timer tick or a deferred deletion, it triggers that by hand.
 */
#include "WindowWidgets.h"
#include "app/Program.h"
#include "core/InstrumentLimits.h"
#include "ui/chart/SpectrumChart.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/DecimalSpinBox.h"
#include "ui/dialogs/Logger.h"
#include "ui/window/Form1.h"
#include "ui/window/MessagePresenter.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace QV;

// A window with recorded messages and a recorded exit instead of the real ones.
struct Window : ::testing::Test {
    // Clears whatever stands at the settings path, a folder or a file, so that the program starts
    // with defaults and not with what an earlier case saved.
    void SetUp() override
    {
        QDir(lastSettings()).removeRecursively();
        QFile::remove(lastSettings());
        make({QStringLiteral("rodedu")});
    }
    static QString lastSettings()
    {
        return QDir(qEnvironmentVariable("XDG_CONFIG_HOME"))
            .filePath(QStringLiteral("Zoraruva/Zirevizi/__QVlast.cfg"));
    }
    // args: the program name, then the settings file if one is named.
    void make(const QStringList &args, const QString &port = QStringLiteral("Mockup"))
    {
        // The previous program has to be gone before the next one is built, so that two windows
        // never work on the same files.
        program.reset();
        ProgramOptions options;
        // value(1) gives an empty string when the list has only the program name, which leaves the
        // program on its own last settings file.
        options.settingsFile = args.value(1);
        // A named stand-in port keeps the port dialog from opening when a settings file names none.
        options.portName = port;
        program = std::make_unique<Program>(options);
        form = program->window();
        // The hooks must be in place before start(): reading the settings can already report an
        // error and a missing port can already ask for the dialog.
        hook(*form);
        program->start();
    }
    void hook(Form1 &window)
    {
        window.messages().setSink([this](const UserMessage &m) { shown.push_back(m); });
        // A modal port dialog would block the test until it times out.
        window.setPortDialog([this](Form1 &) { ++portDialogs; });
        // Recording the code instead of quitting lets a case go on after exit and look at the
        // files or start again.
        window.setExitHandler([this](int code) { exitCode = code; });
    }
    DecimalSpinBox *spin(const char *name)
    {
        return form->findChild<DecimalSpinBox *>(QString::fromLatin1(name));
    }
    ComboBox *combo(const char *name) { return form->findChild<ComboBox *>(QString::fromLatin1(name)); }

    void TearDown() override { program.reset(); }

    std::unique_ptr<Program> program;
    Form1 *form = nullptr;
    QLineEdit *edit(const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    // Looks through the messages gathered since the list was last cleared, so a case clears it
    // before the step it wants to judge. The caption must match exactly.
    bool shownCaption(const QString &caption) const
    {
        return std::any_of(shown.begin(), shown.end(),
                           [&](const UserMessage &m) { return m.caption == caption; });
    }

    std::vector<UserMessage> shown;
    // -1 means that no exit was requested; cases set it back to this value to see a second one.
    int exitCode = -1;
    int portDialogs = 0;
};

TEST_F(Window, FirstStartShowsDefaults)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Rodedu Spectrum Analyzer"));
    EXPECT_EQ(spin("centerFreqBox")->value(), Decimal::exact(150));
    EXPECT_EQ(spin("spanFreqBox")->value(), Decimal::exact(300));
    EXPECT_EQ(combo("averageBox")->currentText(), QStringLiteral("Off"));
    EXPECT_EQ(combo("attenuatorBox")->currentText(), QStringLiteral("auto"));
    EXPECT_EQ(combo("rbwBox")->currentText(), QStringLiteral("    Auto"));
    EXPECT_EQ(combo("mPointsBox")->currentText(), QStringLiteral("300"));
    EXPECT_EQ(combo("MarkersBox")->currentText(), QStringLiteral("4"));
    EXPECT_EQ(combo("modeBox")->currentText(), QStringLiteral("Low"));
    EXPECT_TRUE(form->findChild<QLineEdit *>(QStringLiteral("actResBox"))->text().isEmpty());
    EXPECT_FALSE(form->findChild<QCheckBox *>(QStringLiteral("spurBox"))->isChecked());
    EXPECT_FALSE(form->findChild<QCheckBox *>(QStringLiteral("logScaleBox"))->isChecked());
    EXPECT_EQ(WindowWidget<QTabWidget>(*form, "tabControl1")->currentIndex(), 0);
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("toolStripStatusLabel1"))->text(),
              QStringLiteral("Idle"));
    // The start-up trace spans 0 .. 20 MHz whatever the boxes show.
    ASSERT_EQ(form->session().trace().size(), 300);
    // 300 points over 20 MHz lie 20 / 300 = 0.0667 MHz apart, and the first is at 0, so the last
    // one is at 299 * 0.0667 = 19.9333 MHz.
    EXPECT_NEAR(form->session().trace().Measurement.points.back().x, 19.9333, 1e-3);
    // One more than the number of points.
    EXPECT_EQ(form->session().trace().measurement, 301);
    // The missing last-settings file was reported in the storage library's words.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().caption, QStringLiteral("Error in reading configuration"));
}

TEST_F(Window, HiddenControlsExistButAreNeverShown)
{
    form->show();
    // A widget on a page that is not selected is never visible, so the settings page has to be in
    // front for the checks to mean anything. The second loop proves that it is, by finding
    // ordinary controls of the window visible.
    WindowWidget<QTabWidget>(*form, "tabControl1")->setCurrentIndex(1);
    for (const char *name :
         {"thirdLOBox",  "thirdIFBox",  "secondLOCheck", "thirdLOCheck", "thirdTimesBox", "trackingLOBox",
          "trackingBox", "directCheck", "sigGen1LOBox",  "sigGen1Box",   "sigGen2LOBox",  "sigGen2Box",
          "RXBox",       "sweepBox",    "speedBox",      "perdBBox",     "zerodBBox",     "spurNoiseBox",
          "RBox",        "spacingBox",  "cpBox",         "levelBox"}) {
        QWidget *w = form->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->isVisible()) << name;
    }
    for (const char *name : {"firstTimesBox", "secondTimesBox", "firstLOCheck", "maxLevelBox", "logBox"})
        EXPECT_TRUE(form->findChild<QWidget *>(QString::fromLatin1(name))->isVisible()) << name;
}

// Text set by the program is matched to an entry without regard to case, and the box then shows
// the entry's own spelling: "off" selects entry 0 and reads "Off".
TEST_F(Window, ComboTextSelectsEntryIgnoringCase)
{
    combo("averageBox")->setCurrentIndex(2);
    combo("averageBox")->setText(QStringLiteral("off"));
    EXPECT_EQ(combo("averageBox")->currentIndex(), 0);
    EXPECT_EQ(combo("averageBox")->currentText(), QStringLiteral("Off"));
    combo("mPointsBox")->setText(QStringLiteral("500"));
    EXPECT_EQ(combo("mPointsBox")->currentText(), QStringLiteral("500"));
}

TEST_F(Window, SpanBeyondRangeIsRefused)
{
    // A refused span leaves the old value in place, and the session still accepts a valid center
    // afterwards.
    EXPECT_FALSE(form->session().SetSpan(1'200'000'000));
    EXPECT_EQ(form->session().GetSpan(), 300'000'000);
    EXPECT_TRUE(form->session().SetCenter(100'000'000));
    EXPECT_EQ(form->session().GetCenter(), 100'000'000);
}

// One wheel notch is 120. Each full notch doubles or halves the span, and half a notch does
// nothing. From 300 MHz two notches give only 600 MHz, because the next doubling to 1200 MHz is
// refused; from 150 MHz both count. Halving is integer division, so a span of 1 Hz becomes 0.
TEST_F(Window, WheelDoublesOrHalvesSpan)
{
    const struct {
        std::int64_t span;
        int delta;
        std::int64_t after;
    } cases[] = {{300'000'000, 120, 600'000'000},
                 {300'000'000, 240, 600'000'000},
                 {150'000'000, 240, 600'000'000},
                 {300'000'000, -120, 150'000'000},
                 {300'000'000, 60, 300'000'000},
                 {600'000'000, 120, 600'000'000},
                 {1, -120, 0}};
    for (const auto &c : cases) {
        ASSERT_TRUE(form->session().SetSpan(c.span));
        // Cleared so that the value after the wheel shows whether a fresh start was asked for. It
        // must stay 0 when the span did not change, as in the case that is already at 600 MHz.
        form->session().sweep().precharge = 0;
        form->chart1_Wheel(c.delta);
        EXPECT_EQ(form->session().GetSpan(), c.after) << c.span << " " << c.delta;
        EXPECT_EQ(form->session().sweep().precharge, c.after != c.span ? 1 : 0);
    }
}

// The left entry makes the clicked frequency the left edge: 100 MHz with a span of 50 MHz gives a
// center of 100 + 25 = 125 MHz. The right entry gives 100 - 25 = 75 MHz. For 900 MHz and a span of
// 300 MHz the center would be 1050 MHz, which is refused, so it stays at 150 MHz. Zooming to the
// selection changes nothing while no markers are set.
TEST_F(Window, PointMenuMovesCenterOrRefuses)
{
    const struct {
        const char *entry;
        double saved;
        std::int64_t span, center, spanAfter;
    } cases[] = {
        {"pointMenuLeft", 100.0, 50'000'000, 125'000'000, 50'000'000},
        {"pointMenuCenter", 100.0, 50'000'000, 100'000'000, 50'000'000},
        {"pointMenuRight", 100.0, 50'000'000, 75'000'000, 50'000'000},
        {"pointMenuLeft", 900.0, 300'000'000, 150'000'000, 300'000'000}, // refused
        {"pointMenuZoomIn", 0.0, 300'000'000, 150'000'000, 150'000'000},
        {"pointMenuZoomOut", 0.0, 300'000'000, 150'000'000, 600'000'000},
        {"pointMenuZoomSelected", 0.0, 300'000'000, 150'000'000, 300'000'000},
    };
    for (const auto &c : cases) {
        // Each case starts from the same center, because the session is shared by the whole loop.
        ASSERT_TRUE(form->session().SetCenter(150'000'000));
        ASSERT_TRUE(form->session().SetSpan(c.span));
        form->session().sweep().precharge = 0;
        form->pointMenuEntry(QString::fromLatin1(c.entry), c.saved);
        EXPECT_EQ(form->session().GetCenter(), c.center) << c.entry;
        EXPECT_EQ(form->session().GetSpan(), c.spanAfter) << c.entry;
    }
}

TEST_F(Window, CommandLogPrecedesEachLineWithBreak)
{
    auto *logOn = form->findChild<QCheckBox *>(QStringLiteral("loggingOnBox"));
    // Added while logging is off, so it must not turn up later, once logging has been switched on.
    form->AddLog(QStringLiteral(">>dropped"));
    logOn->setChecked(true);
    form->AddLog(QStringLiteral(">>pause"));
    form->AddLog(QStringLiteral(">>rbw auto"));
    // One pass of the event loop before reading the box, so lines that travel through the event
    // queue have arrived too.
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowWidget<QPlainTextEdit>(*form, "logBox")->toPlainText(),
              QStringLiteral("\n>>pause\n>>rbw auto"));
}

// Exit writes the last settings file. Closing a window that was started with a named settings file
// reports exit code 0 as well, but writes neither the last settings nor the named file.
TEST_F(Window, ExitAndCloseWriteTheRightFile)
{
    form->exitToolStripMenuItem_Click();
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(QFile::exists(lastSettings()));

    // Removed after the first exit, so the check at the end also covers the old program: it must
    // not write the file again when make() ends it.
    QFile::remove(lastSettings());
    const QString named = QDir::temp().filePath(QStringLiteral("rodedu-named.cfg"));
    make({QStringLiteral("rodedu"), named});
    exitCode = -1;
    form->close();
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(QFile::exists(lastSettings()));
    EXPECT_FALSE(QFile::exists(named));
}

// Carries one number and one list choice through exit and restart. "Max H" is held in the state as
// averaging -2, so the last check shows that the handler ran for the restored text and not just
// that the box displays it.
TEST_F(Window, SettingsSurviveRestart)
{
    ASSERT_TRUE(form->session().SetCenter(432'100'000));
    combo("averageBox")->setText(QStringLiteral("Max H"));
    form->exitToolStripMenuItem_Click();
    shown.clear();
    make({QStringLiteral("rodedu")});
    EXPECT_EQ(form->session().GetCenter(), 432'100'000);
    EXPECT_EQ(combo("averageBox")->currentText(), QStringLiteral("Max H"));
    EXPECT_EQ(form->session().state().averaging, -2);
}

TEST_F(Window, PortDialogGoesThroughTheReplaceableHook)
{
    // A settings file that names no port, read without a stand-in port, asks for the dialog.
    form->exitToolStripMenuItem_Click();
    make({QStringLiteral("rodedu")}, QString());
    EXPECT_EQ(portDialogs, 1);
    // A hook set later replaces the earlier one entirely: its counter goes to 1 while the
    // fixture's stays at 1.
    int own = 0;
    form->setPortDialog([&own](Form1 &) { ++own; });
    form->menuAction(QStringLiteral("connectToolStripMenuItem"))->trigger();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(portDialogs, 1);
}

// Sweep starts against a port that is never opened: the window's side of each start is visible at
// once, the commands fail on the serial thread.
TEST_F(Window, SingleShowsRangeAndWaitsForSweepEnd)
{
    // Starts from the settings page, so the return to page 0 can be seen to come from the sweep
    // start.
    WindowWidget<QTabWidget>(*form, "tabControl1")->setCurrentIndex(1);
    form->session().sweep().precharge = 0;
    form->SingleSweep_Click();
    EXPECT_EQ(WindowWidget<QTabWidget>(*form, "tabControl1")->currentIndex(), 0);
    EXPECT_FALSE(WindowButton(*form, "SingleSweep")->isEnabled());
    EXPECT_EQ(WindowButton(*form, "ContinousSweep")->text(), QStringLiteral("Run"));
    // The resolution is the span divided by the points: 300 MHz / 300 = 1000 kHz. In the same way
    // the center box steps by a tenth of the span, 30 MHz, and the sweep runs from 150 - 150 = 0
    // to 150 + 150 = 300 MHz.
    EXPECT_EQ(edit("actResBox")->text(), QStringLiteral("1000kHz"));
    EXPECT_EQ(form->chart()->title(), QStringLiteral("NOT CONNECTED Center:150.00MHz Span:300.00MHz "));
    EXPECT_EQ(spin("centerFreqBox")->singleStep(), Decimal::exact(30));
    EXPECT_EQ(form->session().sweep().minFreq, 0);
    EXPECT_EQ(form->session().sweep().maxFreq, 300'000'000);
    // Selecting the chart page was a change: the sweep is a fresh start.
    EXPECT_EQ(form->session().sweep().precharging(), 1);
    EXPECT_FALSE(shownCaption(QStringLiteral("Sweep not started")));
}

// The same handler starts and stops: the first click turns the button to STOP, the second ends the
// run and turns it back to Run.
TEST_F(Window, RunAndStopAlternate)
{
    form->ContinousSweep_Click();
    EXPECT_EQ(WindowButton(*form, "ContinousSweep")->text(), QStringLiteral("STOP"));
    EXPECT_TRUE(form->session().sweep().running());
    form->ContinousSweep_Click();
    EXPECT_EQ(WindowButton(*form, "ContinousSweep")->text(), QStringLiteral("Run"));
    EXPECT_EQ(form->session().sweep().continous, 0);
}

TEST_F(Window, RefusedStartLeavesButtonsUsable)
{
    // A null text stands for "no entry selected".
    const struct {
        const char *box;
        const char *text;
    } cases[] = {{"mPointsBox", "abc"}, {"mPointsBox", "0"}, {"averageBox", nullptr}, {"rbwBox", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        // A refused start must be judged on a fresh window, without the bad choice of the case
        // before.
        make({QStringLiteral("rodedu")});
        if (c.text)
            combo(c.box)->setText(QString::fromLatin1(c.text));
        else
            combo(c.box)->setCurrentIndex(-1);
        // Drops the start-up messages, so the caption found below can only come from the click.
        shown.clear();
        form->ContinousSweep_Click();
        EXPECT_TRUE(shownCaption(QStringLiteral("Sweep not started")));
        EXPECT_EQ(WindowButton(*form, "ContinousSweep")->text(), QStringLiteral("Run"));
        // The single sweep is refused as well, and its button must stay enabled: with no scan in
        // flight, no sweep end would come to enable it again.
        form->SingleSweep_Click();
        EXPECT_TRUE(WindowButton(*form, "SingleSweep")->isEnabled());
        EXPECT_EQ(form->session().sweep().scansInFlight(), 0);
    }
}

// The trace still has 300 points when 1000 are asked for, so the start is put off. The request is
// held in timerTick, and the resolution box stays empty until the tick rebuilds the trace and
// carries out the start; then it reads 300 MHz / 1000 = 300 kHz.
TEST_F(Window, ChangedPointCountWaitsForTheTimer)
{
    combo("mPointsBox")->setText(QStringLiteral("  1000"));
    form->SingleSweep_Click();
    EXPECT_EQ(form->session().trace().size(), 300);
    EXPECT_TRUE(edit("actResBox")->text().isEmpty());
    EXPECT_EQ(form->session().sweep().timerTick, 1);
    // Called directly, so the case does not have to wait for a real timer.
    form->session().timer2_Tick();
    EXPECT_EQ(form->session().sweep().timerTick, 0);
    EXPECT_EQ(form->session().trace().size(), 1000);
    EXPECT_EQ(edit("actResBox")->text(), QStringLiteral("300kHz"));
    EXPECT_EQ(form->session().sweep().precharging(), 1);
}

TEST_F(Window, AutoSettingsGoThroughTheControls)
{
    // Averaging, the top level and the log scale are first moved away from what the automatic
    // settings choose, so each check below sees a real change.
    combo("averageBox")->setText(QStringLiteral("4"));
    edit("maxLevelBox")->setText(QStringLiteral("-10"));
    form->findChild<QCheckBox *>(QStringLiteral("logScaleBox"))->setChecked(true);
    form->findChild<QPushButton *>(QStringLiteral("autoAttenuate"))->click();
    EXPECT_EQ(combo("mPointsBox")->currentText(), QStringLiteral("1000"));
    EXPECT_EQ(combo("averageBox")->currentText(), QStringLiteral("Off"));
    // The averageBox handler ran: averaging is off again.
    EXPECT_EQ(form->session().state().averaging, 0);
    EXPECT_EQ(combo("MarkersBox")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(form->session().state().maxLevel, 0);
    EXPECT_FALSE(form->findChild<QCheckBox *>(QStringLiteral("logScaleBox"))->isChecked());
    EXPECT_EQ(form->session().GetSpan(), 200'000'000);
    EXPECT_EQ(form->session().GetCenter(), 100'000'000);
    EXPECT_EQ(WindowButton(*form, "ContinousSweep")->text(), QStringLiteral("STOP"));
    // 300 points were built, so the run starts at the next tick with 1000.
    form->session().timer2_Tick();
    EXPECT_EQ(form->session().trace().size(), 1000);
    EXPECT_EQ(edit("actResBox")->text(), QStringLiteral("200kHz"));
}

TEST_F(Window, SettingsPageBoxesReachTheController)
{
    // The value is 400'000'000.9. The snapshot must hold 400'000'000, so the fraction is cut off;
    // rounding would give 400'000'001.
    ASSERT_TRUE(spin("firstIFBox")->setValue(Decimal::exact(4'000'000'009, 1)));
    EXPECT_EQ(form->session().snapshot().firstIF, 400'000'000);
    combo("secondLOBox")->setText(QStringLiteral("3"));
    EXPECT_EQ(form->session().state().secondLO, 3);
    ASSERT_TRUE(spin("speedBox")->setValue(Decimal::exact(70)));
    EXPECT_EQ(form->session().state().speedBox.truncated(), 70);
    combo("sigGen1LOBox")->setText(QStringLiteral("2"));
    ASSERT_TRUE(spin("sigGen1Box")->setValue(Decimal::exact(433'800'000)));
    // The number in the box's name is its index in the corrections array.
    ASSERT_TRUE(spin("LOCorrection2")->setValue(Decimal::exact(1000)));
    const SweepSettings s = form->session().snapshot();
    EXPECT_EQ(s.oscillators.sigGen1LOBox.text, QStringLiteral("2"));
    EXPECT_EQ(s.oscillators.sigGen1Box, Decimal::exact(433'800'000));
    EXPECT_EQ(s.oscillators.corrections[2], Decimal::exact(1000));
}

// Opening a second log window turns the lines over to it and leaves the first one open but silent.
// The new window skips everything up to the next ">>info" line, even within the same batch, and
// then takes that line and all that follow, each ended by a carriage return and a line feed.
TEST_F(Window, OnlyTheNewestLogWindowGetsLinesFromItsInfoOn)
{
    form->viewLogToolStripMenuItem_Click();
    QPointer<Logger> first = form->logWindow();
    form->viewLogToolStripMenuItem_Click();
    // QPointer turns null when its object is deleted, so the first window can be checked for being
    // alive and the second can vanish without leaving a dangling pointer.
    QPointer<Logger> second = form->logWindow();
    ASSERT_TRUE(first && second && first != second);
    // Lines of jobs posted before the "info" are not the new window's.
    form->appendLogLines(LogLines(QStringList{QStringLiteral("<<x 12 "), QStringLiteral("<<}")}));
    form->appendLogLines(
        LogLines(QStringList{QStringLiteral("<<ch>"), QStringLiteral(">>info"), QStringLiteral("<<Rodedu")}));
    form->appendLogLines(LogLines(QStringList{QStringLiteral(">>pause")}));
    EXPECT_EQ(second->text(), QStringLiteral(">>info\r\n<<Rodedu\r\n>>pause\r\n"));
    EXPECT_TRUE(first->text().isEmpty());

    second->close();
    // Deferred deletions wait for the event loop, which does not run here, so they are delivered
    // by hand. Only then does logWindow() give null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->logWindow(), nullptr);
    // With no current log window the lines go nowhere; the older window does not take over again.
    form->appendLogLines(LogLines(QStringList{QStringLiteral(">>resume")}));
    EXPECT_TRUE(first->text().isEmpty());
    // The window no longer tracks this older log window, so the test deletes it.
    delete first.data();
}

TEST_F(Window, StartUpTraceTakesThePointCountOfTheSettingsFile)
{
    // Set through the session and saved by exit. The leading spaces belong to the entry's text and
    // must come back unchanged, while the count read from it is 1000.
    ASSERT_TRUE(form->session().setChoice(&SessionState::mPointsBox, QStringLiteral("  1000")));
    form->exitToolStripMenuItem_Click();
    make({QStringLiteral("rodedu")});
    EXPECT_EQ(combo("mPointsBox")->currentText(), QStringLiteral("  1000"));
    EXPECT_EQ(form->session().trace().size(), 1000);
    // Nobody has set a range yet: the title names none (it used to read "Center:0.00MHz").
    EXPECT_TRUE(form->chart()->title().isEmpty()) << form->chart()->title().toStdString();
}

TEST_F(Window, StartUpWithoutAPerUserFolderStillClosesCleanly)
{
    // XDG_CONFIG_HOME naming a file: the folder cannot be made.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("not-a-folder"));
    QFile blocker(file);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The variable is process-wide, so it is put back as soon as the program has started, before
    // any check can end the case early.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", file.toUtf8());
    shown.clear();
    make({QStringLiteral("rodedu")});
    qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_TRUE(shownCaption(QStringLiteral("Open port Error")));
    // Reset so that the 0 below must come from this close.
    exitCode = -1;
    form->close();
    EXPECT_EQ(exitCode, 0);
    form->exitToolStripMenuItem_Click();
    EXPECT_EQ(exitCode, 0);
}

TEST_F(Window, AccessibleNamesFollowTheTextAndLabelsNameTheirBoxes)
{
    // Screen readers announce the accessible name, so it has to follow the button from Run to STOP
    // and back, not keep the first text.
    form->ContinousSweep_Click();
    EXPECT_EQ(WindowButton(*form, "ContinousSweep")->text(), QStringLiteral("STOP"));
    EXPECT_EQ(WindowButton(*form, "ContinousSweep")->accessibleName(), QStringLiteral("STOP"));
    form->ContinousSweep_Click();
    EXPECT_EQ(WindowButton(*form, "ContinousSweep")->accessibleName(), QStringLiteral("Run"));
    // Each drop-down and text box of the column is its label's buddy, so it is read with it.
    for (const char *name :
         {"mPointsBox", "averageBox", "rbwBox", "actResBox", "centerFreqBox", "maxLevelBox"}) {
        QWidget *box = form->findChild<QWidget *>(QString::fromLatin1(name));
        const auto labels = form->findChildren<QLabel *>();
        const bool labelled =
            std::any_of(labels.begin(), labels.end(), [box](const QLabel *l) { return l->buddy() == box; });
        EXPECT_TRUE(labelled) << name;
    }
}

TEST_F(Window, PointsBoxIsWideEnoughForItsLongestEntry)
{
    ComboBox *points = combo("mPointsBox");
    points->setText(QStringLiteral("100000"));
    // The layout gives the box its final width only when the window is shown, so measuring before
    // that would say nothing.
    form->show();
    QLineEdit *line = points->lineEdit();
    EXPECT_GE(line->width(), line->fontMetrics().horizontalAdvance(QStringLiteral("100000")));
}

// Qt hands a mouse press that a widget ignores on to its parent, so presses on passive widgets end
// up at the window. They must not be taken for the start of a drag there.
TEST_F(Window, OnlyThePlainWindowBackgroundStartsAChartDrag)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Presses that a label, a page or the status strip ignore reach the window, but start no drag.
    for (QWidget *ignoring : std::initializer_list<QWidget *>{
             form->findChild<QLabel *>(QStringLiteral("toolStripStatusLabel1")),
             form->findChild<QWidget *>(QStringLiteral("tabPage1")), form->statusBar()}) {
        ASSERT_NE(ignoring, nullptr);
        ASSERT_FALSE(form->dragging());
        QTest::mousePress(ignoring, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_FALSE(form->dragging()) << ignoring->objectName().toStdString();
        QTest::mouseRelease(ignoring, Qt::LeftButton, {}, QPoint(3, 3));
    }
    const std::int64_t center = form->session().GetCenter();
    QTest::mouseMove(form->chart(), QPoint(200, 100));
    // Moves after those presses must leave the center alone, whether they arrive as an event or
    // straight at the handler.
    form->chart1_MouseMove(QPoint(200, 100));
    EXPECT_EQ(form->session().GetCenter(), center);
}

TEST_F(Window, ManualMarkersAndZoomSelected)
{
    ASSERT_TRUE(form->session().SetCenter(150'000'000));
    ASSERT_TRUE(form->session().SetSpan(300'000'000));
    shown.clear();
    // One marker only: refused with a message, nothing changes.
    form->pointMenuEntry(QStringLiteral("pointMenuAddMarker"), 100.0);
    form->pointMenuEntry(QStringLiteral("pointMenuZoomSelected"), 100.0);
    EXPECT_TRUE(shownCaption(QStringLiteral("Zoom Selected")));
    EXPECT_EQ(form->session().GetSpan(), 300'000'000);
    // Both: the range becomes the span between them, a fresh start.
    form->pointMenuEntry(QStringLiteral("pointMenuAddMarker2"), 120.0);
    // A reference to the session's markers, so the check after the delete entry sees the change
    // without fetching them again.
    const ManualMarkers &manual = form->session().manualMarkers();
    ASSERT_TRUE(manual.marker(1) && manual.marker(2));
    EXPECT_DOUBLE_EQ(manual.marker(2)->mhz, 120.0);
    form->session().sweep().precharge = 0;
    form->pointMenuEntry(QStringLiteral("pointMenuZoomSelected"), 120.0);
    // Markers at 100 and 120 MHz give a span of 20 MHz around a center of 110 MHz.
    EXPECT_EQ(form->session().GetSpan(), 20'000'000);
    EXPECT_EQ(form->session().GetCenter(), 110'000'000);
    EXPECT_EQ(form->session().sweep().precharge, 1);
    // They are rows of the marker table, after the sweep's own markers.
    const auto rows = form->session().markerRows();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[rows.size() - 2].name, QStringLiteral("M1"));
    EXPECT_EQ(rows.back().name, QStringLiteral("M2"));
    form->pointMenuEntry(QStringLiteral("pointMenuDeleteMarkers"), 120.0);
    EXPECT_TRUE(manual.empty());
}

TEST_F(Window, ControlWheelZoomsAboutThePointer)
{
    ASSERT_TRUE(form->session().SetCenter(150'000'000));
    ASSERT_TRUE(form->session().SetSpan(300'000'000));
    form->SingleSweep_Click(); // the axis shows the range: 0 .. 300 MHz
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    const int px = form->chart()->xToPixel(75.0);
    // Pixels are whole numbers, so the frequency is read back from the pixel instead of assuming
    // exactly 75 MHz; the tolerance of 0.5 MHz below allows for that rounding too.
    const double under = form->chart()->pixelToX(px);
    form->session().sweep().precharge = 0;
    // One notch down halves the span. To keep 75 MHz a quarter of the way in, the new range must
    // start at 75 - 0.25 * 150 = 37.5 MHz, which puts the center at 112.5 MHz.
    form->chart1_WheelAt(-120, QPoint(px, 100));
    EXPECT_EQ(form->session().GetSpan(), 150'000'000);
    // The frequency under the pointer stays where it was: 75 MHz is a quarter in, before and after.
    EXPECT_NEAR(static_cast<double>(form->session().GetCenter() - form->session().GetSpan() / 2) / 1e6 +
                    0.25 * 150.0,
                under, 0.5);
    EXPECT_EQ(form->session().sweep().precharge, 1);
    // The plain wheel keeps its own rule: the span only.
    const std::int64_t center = form->session().GetCenter();
    form->chart1_Wheel(120);
    EXPECT_EQ(form->session().GetSpan(), 300'000'000);
    EXPECT_EQ(form->session().GetCenter(), center);
}

TEST_F(Window, DroppedFilesGoWhereTheMenusSendThem)
{
    QTemporaryDir dir;
    // A settings file: read as Load Settings does.
    ASSERT_TRUE(form->session().SetCenter(123'000'000));
    const QString cfg = dir.filePath(QStringLiteral("bench.cfg"));
    form->session().WriteConfiguration(cfg);
    // Moved away after saving, so the return to 123 MHz can only come from the dropped file.
    ASSERT_TRUE(form->session().SetCenter(50'000'000));
    form->openDroppedFile(cfg);
    EXPECT_EQ(form->session().GetCenter(), 123'000'000);
    // A trace file: loaded into the live trace as Storage/"Load..." does.
    const QString csv = dir.filePath(QStringLiteral("trace.csv"));
    ASSERT_TRUE(form->session().saveTrace(csv, false));
    const double first = form->session().trace().Measurement.points.front().y;
    // Overwrites one level in the live trace; loading the file must bring the saved one back.
    form->session().trace().Measurement.points.front().y = 5.0;
    form->openDroppedFile(csv);
    EXPECT_NEAR(form->session().trace().Measurement.points.front().y, first,
                1e-3); // the file keeps 3 decimals
    // Anything else is refused with a message, and so is a settings file while a run goes on.
    shown.clear();
    form->openDroppedFile(dir.filePath(QStringLiteral("picture.png")));
    EXPECT_EQ(shown.size(), 1u);
    form->ContinousSweep_Click();
    // The refusal below depends on a run being under way, so the case stops here if the start
    // failed.
    ASSERT_TRUE(form->session().sweeping());
    shown.clear();
    form->openDroppedFile(cfg);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const UserMessage &m) {
        return m.text == QStringLiteral("Stop sweeping before changing the serial port");
    }));
}

TEST_F(Window, ViewPreferencesSurviveARestartOutsideTheSettingsFile)
{
    QTemporaryDir dir;
    const QString prefs = dir.filePath(QStringLiteral("view.ini"));
    // A preferences file of the test's own, named before the changes, so that exit writes the
    // views there.
    form->setPreferencesFile(prefs);
    form->menuAction(QStringLiteral("markerTableToolStripMenuItem"))->setChecked(true);
    form->menuAction(QStringLiteral("waterfallToolStripMenuItem"))->setChecked(true);
    WindowWidget<QTabWidget>(*form, "tabControl1")->setCurrentIndex(1);
    form->exitToolStripMenuItem_Click();
    // Read right after the exit and kept, because the exit at the end writes the same file again.
    const QByteArray settings = [] {
        QFile f(lastSettings());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    make({QStringLiteral("rodedu")});
    // The new window has not been given the preferences file yet, so the view is still off. It
    // comes on only when the file is named in the next step, which proves where the choice was
    // stored.
    EXPECT_FALSE(form->menuAction(QStringLiteral("waterfallToolStripMenuItem"))->isChecked());
    form->setPreferencesFile(prefs);
    EXPECT_TRUE(form->menuAction(QStringLiteral("markerTableToolStripMenuItem"))->isChecked());
    EXPECT_TRUE(form->menuAction(QStringLiteral("waterfallToolStripMenuItem"))->isChecked());
    EXPECT_FALSE(form->menuAction(QStringLiteral("maxHoldOverlayToolStripMenuItem"))->isChecked());
    EXPECT_EQ(WindowWidget<QTabWidget>(*form, "tabControl1")->currentIndex(), 1);
    // The settings file holds none of it: the same bytes as a window without these views writes.
    form->menuAction(QStringLiteral("markerTableToolStripMenuItem"))->setChecked(false);
    form->exitToolStripMenuItem_Click();
    QFile f(lastSettings());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), settings);
}

TEST_F(Window, MenusHaveMnemonicsAndShortcutsAndControlsSayWhatTheyDo)
{
    for (QAction *action : form->menuActions()) {
        // Separators carry no text and so no mnemonic.
        if (action->isSeparator())
            continue;
        EXPECT_TRUE(action->text().contains(QLatin1Char('&'))) << action->objectName().toStdString();
    }
    EXPECT_EQ(form->menuAction(QStringLiteral("saveSettingsToolStripMenuItem"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(form->menuAction(QStringLiteral("saveToolStripMenuItem"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    EXPECT_EQ(WindowButton(*form, "SingleSweep")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(WindowButton(*form, "SingleSweep")->toolTip().contains(QStringLiteral("F5")));
    for (const char *name :
         {"centerFreqBox", "spanFreqBox", "mPointsBox", "rbwBox", "averageBox", "attenuatorBox"})
        EXPECT_FALSE(form->findChild<QWidget *>(QString::fromLatin1(name))->toolTip().isEmpty()) << name;
}

TEST_F(Window, TypedChoiceTextIsTheEntryItNamesOrRefusesTheStart)
{
    // The box was on another entry before the typing; the wire must follow what the box shows.
    const struct {
        const char *box;
        int before;
        const char *typed;
        int index; // -1: no entry, the start is refused
    } cases[] = {
        {"rbwBox", 4, "10kHz", 2},    {"rbwBox", 4, "10KHZ", 2},  {"rbwBox", 0, "  100khz ", 4},
        {"rbwBox", 4, "20kHz", -1},   {"rbwBox", 4, "10", -1},    {"averageBox", 3, "min h", 1},
        {"averageBox", 3, "MaxH", 2}, {"averageBox", 4, "5", -1}, {"averageBox", 0, "16", 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- \"" + c.typed + "\"");
        make({QStringLiteral("rodedu")});
        ComboBox *box = combo(c.box);
        box->setCurrentIndex(c.before);
        box->lineEdit()->clear();
        // Typed key by key, as a user would, and the state is checked before any start: the choice
        // follows the typing and does not wait for the button.
        QTest::keyClicks(box->lineEdit(), QString::fromLatin1(c.typed));
        const Choice &choice = std::string(c.box) == "rbwBox" ? form->session().state().rbwBox
                                                              : form->session().state().averageBox;
        EXPECT_EQ(choice.index, c.index);
        shown.clear();
        form->SingleSweep_Click();
        EXPECT_EQ(shownCaption(QStringLiteral("Sweep not started")), c.index < 0);
        if (c.index >= 0) {
            // After an accepted start the box shows the entry's own text in place of what was
            // typed, and the snapshot holds the value of that same entry.
            EXPECT_EQ(box->currentIndex(), c.index);
            EXPECT_EQ(box->currentText(), box->itemText(c.index));
            const SweepSettings settings = form->session().snapshot();
            if (std::string(c.box) == "rbwBox")
                EXPECT_EQ(settings.rbw, BandwidthAt(c.index));
            else
                EXPECT_EQ(settings.averaging, AveragingAt(c.index));
        }
    }
}

TEST_F(Window, AStartAfterADragShowsItsOwnRangeOnTheAxis)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // Puts the session's range on the axis, as the reference for the comparison after the drag.
    form->session().StartSweep(0);
    const QCPRange before = form->chart()->xRange();
    const std::int64_t center = form->session().GetCenter();
    const QRect plot = form->chart()->axisRect()->rect();
    // The drag runs through the chart's handlers: press in the middle of the plot, move by a
    // quarter of its width, release.
    form->chart1_MouseDown(Qt::LeftButton, plot.center());
    form->chart1_MouseMove(plot.center() + QPoint(plot.width() / 4, 0));
    form->chart1_MouseUp();
    ASSERT_NE(form->chart()->xRange().lower, before.lower) << "the drag moved nothing";
    // Puts the center back where it was, so the second start has the same range as the first and
    // the axis must match it exactly, with nothing left over from the drag.
    ASSERT_TRUE(form->session().SetCenter(center));
    form->session().StartSweep(0);
    EXPECT_DOUBLE_EQ(form->chart()->xRange().lower, before.lower);
    EXPECT_DOUBLE_EQ(form->chart()->xRange().upper, before.upper);
}

TEST_F(Window, ASavedPointsTextThatIsNoCountIsReadIntoTheBoxAndRefusedAtTheStart)
{
    for (const char *text : {"abc", "0", "100001", "3e2", ""}) {
        SCOPED_TRACE(std::string("points \"") + text + "\"");
        make({QStringLiteral("rodedu")});
        ASSERT_TRUE(form->session().setChoice(&SessionState::mPointsBox, QString::fromLatin1(text)));
        // A field behind the points text, so a read that stops at the points loses it.
        form->session().setText(&SessionState::peakWidthBox, QStringLiteral("7"));
        // Exit saves the bad text as it stands, and the next start must read it without an error.
        // The trace then falls back to 300 points, and only the sweep start refuses the text.
        form->exitToolStripMenuItem_Click();
        shown.clear();
        make({QStringLiteral("rodedu")});
        EXPECT_FALSE(shownCaption(QStringLiteral("Error in reading configuration")));
        EXPECT_EQ(combo("mPointsBox")->currentText(), QString::fromLatin1(text));
        EXPECT_EQ(edit("peakWidthBox")->text(), QStringLiteral("7"));
        EXPECT_EQ(form->session().trace().size(), 300);
        // Cleared again so that the refusal found below belongs to the click and not to the
        // start-up.
        shown.clear();
        form->SingleSweep_Click();
        EXPECT_TRUE(shownCaption(QStringLiteral("Sweep not started")));
        EXPECT_EQ(form->session().sweep().scansInFlight(), 0);
    }
}

} // namespace
