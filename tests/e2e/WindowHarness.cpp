/*
 * Runs a complete Program with its Form1 against a simulated analyzer and checks both what reached
 * the device and what the window holds. SetUp has to come first: it fixes the log path that
 * startSim passes on and the config directory in force when startWindow creates the Program.
 * Callbacks hooked up in startWindow fill the counters and the message list, and the waiting
 * methods poll these while Qt events run. The simulator's log file is the other source of
 * evidence, parsed into events by ReadSimLog.
 */
#include "WindowHarness.h"
#include "../ui/window/WindowWidgets.h"

#include "Scene.h"
#include "ui/window/MessagePresenter.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace QV::e2e {

// Turns "1200 rx pause" into ns 1200 and line "pause". A file that cannot be opened gives an empty
// list, and lines without a space or of another kind are skipped.
std::vector<SimEvent> ReadSimLog(const QString &path)
{
    std::vector<SimEvent> events;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return events;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        if (space < 0)
            continue;
        SimEvent event;
        event.ns = line.left(space).toLongLong();
        const QString rest = line.mid(space + 1);
        if (rest == QStringLiteral("sweep-end"))
            event.sweepEnd = true;
        else if (rest.startsWith(QStringLiteral("rx ")))
            event.line = rest.mid(3);
        else
            continue;
        events.push_back(event);
    }
    return events;
}

QStringList ReceivedCommands(const std::vector<SimEvent> &events)
{
    QStringList lines;
    for (const SimEvent &e : events) {
        if (!e.sweepEnd)
            lines << e.line;
    }
    return lines;
}

// Gives a null string when no command was received, so callers can compare without checking first.
QString lastCommand(const std::vector<SimEvent> &events)
{
    const QStringList lines = ReceivedCommands(events);
    return lines.isEmpty() ? QString() : lines.last();
}

bool WaitFor(const std::function<bool()> &condition, int timeoutMs)
{
    // qWaitFor processes events between checks of the condition, which is what lets timers and
    // queued signals change the state being waited for.
    return QTest::qWaitFor(condition, timeoutMs);
}

void WindowHarness::SetUp()
{
    root_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(root_->isValid());
    // The last-settings file lives under the XDG config home, so each test starts from nothing.
    QDir(root_->path()).mkpath(QStringLiteral("config"));
    // Has to be set before startWindow, so that the Program is created with the test's own
    // directory in place.
    qputenv("XDG_CONFIG_HOME", root_->filePath(QStringLiteral("config")).toUtf8());
    logPath_ = root_->filePath(QStringLiteral("sim.log"));
}

void WindowHarness::TearDown()
{
    // form_ points into the Program, so it is cleared along with it. The simulator goes last, so
    // the window never outlives its device.
    program_.reset();
    form_ = nullptr;
    sim_.reset();
}

QV::test::Simulator &WindowHarness::startSim(const QStringList &flags)
{
    QStringList args{
        QStringLiteral("--noise"), QStringLiteral("0"),     QStringLiteral("--points-per-second"),
        QStringLiteral("0"),       QStringLiteral("--log"), logPath_};
    args << flags;
    sim_ = std::make_unique<QV::test::Simulator>(args);
    // An ASSERT macro returns without a value and cannot be used in a function that returns a
    // reference, so a failed start is recorded and the test goes on.
    EXPECT_FALSE(sim_->path().isEmpty()) << "rodedu-sim did not start";
    return *sim_;
}

Form1 &WindowHarness::startWindow(const QString &portName, const QString &remote)
{
    ProgramOptions options;
    options.portName = portName;
    options.remote = remote;
    program_ = std::make_unique<Program>(options);
    form_ = program_->window();
    // The hooks go in before start(), so messages, dialog requests and sweeps caused by starting
    // are recorded too.
    form_->messages().setSink([this](const UserMessage &m) { shown_.push_back(m); });
    // The port dialog is modal; it is only counted.
    form_->setPortDialog([this](Form1 &) { ++dialogsRequested_; });
    form_->setExitHandler([this](int code) { exitCode_ = code; });
    QObject::connect(form_, &Form1::sweepEnded, form_, [this] { ++sweepsEnded_; });
    program_->start();
    form_->show();
    return *form_;
}

// Leaves the simulator, the temporary directory and the counters alone, so a test can call
// startWindow again and find the settings of the first window.
void WindowHarness::exitWindow()
{
    form_->exitToolStripMenuItem_Click();
    program_.reset();
    form_ = nullptr;
}

bool WindowHarness::singleSweep()
{
    // Read before the click, so a sweep that ends while click() is still running counts as well.
    // Waiting for the button to be enabled again means the next press will not be ignored.
    const int before = sweepsEnded_;
    WindowButton(*form_, "SingleSweep")->click();
    return WaitFor([&] { return sweepsEnded_ > before && WindowButton(*form_, "SingleSweep")->isEnabled(); });
}

bool WindowHarness::waitSweeps(int count, int timeoutMs)
{
    // The target is relative to the sweeps seen so far: with 3 ended and a count of 2, it waits
    // for the fifth.
    const int target = sweepsEnded_ + count;
    return WaitFor([&] { return sweepsEnded_ >= target; }, timeoutMs);
}

bool WindowHarness::responsive()
{
    bool fired = false;
    QTimer::singleShot(10, form_, [&fired] { fired = true; });
    return WaitFor([&] { return fired; }, kShortTimeoutMs);
}

// The scene must name an existing preset, because the result is dereferenced directly. The level
// is computed for the window's current sweep, so the value can differ after the sweep settings
// change.
double WindowHarness::sceneLevel(const char *scene, double mhz) const
{
    const auto preset = sim::Scene::Preset(scene);
    sim::DeviceState state;
    state.SetSweep(form_->session().sweep().minFreq, form_->session().sweep().maxFreq,
                   form_->session().trace().mPoints);
    // The analyzer quantizes every reading to 1/32 dB on the wire.
    const auto hz = static_cast<std::int64_t>(std::llround(mhz * 1e6));
    return sim::DbFromRaw(sim::RawFromDb(preset->LevelDb(hz, state)));
}

void WindowHarness::expectTraceMatchesScene(const char *scene)
{
    const auto preset = sim::Scene::Preset(scene);
    ASSERT_TRUE(preset.has_value()) << scene;
    sim::DeviceState state;
    state.SetSweep(form_->session().sweep().minFreq, form_->session().sweep().maxFreq,
                   form_->session().trace().mPoints);
    const auto &points = form_->session().trace().Measurement.points;
    // Stops here on a size mismatch, since the loop pairs point i of the trace with point i of the
    // sweep.
    ASSERT_EQ(static_cast<int>(points.size()), form_->session().trace().mPoints);
    int wrong = 0;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const std::int64_t hz = sim::Scene::PointHz(state, i);
        const double expected = sim::DbFromRaw(sim::RawFromDb(preset->LevelDb(hz, state)));
        EXPECT_NEAR(points[static_cast<std::size_t>(i)].x, static_cast<double>(hz) / 1e6, 1e-6) << i;
        // The tolerance is far below one 1/32 dB step (0.03125), so a reading that is one step off
        // fails. The count goes up only on a mismatch, and just the first five are described; the
        // check after the loop gives the total.
        if (std::abs(points[static_cast<std::size_t>(i)].y - expected) > 1e-6 && ++wrong <= 5)
            ADD_FAILURE() << "point " << i << " at " << hz << " Hz: " << points[static_cast<std::size_t>(i)].y
                          << " dB, scene " << expected << " dB";
    }
    EXPECT_EQ(wrong, 0);
}

QStringList WindowHarness::messageTexts() const
{
    QStringList texts;
    for (const UserMessage &m : shown_)
        texts << m.caption + QStringLiteral(": ") + m.text;
    return texts;
}

// Compares the text alone; the caption and icon are ignored.
int WindowHarness::countMessages(const QString &text) const
{
    int n = 0;
    for (const UserMessage &m : shown_)
        n += m.text == text ? 1 : 0;
    return n;
}

// Only builds the path, below the config directory chosen in SetUp; the file need not exist yet.
QString WindowHarness::lastSettingsPath() const
{
    return root_->filePath(QStringLiteral("config/Zoraruva/Zirevizi/__QVlast.cfg"));
}

} // namespace QV::e2e
