#include "SessionHarness.h"
#include "SettingsFieldTable.h"

namespace {

using namespace QV;
using namespace QV::sessiontest;

using PresetDefaults = SessionHarness;

// A remote *RST: every setting back to what a first start shows, a run stopped, the trace rebuilt
// at the start-up point count; the port stays open and nothing is sent to the analyzer.
TEST_F(PresetDefaults, EverySettingIsAFirstStartsAndThePortIsLeftAlone)
{
    startSim();
    RecordedSession &defaults = newSession();
    defaults.session.startUp(QString());
    RecordedSession &changed = newSession();
    changed.session.startUp(QString(), analyzerPort(), true);
    ASSERT_TRUE(drain(changed));
    for (const SettingsFieldCase &c : SettingsFieldCases()) {
        if (c.set) {
            EXPECT_TRUE(c.set(changed.session)) << c.name << " refused its value";
        }
    }
    changed.session.placeManualMarker(1, 100.0);
    changed.session.ContinousSweep_Click();
    ASSERT_TRUE(changed.session.running());
    ASSERT_TRUE(drain(changed));
    const QStringList sentBefore = received();

    changed.session.presetDefaults();
    ASSERT_TRUE(waitIdle(changed));
    for (const SettingsFieldCase &c : SettingsFieldCases())
        EXPECT_EQ(c.shown(changed.session), c.shown(defaults.session)) << c.name;
    EXPECT_FALSE(changed.session.running());
    EXPECT_EQ(changed.session.trace().mPoints, 300);
    EXPECT_EQ(changed.session.trace().size(), 300u);
    EXPECT_TRUE(changed.session.manualMarkers().empty());
    EXPECT_TRUE(changed.session.portOpen());
    EXPECT_EQ(changed.session.portName(), analyzerPort());
    // No probe: the analyzer is not asked who it is again.
    EXPECT_FALSE(received().mid(sentBefore.size()).contains(QStringLiteral("info")));
    EXPECT_TRUE(changed.messages.empty()) << changed.messageTexts().join(QLatin1Char('\n')).toStdString();
}

} // namespace
