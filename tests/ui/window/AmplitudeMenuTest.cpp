#include "app/Program.h"
#include "session/Session.h"
#include "ui/window/Form1.h"
#include "ui/window/MessagePresenter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace QV;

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
    static QString configFolder()
    {
        return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Zoraruva/Zirevizi"));
    }
    void SetUp() override
    {
        QDir(configFolder()).removeRecursively();
        make();
    }
    void make()
    {
        program.reset();
        ProgramOptions options;
        options.portName = QStringLiteral("Mockup");
        program = std::make_unique<Program>(options);
        form = program->window();
        form->messages().setSink([](const UserMessage &) {});
        form->setPortDialog([](Form1 &) {});
        form->setExitHandler([](int) {});
        program->start();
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

} // namespace
