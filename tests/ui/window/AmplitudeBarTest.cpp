#include "ui/window/AmplitudeBar.h"
#include "MockupProgram.h"
#include "WindowWidgets.h"
#include "app/Program.h"
#include "session/Session.h"
#include "ui/chart/SpectrumChart.h"
#include "ui/waterfall/Waterfall.h"
#include "ui/window/Form1.h"
#include "ui/window/MessagePresenter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace QV;

struct AmplitudeBarWindow : ::testing::Test {
    static QString configFolder() { return test::ProgramConfigFolder(); }
    void SetUp() override
    {
        QDir(configFolder()).removeRecursively();
        make();
    }
    void make()
    {
        form = test::StartOnMockup(program);
        bar = form->amplitudeBar();
    }
    void TearDown() override { program.reset(); }

    QLineEdit *edit(const char *name) const { return WindowWidget<QLineEdit>(*form, name); }
    // Types text into a box and commits it as Enter does.
    void type(const char *name, const QString &text) const
    {
        QLineEdit *box = edit(name);
        box->setText(text);
        emit box->editingFinished();
    }
    void setScale(AmplitudeBar::Scale scale) const
    {
        WindowWidget<QComboBox>(*form, "levelScaleBox")
            ->setCurrentIndex(scale == AmplitudeBar::Scale::PerDivision);
    }
    double axisTop() const { return form->chart()->yAxis->range().upper; }
    double axisBottom() const { return form->chart()->yAxis->range().lower; }

    std::unique_ptr<Program> program;
    Form1 *form = nullptr;
    AmplitudeBar *bar = nullptr;
};

// Typed in the bar, the levels reach the Settings page's boxes and the axis at once, in either
// scale; a new top keeps dB per division as an analyzer does.
TEST_F(AmplitudeBarWindow, BarEntriesWriteTheSettingsBoxesAndTheAxis)
{
    struct Case {
        AmplitudeBar::Scale scale;
        const char *box;
        const char *text;
        const char *maxLevel, *minLevel;
        const char *rangeShown; // what the second box reads afterwards
    };
    const Case cases[] = {
        {AmplitudeBar::Scale::Bottom, "refLevelBox", "-10", "-10", "-120", "-120"},
        {AmplitudeBar::Scale::Bottom, "levelRangeBox", " -90 ", "-10", "-90", "-90"},
        {AmplitudeBar::Scale::PerDivision, "levelRangeBox", "5", "-10", "-60", "5"},
        {AmplitudeBar::Scale::PerDivision, "refLevelBox", "20", "20", "-30", "5"},
        {AmplitudeBar::Scale::PerDivision, "levelRangeBox", "2.5", "20", "-5", "2.5"},
        {AmplitudeBar::Scale::Bottom, "refLevelBox", "0", "0", "-5", "-5"},
    };
    for (const Case &c : cases) {
        setScale(c.scale);
        type(c.box, QString::fromLatin1(c.text));
        EXPECT_EQ(edit("maxLevelBox")->text(), QString::fromLatin1(c.maxLevel)) << c.text;
        EXPECT_EQ(edit("minLevelBox")->text(), QString::fromLatin1(c.minLevel)) << c.text;
        EXPECT_DOUBLE_EQ(axisTop(), QString::fromLatin1(c.maxLevel).toDouble()) << c.text;
        EXPECT_DOUBLE_EQ(axisBottom(), QString::fromLatin1(c.minLevel).toDouble()) << c.text;
        EXPECT_EQ(edit("levelRangeBox")->text(), QString::fromLatin1(c.rangeShown)) << c.text;
        EXPECT_EQ(bar->message(), QString()) << c.text;
    }
}

// Whatever writes the two level boxes shows in the bar: the Settings page, the session's intents
// (a remote client's, Ctrl+R's) and a settings file.
TEST_F(AmplitudeBarWindow, TheBarShowsTheLevelBoxesWhateverChangedThem)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("levels.cfg"));
    form->session().setLevelRange(-30, -110);
    ASSERT_TRUE(form->session().WriteConfiguration(file));
    form->session().setLevelRange(0, -120);

    const std::pair<const char *, std::function<void()>> changes[] = {
        {"typed on the Settings page",
         [&] {
             edit("maxLevelBox")->setText(QStringLiteral("-30"));
             edit("minLevelBox")->setText(QStringLiteral("-110"));
         }},
        {"set by an intent", [&] { ASSERT_TRUE(form->session().setLevelRange(-30, -110)); }},
        {"read from a settings file", [&] { form->session().ReadConfiguration(file); }},
    };
    for (const auto &[what, change] : changes) {
        ASSERT_TRUE(form->session().setLevelRange(0, -120)) << what;
        setScale(AmplitudeBar::Scale::Bottom);
        change();
        EXPECT_EQ(edit("refLevelBox")->text(), QStringLiteral("-30")) << what;
        EXPECT_EQ(edit("levelRangeBox")->text(), QStringLiteral("-110")) << what;
        setScale(AmplitudeBar::Scale::PerDivision);
        EXPECT_EQ(edit("levelRangeBox")->text(), QStringLiteral("8")) << what;
    }
    // A half-typed Settings box leaves the level in force, and the bar shows that level.
    edit("maxLevelBox")->setText(QStringLiteral("-"));
    EXPECT_EQ(edit("refLevelBox")->text(), QStringLiteral("-30"));
}

// A refused entry names its reason, changes neither box nor the axis, and the bar shows the levels
// in force again.
TEST_F(AmplitudeBarWindow, BadEntriesAreRefusedWithTheFieldsMessage)
{
    struct Case {
        AmplitudeBar::Scale scale;
        const char *box;
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {AmplitudeBar::Scale::Bottom, "refLevelBox", "abc", "The top level must be a whole number of dB."},
        {AmplitudeBar::Scale::Bottom, "refLevelBox", "12.5", "The top level must be a whole number of dB."},
        {AmplitudeBar::Scale::Bottom, "refLevelBox", "", "The top level must be a whole number of dB."},
        {AmplitudeBar::Scale::Bottom, "refLevelBox", "-120", "The top level must be above the bottom level."},
        {AmplitudeBar::Scale::Bottom, "levelRangeBox", "-1e2",
         "The bottom level must be a whole number of dB."},
        {AmplitudeBar::Scale::Bottom, "levelRangeBox", "10", "The top level must be above the bottom level."},
        {AmplitudeBar::Scale::PerDivision, "levelRangeBox", "0",
         "dB per division must be a number from 0.1 to 1000."},
        {AmplitudeBar::Scale::PerDivision, "levelRangeBox", "-5",
         "dB per division must be a number from 0.1 to 1000."},
        {AmplitudeBar::Scale::PerDivision, "levelRangeBox", "ten",
         "dB per division must be a number from 0.1 to 1000."},
    };
    for (const Case &c : cases) {
        setScale(c.scale);
        type(c.box, QString::fromLatin1(c.text));
        EXPECT_EQ(bar->message(), QString::fromLatin1(c.message)) << c.text;
        EXPECT_EQ(edit("maxLevelBox")->text(), QStringLiteral("0")) << c.text;
        EXPECT_EQ(edit("minLevelBox")->text(), QStringLiteral("-120")) << c.text;
        EXPECT_EQ(edit("refLevelBox")->text(), QStringLiteral("0")) << c.text;
        EXPECT_EQ(edit("levelRangeBox")->text(),
                  c.scale == AmplitudeBar::Scale::Bottom ? QStringLiteral("-120") : QStringLiteral("12"))
            << c.text;
    }
    // The next good entry clears the message.
    type("refLevelBox", QStringLiteral("-5"));
    EXPECT_EQ(bar->message(), QString());
}

// The waterfall colours the chart's level range unless it is given one of its own; its own range
// and the bar's scale are the view's, kept in view.ini across a restart.
TEST_F(AmplitudeBarWindow, WaterfallFollowsTheLevelsOrKeepsItsOwnRangeAcrossARestart)
{
    form->menuAction(QStringLiteral("waterfallToolStripMenuItem"))->setChecked(true);
    EXPECT_TRUE(WindowWidget<QWidget>(*form, "waterfallRangePart")->isVisibleTo(form));
    EXPECT_TRUE(bar->waterfallFollows());
    const Waterfall *waterfall = form->waterfall();
    const QRgb top = waterfall->colourOf(0.0F);
    const QRgb bottom = waterfall->colourOf(-120.0F);
    ASSERT_NE(top, bottom);

    // Following: a new level range moves the colours with it.
    type("refLevelBox", QStringLiteral("-20"));
    EXPECT_EQ(waterfall->colourOf(-20.0F), top);
    EXPECT_EQ(waterfall->colourOf(-120.0F), bottom);

    // Its own range: the level range no longer moves it.
    WindowWidget<QCheckBox>(*form, "waterfallFollowBox")->setChecked(false);
    type("waterfallMaxBox", QStringLiteral("-40"));
    type("waterfallMinBox", QStringLiteral("-80"));
    EXPECT_FALSE(bar->waterfallFollows());
    EXPECT_EQ(waterfall->colourOf(-40.0F), top);
    EXPECT_EQ(waterfall->colourOf(-80.0F), bottom);
    type("refLevelBox", QStringLiteral("10"));
    EXPECT_EQ(waterfall->colourOf(-40.0F), top);
    type("waterfallMinBox", QStringLiteral("-30"));
    EXPECT_EQ(bar->message(), QStringLiteral("The waterfall's top level must be above its bottom level."));
    EXPECT_EQ(edit("waterfallMinBox")->text(), QStringLiteral("-80"));
    setScale(AmplitudeBar::Scale::PerDivision);

    form->exitToolStripMenuItem_Click();
    make();
    EXPECT_EQ(bar->scale(), AmplitudeBar::Scale::PerDivision);
    EXPECT_FALSE(bar->waterfallFollows());
    EXPECT_EQ(bar->waterfallTop(), -40);
    EXPECT_EQ(bar->waterfallBottom(), -80);
    EXPECT_EQ(form->waterfall()->colourOf(-40.0F), top);
    EXPECT_EQ(edit("levelRangeBox")->text(), QStringLiteral("13")) << "10 to -120 in ten divisions";

    // Following again takes the chart's range back.
    WindowWidget<QCheckBox>(*form, "waterfallFollowBox")->setChecked(true);
    EXPECT_EQ(form->waterfall()->colourOf(10.0F), top);
}

} // namespace
