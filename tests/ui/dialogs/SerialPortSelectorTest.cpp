/*
 * Checks the dialog that probes serial ports, lists the ones where an analyzer answers and opens
 * the chosen one. A simulator process stands in for the analyzer, and its port reaches the dialog
 * either through the constructor or typed into the path box. Most tests show the dialog, wait for
 * probingFinished, press a button and then look at the session's link and at the messages
 * collected by a callback. Probing, opening and closing finish later, so these steps wait with the
 * event loop running instead of checking at once.
 */
#include "ui/dialogs/SerialPortSelector.h"
#include "../../integration/Simulator.h"
#include "device/DeviceLink.h"
#include "session/Session.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An upper bound for the waits, which end as soon as their condition holds, so a large value costs
// time just when something fails.
constexpr int kGenerousMs = 30000;

// The shared fork/exec launcher: QProcess would hide the child from ThreadSanitizer.
using Simulator = QV::test::Simulator;

// The names the entries open; their visible text may carry the system's details besides.
QStringList Entries(const QListWidget *list)
{
    // Tests compare these names with paths, so they come from the UserRole data and not from the
    // text, which may have details added.
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->data(Qt::UserRole).toString());
    return names;
}

struct SelectorCase {
    const char *name;
    // Passed on to the simulator's command line; with "--no-id" its port exists but must not be
    // listed as an analyzer.
    QStringList simArguments;
    bool analyzerListed;
};

class SelectorWithSimulator : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(SelectorWithSimulator, ListsAnsweringPortsThenMockupAndOpensTheFirst)
{
    const SelectorCase c = GetParam();
    Simulator sim(c.simArguments);
    ASSERT_FALSE(sim.path().isEmpty());

    // The session and the message list are declared before the dialog, so they outlive it; the
    // dialog uses the first and its callback writes to the second.
    QV::Session session(std::make_unique<QV::DeviceLink>());
    QV::AnalyzerLink &link = session.device();
    std::vector<QV::UserMessage> shown;
    QV::SerialPortSelector dialog(session, nullptr, sim.path(),
                                  [&](const QV::UserMessage &m) { shown.push_back(m); });
    // Connected before show(), which starts the probing, so the signal can't be missed.
    QSignalSpy finished(&dialog, &QV::SerialPortSelector::probingFinished);
    dialog.show();
    EXPECT_TRUE(dialog.isProbing());
    EXPECT_FALSE(dialog.button1->isEnabled()) << "nothing to choose while probing";
    // wait() notices only a signal that comes while it waits; the count covers one that came
    // before.
    ASSERT_TRUE(finished.wait(kGenerousMs) || finished.count() == 1);

    const QStringList entries = Entries(dialog.PortList);
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.last(), QStringLiteral("Mockup"));
    EXPECT_EQ(entries.contains(sim.path()), c.analyzerListed);
    EXPECT_EQ(dialog.PortList->currentRow(), 0);
    // The machine may have other ports that answer, so the expected choice is read from the list
    // and not assumed to be the simulator.
    const QString chosen = entries.first();

    QTest::mouseClick(dialog.button1, Qt::LeftButton);
    // OK on a port opens it before the dialog goes away, so closing is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kGenerousMs));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(link.portName(), chosen);
    // The mockup entry becomes the link's port name but opens no port.
    if (chosen == QStringLiteral("Mockup"))
        EXPECT_FALSE(link.isOpen());
    else
        EXPECT_TRUE(QTest::qWaitFor([&] { return link.isOpen(); }, kGenerousMs));
}

INSTANTIATE_TEST_SUITE_P(Sim, SelectorWithSimulator,
                         ::testing::Values(SelectorCase{"answers", {}, true},
                                           SelectorCase{"wrongDevice", {QStringLiteral("--no-id")}, false}),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

// One way of entering a path. If nothingThere is set, it decides the path and viaSymlink isn't
// looked at.
struct PathCase {
    const char *name;
    bool viaSymlink;   // type a symlink to the simulator's pty instead of the pty itself
    bool pressReturn;  // Return in the path box instead of the Probe button
    bool nothingThere; // a path where no port exists
};

class SelectorPathBox : public ::testing::TestWithParam<PathCase> {};

TEST_P(SelectorPathBox, ATypedPathIsProbedAndListedWhenTheAnalyzerAnswers)
{
    const PathCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString symlink = dir.filePath(QStringLiteral("ttyRodedu"));
    // The simulator is told to make the symlink in each case; the case then decides which of the
    // two paths is typed.
    Simulator sim({QStringLiteral("--link"), symlink});
    ASSERT_FALSE(sim.path().isEmpty());
    const QString typed = c.nothingThere ? dir.filePath(QStringLiteral("no-such-port"))
                          : c.viaSymlink ? symlink
                                         : sim.path();

    QV::Session session(std::make_unique<QV::DeviceLink>());
    QV::AnalyzerLink &link = session.device();
    std::vector<QV::UserMessage> shown;
    // The constructor gets no path here, so the list taken before typing doesn't hold the
    // simulator under the typed name.
    QV::SerialPortSelector dialog(session, nullptr, {},
                                  [&](const QV::UserMessage &m) { shown.push_back(m); });
    QSignalSpy finished(&dialog, &QV::SerialPortSelector::probingFinished);
    dialog.show();
    ASSERT_TRUE(finished.wait(kGenerousMs) || finished.count() == 1);
    const QStringList before = Entries(dialog.PortList);

    // Twice: the second probe of the same port must not list it again.
    for (int round = 1; round <= 2; ++round) {
        dialog.PathBox->setText(typed);
        if (c.pressReturn)
            QTest::keyClick(dialog.PathBox, Qt::Key_Return);
        else
            QTest::mouseClick(dialog.probePathButton, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << "probing a path does not close the dialog";
        EXPECT_TRUE(dialog.isProbing());
        EXPECT_FALSE(dialog.button1->isEnabled());
        // The probing on show gave the first signal, and each round adds one: 2 after the first
        // round, 3 after the second.
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1 + round; }, kGenerousMs));
        EXPECT_FALSE(dialog.isProbing());
        // OK is usable again also when the typed path led nowhere.
        EXPECT_TRUE(dialog.button1->isEnabled());
    }

    const QStringList after = Entries(dialog.PortList);
    EXPECT_EQ(after.last(), QStringLiteral("Mockup"));
    if (c.nothingThere) {
        // A path without a port leaves the list as it was, and there is nothing new to open.
        EXPECT_EQ(after, before);
        return;
    }
    // Two probes add one entry. It stands under the path as typed, so a symlink is listed by its
    // own name and not by the port it points to.
    ASSERT_EQ(after.size(), before.size() + 1);
    ASSERT_EQ(after.count(typed), 1);
    // The port just found becomes the current entry, so OK opens it without another pick.
    EXPECT_EQ(dialog.PortList->currentItem()->data(Qt::UserRole).toString(), typed);

    QTest::mouseClick(dialog.button1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kGenerousMs));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(link.portName(), typed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.isOpen(); }, kGenerousMs));
}

INSTANTIATE_TEST_SUITE_P(Typed, SelectorPathBox,
                         ::testing::Values(PathCase{"ptyByButton", false, false, false},
                                           PathCase{"symlinkByReturn", true, true, false},
                                           PathCase{"nothingThere", false, false, true}),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(SerialPortSelectorDialog, AnEntryShowsTheDetailsTheSystemReports)
{
    struct Case {
        QV::PortDetails details;
        QString expected;
    };
    const QString name = QStringLiteral("ttyACM0");
    // Details that are empty are left out together with their comma, and with none at all the
    // brackets go too. Just the serial number gets a prefix.
    const Case cases[] = {
        {{QStringLiteral("Rodedu"), QStringLiteral("Zoraruva"), QStringLiteral("4001")},
         QStringLiteral("ttyACM0 (Rodedu, Zoraruva, S/N 4001)")},
        {{QString(), QStringLiteral("Zoraruva"), QString()}, QStringLiteral("ttyACM0 (Zoraruva)")},
        {{QString(), QString(), QStringLiteral("4001")}, QStringLiteral("ttyACM0 (S/N 4001)")},
        {{}, QStringLiteral("ttyACM0")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QV::SerialPortSelector::PortEntryText(name, c.details), c.expected);
}

TEST(SerialPortSelectorDialog, HasItsFixedLayout)
{
    QV::Session session(std::make_unique<QV::DeviceLink>());
    // The dialog isn't shown, so the sizes are those set at construction and no probing has to be
    // waited for.
    QV::SerialPortSelector dialog(session, nullptr, {}, [](const QV::UserMessage &) {});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("SerialPortSelector"));
    EXPECT_EQ(dialog.size(), QSize(284, 261));
    EXPECT_EQ(dialog.PortList->geometry(), QRect(35, 17, 208, 147));
    EXPECT_EQ(dialog.button1->geometry(), QRect(36, 196, 80, 27));
    EXPECT_EQ(dialog.button2->geometry(), QRect(155, 198, 89, 24));
    EXPECT_EQ(dialog.button1->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.button2->text(), QStringLiteral("Cancel"));
}

// A failed or missing choice still closes the dialog as accepted; the caller learns of it through
// one error message, not through the result code.
TEST(SerialPortSelectorDialog, OkOnAPortThatWillNotOpenOrOnNoneReportsItAndCloses)
{
    const struct {
        const char *name;
        bool select;
        const char *text; // nullptr: the open failure's own text
    } cases[] = {
        {"a port that will not open", true, nullptr},
        {"no port selected", false, "No serial port is selected."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QV::Session session(std::make_unique<QV::DeviceLink>());
        QV::AnalyzerLink &link = session.device();
        std::vector<QV::UserMessage> shown;
        QV::SerialPortSelector dialog(session, nullptr, {},
                                      [&](const QV::UserMessage &m) { shown.push_back(m); });
        QSignalSpy finished(&dialog, &QV::SerialPortSelector::probingFinished);
        dialog.show();
        ASSERT_TRUE(finished.wait(kGenerousMs) || finished.count() == 1);

        // This item has visible text but no UserRole data, and its path must still turn up in the
        // error message.
        dialog.PortList->insertItem(0, QStringLiteral("/dev/rodedu-no-such-port"));
        // clearSelection() removes the selection but leaves the list's current item, so the dialog
        // has to go by what is selected.
        if (c.select)
            dialog.PortList->setCurrentRow(0);
        else
            dialog.PortList->clearSelection();
        QTest::mouseClick(dialog.button1, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kGenerousMs));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Exactly one message: a failure must not be reported twice.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, QStringLiteral("Open port Error"));
        EXPECT_EQ(shown[0].icon, QV::MessageIcon::Error);
        // The wording of an open failure depends on the system, so that case checks just that the
        // port is named.
        if (c.text)
            EXPECT_EQ(shown[0].text, QString::fromLatin1(c.text));
        else
            EXPECT_TRUE(shown[0].text.contains(QStringLiteral("/dev/rodedu-no-such-port")))
                << shown[0].text.toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !link.isOpen(); }, kGenerousMs));
    }
}

TEST(SerialPortSelectorDialog, CancelWhileProbingClosesAtOnceAndLeavesThePortClosed)
{
    Simulator sim;
    ASSERT_FALSE(sim.path().isEmpty());
    QV::Session session(std::make_unique<QV::DeviceLink>());
    QV::AnalyzerLink &link = session.device();
    // Held by pointer so that the test can destroy the dialog while the session and its link live
    // on.
    auto dialog = std::make_unique<QV::SerialPortSelector>(session, nullptr, sim.path(),
                                                           [](const QV::UserMessage &) {});
    dialog->show();
    // No wait after show(), so Cancel arrives while the probes are still under way, and the result
    // is checked straight after the click.
    QTest::mouseClick(dialog->button2, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // The probes still finish on the serial thread; their answer must not reach a gone dialog.
    dialog.reset();
    bool closed = false;
    // Waiting for this callback runs the event loop, which gives a late probe answer the chance to
    // arrive while the dialog is gone.
    link.closePort([&] { closed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, kGenerousMs));
    EXPECT_FALSE(link.isOpen());
}

} // namespace
