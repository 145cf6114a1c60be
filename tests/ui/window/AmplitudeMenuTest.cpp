/*
 * Starts the whole program on the built-in Mockup port and checks that amplitude choices reach the
 * session, the view preferences and the chart. One case triggers entries of the amplitude menu,
 * ends the program, looks through the settings file it wrote and starts again to see the choices
 * return. The other sets limit lines on the session directly and reads the resulting graphs from
 * the chart. Both work through the fixture's form pointer, which make() fetches anew whenever it
 * replaces the program.
 */
#include "app/Program.h"
#include "session/Session.h"
#include "ui/chart/SpectrumChart.h"
#include "ui/window/Form1.h"
#include "ui/window/MessagePresenter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include "MockupProgram.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace QV;

// Searches depth first in menu order and tests a submenu's own title before its entries, so the
// first prefix match wins. Gives null when nothing matches; the menu passed in must not be null.
QAction *Find(QMenu *menu, const QString &textStart)
{
    for (QAction *a : menu->actions()) {
        if (a->text().startsWith(textStart))
            return a;
        if (a->menu()) {
            if (QAction *inner = Find(a->menu(), textStart))
                return inner;
        }
    }
    return nullptr;
}

struct AmplitudeWindow : ::testing::Test {
    static QString configFolder() { return test::ProgramConfigFolder(); }
    void SetUp() override
    {
        QDir(configFolder()).removeRecursively();
        make();
    }
    // StartOnMockup ends the program in place before it creates the next, so form and menu have to
    // be looked up again here.
    void make()
    {
        form = test::StartOnMockup(program);
        menu = form->findChild<QMenu *>(QStringLiteral("amplitudeMenu"));
    }
    void TearDown() override { program.reset(); }

    std::unique_ptr<Program> program;
    Form1 *form = nullptr;
    QMenu *menu = nullptr;
};

TEST_F(AmplitudeWindow, MenuChangesTheSessionAndTheViewPreferencesKeepItButNotTheSettingsFile)
{
    ASSERT_NE(menu, nullptr);
    QAction *unit = Find(menu, QStringLiteral("dBuV"));
    ASSERT_NE(unit, nullptr);
    unit->trigger();
    EXPECT_EQ(form->session().chain().unit(), LevelUnit::dBuV);
    QAction *preset = Find(menu, QStringLiteral("EN 55032 class B radiated 10 m"));
    ASSERT_NE(preset, nullptr);
    preset->trigger();
    ASSERT_EQ(form->session().limits().lines().size(), 1u);
    EXPECT_TRUE(form->session().limits().lines().front().preCompliance);
    QAction *stop = Find(menu, QStringLiteral("Stop the Run"));
    ASSERT_NE(stop, nullptr);
    stop->trigger();
    EXPECT_EQ(form->session().limitFailAction(), LimitFailAction::StopRun);

    // Exit writes the settings file; the exit handler set by StartOnMockup does nothing, so the
    // test goes on in the same process.
    form->exitToolStripMenuItem_Click();
    QFile settings(QDir(configFolder()).filePath(QStringLiteral("__QVlast.cfg")));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray bytes = settings.readAll();
    EXPECT_FALSE(bytes.contains("dBuV") || bytes.contains("DBUV") || bytes.contains("55032"));

    make();
    EXPECT_EQ(form->session().chain().unit(), LevelUnit::dBuV);
    ASSERT_EQ(form->session().limits().lines().size(), 1u);
    EXPECT_EQ(form->session().limits().lines().front().points.size(), 4u);
    EXPECT_EQ(form->session().limitFailAction(), LimitFailAction::StopRun);
}

// The chart draws shown levels, so the session's lines reach it in the shown unit as they are, the
// axis names that unit; a disabled line is not drawn.
TEST_F(AmplitudeWindow, ChartDrawsTheEnabledLimitLinesOverTheLevelsTheyTest)
{
    LimitLine line;
    line.name = QStringLiteral("mask");
    line.unit = LevelUnit::dBm;
    line.color = QStringLiteral("#0000ff");
    line.points = {{50, -30}, {150, -30}};
    // Copied once the other fields are set, so the two lines differ only in name and enabled
    // state.
    LimitLine off = line;
    off.name = QStringLiteral("off");
    off.enabled = false;
    form->session().setLevelUnit(LevelUnit::dBuV);
    // The drawn point is expected at -30 + 106.99 = 76.99; if this offset were added to the line
    // it would sit at 86.99.
    form->session().setReferenceOffset(10);
    form->session().setLimitLines({line, off});
    const QCPGraph *graph = form->chart()->limitGraph(0);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(form->chart()->limitGraph(1), nullptr);
    EXPECT_EQ(graph->name(), QStringLiteral("mask"));
    EXPECT_EQ(graph->pen().color(), QColor(0, 0, 255));
    ASSERT_EQ(graph->data()->size(), 2);
    // A line made in dBm, drawn in dBuV whatever the offset.
    EXPECT_NEAR(graph->data()->at(0)->value, -30 + 106.99, 1e-9);
    EXPECT_EQ(form->chart()->yAxis->label(), QStringLiteral("dBuV"));
    EXPECT_EQ(form->chart()->limitVerdict(), QString()) << "nothing tested yet";

    form->session().setLimitLines({});
    EXPECT_EQ(form->chart()->limitGraph(0), nullptr);
}

} // namespace
