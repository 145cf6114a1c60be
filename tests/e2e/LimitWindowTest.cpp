#include "WindowHarness.h"

#include "ui/chart/SpectrumChart.h"
#include "ui/dialogs/LimitLineBox.h"
#include "ui/window/AmplitudeMenu.h"

#include <QTableWidget>

#include <cmath>
#include <functional>

namespace {

using namespace QV;
using namespace QV::e2e;

using WindowLimits = WindowHarness;

// The default scene's 88 MHz carrier; 0 .. 300 MHz in 300 points puts a point on it.
constexpr double kCarrierMhz = 88.0;

// Edits the lines through Amplitude/"Limit Lines..." as a user would, and accepts the box.
void EditLimits(Form1 &form, const std::function<void(LimitLineBox &)> &edit)
{
    auto *menu = form.findChild<AmplitudeMenu *>(QStringLiteral("amplitudeMenu"));
    ASSERT_NE(menu, nullptr);
    menu->setLimitDialog([&](LimitLineBox &box) {
        edit(box);
        return true;
    });
    menu->editLimits();
}

void SetCell(LimitLineBox &box, int row, int column, double value)
{
    box.pointTable->item(row, column)->setText(QString::number(value, 'g', 17));
    EXPECT_EQ(box.message(), QString()) << row << " " << column;
}

// A line drawn in the dialog is on the chart at once and tested at the next sweep end; edited
// again, the next sweep tests the new levels; the lines come back after a restart.
TEST_F(WindowLimits, AnEditedLineIsDrawnAndTestedAtTheNextSweepEndAndKeptAcrossARestart)
{
    startSim();
    Form1 &form = startWindow(sim_->path());
    const double carrier = sceneLevel("default", kCarrierMhz);
    const double limit = carrier - 4.0;
    EditLimits(form, [&](LimitLineBox &box) {
        box.newLine();
        box.addPoint();
        box.addPoint();
        SetCell(box, 0, 0, 80);
        SetCell(box, 0, 1, limit);
        SetCell(box, 1, 0, 100);
        SetCell(box, 1, 1, limit);
    });
    ASSERT_EQ(form.session().limits().lines().size(), 1u);
    const QCPGraph *graph = form.chart()->limitGraph(0);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->name(), QStringLiteral("Limit 1"));
    ASSERT_EQ(graph->data()->size(), 2);
    EXPECT_NEAR(graph->data()->at(0)->key, 80, 1e-9);
    EXPECT_NEAR(graph->data()->at(0)->value, limit, 1e-9);
    EXPECT_EQ(form.chart()->limitVerdict(), QString());

    ASSERT_TRUE(singleSweep());
    const LimitResult &failed = form.session().limits().results().at(0);
    EXPECT_EQ(failed.verdict, LimitVerdict::Fail);
    EXPECT_NEAR(failed.worstMhz, kCarrierMhz, 1e-9);
    EXPECT_NEAR(failed.worstMarginDb, -4.0, 0.05);
    EXPECT_TRUE(form.chart()->limitVerdict().startsWith(QStringLiteral("FAIL -4.0 dB at 88.00 MHz")))
        << form.chart()->limitVerdict().toStdString();
    // The failing point is marked where the trace draws it.
    const QCPGraph *marks = form.chart()->limitFailGraph();
    ASSERT_NE(marks, nullptr);
    EXPECT_TRUE(marks->visible());
    ASSERT_EQ(marks->data()->size(), static_cast<int>(failed.failing.size()));
    bool carrierMarked = false;
    for (auto it = marks->data()->constBegin(); it != marks->data()->constEnd(); ++it)
        carrierMarked = carrierMarked || (std::fabs(it->key - kCarrierMhz) < 1e-9 &&
                                          std::fabs(it->value - failed.worstLevel) < 1e-9);
    EXPECT_TRUE(carrierMarked);

    // Raised 8 dB: the next sweep passes by 4 dB.
    EditLimits(form, [&](LimitLineBox &box) {
        box.selectLine(0);
        SetCell(box, 0, 1, limit + 8);
        SetCell(box, 1, 1, limit + 8);
    });
    EXPECT_EQ(form.chart()->limitVerdict(), QString()) << "changed lines wait for the next test";
    ASSERT_TRUE(singleSweep());
    const LimitResult &passed = form.session().limits().results().at(0);
    EXPECT_EQ(passed.verdict, LimitVerdict::Pass);
    EXPECT_NEAR(passed.worstMarginDb, 4.0, 0.05);
    EXPECT_TRUE(form.chart()->limitVerdict().startsWith(QStringLiteral("PASS +4.0 dB at 88.00 MHz")))
        << form.chart()->limitVerdict().toStdString();

    exitWindow();
    Form1 &again = startWindow(sim_->path());
    ASSERT_EQ(again.session().limits().lines().size(), 1u);
    const LimitLine &kept = again.session().limits().lines().front();
    EXPECT_EQ(kept.points, (std::vector<TablePoint>{{80, limit + 8}, {100, limit + 8}}));
    ASSERT_TRUE(singleSweep());
    EXPECT_EQ(again.session().limits().results().at(0).verdict, LimitVerdict::Pass);
}

} // namespace
