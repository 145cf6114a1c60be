/*
 * Replays a recorded file in the main window and checks the switch from live use to replay and
 * back. SetUp writes a small recording, starts the program on the Mockup port and notes the live
 * window title. The cases then open the recording, step through it with the replay bar and close
 * it, or offer a file that is not a recording. A separate test checks the arithmetic between
 * slider steps and recording times without a window.
 */
#include "../../tools/RecordingFixture.h"
#include "app/Program.h"
#include "session/RecordingPlayer.h"
#include "ui/replay/ReplayBar.h"
#include "ui/waterfall/Waterfall.h"
#include "ui/window/Form1.h"
#include "ui/window/MessagePresenter.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "MockupProgram.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace QV;

constexpr std::int64_t kT0 = 1'766'297'692'000; // 2025-12-21T06:14:52Z

class ReplayWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp makes GoogleTest skip the test body, so the cases can rely
        // on the recording and the window being there.
        ASSERT_TRUE(dir_.isValid());
        rec_ = dir_.filePath(QStringLiteral("survey.sqlite"));
        std::vector<SweepRecord> rows;
        // Eight sweeps one second apart, 400 points each. The peak at point 200 drops by 1 dB per
        // sweep, from -30 to -37, so its level tells which sweep is on show.
        for (int s = 0; s < 8; ++s)
            rows.push_back(MakeSweep(kT0 + s * 1000, 90'000'000, 110'000'000, 400,
                                     [s](int i) { return i == 200 ? -30.0 - s : -95.0; }));
        ASSERT_TRUE(WriteRecording(rec_, rows));
        form_ = test::StartOnMockup(program_, [this](const UserMessage &m) { shown_.push_back(m); });
        // The first start's note about the missing settings file is not the replay's.
        shown_.clear();
        // Kept from before a recording is opened, to compare with the title after it is closed.
        liveTitle_ = form_->windowTitle();
    }
    void TearDown() override { program_.reset(); }

    QLabel *timeLabel() { return form_->findChild<QLabel *>(QStringLiteral("replayTime")); }
    QToolButton *button(const char *name)
    {
        return form_->findChild<QToolButton *>(QString::fromLatin1(name));
    }
    QAction *action(const char *name) { return form_->findChild<QAction *>(QString::fromLatin1(name)); }

    QTemporaryDir dir_;
    QString rec_;
    std::unique_ptr<Program> program_;
    Form1 *form_ = nullptr;
    std::vector<UserMessage> shown_;
    QString liveTitle_;
};

TEST_F(ReplayWindow, ADroppedRecordingReplaysWithItsBarUnderTheChart)
{
    form_->openDroppedFile(rec_);
    ASSERT_TRUE(shown_.empty()) << shown_.front().text.toStdString();
    EXPECT_TRUE(form_->windowTitle().contains(QStringLiteral("Replay survey.sqlite")))
        << form_->windowTitle().toStdString();
    ASSERT_NE(form_->replayBar(), nullptr);
    EXPECT_FALSE(form_->replayBar()->isHidden());
    EXPECT_TRUE(action("closeRecordingToolStripMenuItem")->isEnabled());
    for (const char *name : {"SingleSweep", "ContinousSweep"})
        EXPECT_FALSE(form_->findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled()) << name;
    auto *status = form_->findChild<QLabel *>(QStringLiteral("connectionStatusLabel"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Replay: survey.sqlite")))
        << status->text().toStdString();
    ASSERT_NE(timeLabel(), nullptr);
    EXPECT_EQ(timeLabel()->text(), QStringLiteral("2025-12-21 06:14:52.000 UTC"));

    // The bar's buttons step one sweep; the slider follows.
    QTest::mouseClick(button("replayStepForward"), Qt::LeftButton);
    QTest::mouseClick(button("replayStepForward"), Qt::LeftButton);
    EXPECT_EQ(timeLabel()->text(), QStringLiteral("2025-12-21 06:14:54.000 UTC"));
    // Two steps from the first sweep lead to sweep 2, whose peak is -30 - 2 = -32.
    EXPECT_DOUBLE_EQ(program_->session().trace().Measurement.points[200].y, -32.0);
    auto *slider = form_->findChild<QSlider *>(QStringLiteral("replaySlider"));
    ASSERT_NE(slider, nullptr);
    // Sweep 2 lies 2000 ms into a recording of 7000 ms, so the slider stands near step 2857 of
    // 10'000.
    EXPECT_EQ(slider->value(), SliderStep(kT0 + 2000, kT0, kT0 + 7000, ReplayBar::kSteps));
    QTest::mouseClick(button("replayStepBack"), Qt::LeftButton);
    EXPECT_EQ(timeLabel()->text(), QStringLiteral("2025-12-21 06:14:53.000 UTC"));

    // Moving the slider to the end shows the last sweep, and the waterfall holds the rows up to it.
    slider->setValue(ReplayBar::kSteps);
    EXPECT_EQ(timeLabel()->text(), QStringLiteral("2025-12-21 06:14:59.000 UTC"));
    // The slider jumped from sweep 1 straight to sweep 7, yet the waterfall must also hold the
    // sweeps in between, eight rows in all.
    EXPECT_EQ(form_->waterfall()->model().rowCount(), 8);
}

TEST_F(ReplayWindow, CloseRecordingReturnsToLiveUse)
{
    // Noted before opening, since the replay puts the recording's 400 points into the same session
    // trace.
    const int livePoints = program_->session().trace().size();
    ASSERT_TRUE(form_->openRecording(rec_));
    EXPECT_EQ(program_->session().trace().size(), 400);
    action("closeRecordingToolStripMenuItem")->trigger();
    EXPECT_FALSE(program_->session().replaying());
    EXPECT_TRUE(form_->replayBar()->isHidden());
    EXPECT_FALSE(action("closeRecordingToolStripMenuItem")->isEnabled());
    EXPECT_EQ(form_->windowTitle(), liveTitle_);
    for (const char *name : {"SingleSweep", "ContinousSweep"})
        EXPECT_TRUE(form_->findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_EQ(program_->session().trace().size(), livePoints);
}

TEST_F(ReplayWindow, AFileThatIsNoRecordingLeavesTheWindowLive)
{
    // The file carries the same extension as a real recording, so only its content can give it
    // away.
    const QString bad = dir_.filePath(QStringLiteral("bad.sqlite"));
    {
        // The block closes the file before the window opens it, which also flushes the text to
        // disk.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all, just text that is long enough to be read as a header......");
    }
    form_->openDroppedFile(bad);
    ASSERT_EQ(shown_.size(), 1U);
    EXPECT_TRUE(shown_[0].text.startsWith(QStringLiteral("The recording could not be opened")));
    EXPECT_FALSE(program_->session().replaying());
    EXPECT_TRUE(form_->replayBar()->isHidden());
}

// Checks the ends, the middle, times outside the recording, which are clamped to step 0 or 10'000,
// and a recording of a single moment, which gives step 0. The last case is 30 days into 60:
// 2'592'000'000 ms is more than a 32-bit integer holds, and the step must still be 5'000.
TEST(ReplaySlider, StepsAndTimesMapBothWays)
{
    struct Case {
        std::int64_t ms, first, last;
        int step;
    };
    const Case cases[] = {
        {0, 0, 1000, 0},
        {1000, 0, 1000, 10'000},
        {500, 0, 1000, 5'000},
        {-5, 0, 1000, 0},
        {5000, 0, 1000, 10'000},
        {7, 7, 7, 0},
        {kT0 + 86'400'000LL * 30, kT0, kT0 + 86'400'000LL * 60, 5'000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SliderStep(c.ms, c.first, c.last, ReplayBar::kSteps), c.step) << c.ms;
        // The way back is checked only for times inside a range of some length, because a clamped
        // step no longer tells the original time. The tolerance is one slider step: 0.1 ms for 0
        // to 1000, and 518'400 ms for sixty days.
        if (c.ms >= c.first && c.ms <= c.last && c.last > c.first) {
            EXPECT_NEAR(static_cast<double>(SliderTime(c.step, c.first, c.last, ReplayBar::kSteps)),
                        static_cast<double>(c.ms), static_cast<double>(c.last - c.first) / ReplayBar::kSteps);
        }
    }
}

} // namespace
