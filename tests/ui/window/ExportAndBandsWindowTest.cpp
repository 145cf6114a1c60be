/*
 * Exercises chart export and band settings through the menu entries and the modal dialogs they
 * open. Each dialog is answered by a callback that OnModal queues before the menu entry is
 * triggered, because the trigger returns only after the dialog has closed. Exported files are then
 * read back, the picture with QImage and the PDF with the pdfinfo and pdftotext tools. The band
 * case restarts the program twice and compares the settings files byte for byte.
 */
#include "app/Program.h"
#include "session/Session.h"
#include "ui/chart/SpectrumChart.h"
#include "ui/dialogs/BandSetupBox.h"
#include "ui/dialogs/ExportSizeBox.h"
#include "ui/window/Form1.h"
#include "ui/window/MessagePresenter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "MockupProgram.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace QV;

// Runs `work` on the modal dialog of type Box once its exec() has shown it.
template <typename Box> void OnModal(std::function<void(Box &)> work)
{
    // The zero timer fires inside the dialog's own event loop, so this must be armed before the
    // dialog is opened. The work has to accept or reject the dialog, otherwise exec() and the test
    // would not return.
    QTimer::singleShot(0, [work] {
        auto *box = qobject_cast<Box *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "no modal dialog of the expected kind";
        work(*box);
    });
}

// Sends real key presses after clearing, so the text passes through the same input handling as a
// user's typing, which setText() would bypass.
void Type(QLineEdit *box, const QString &text)
{
    box->clear();
    QTest::keyClicks(box, text);
}

struct PicturesAndBands : ::testing::Test {
    static QString configFolder() { return test::ProgramConfigFolder(); }
    // Gives empty bytes when the file is missing, so a caller that compares contents first has to
    // assert that there are any.
    static QByteArray lastSettings()
    {
        QFile f(QDir(configFolder()).filePath(QStringLiteral("__QVlast.cfg")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void SetUp() override
    {
        QDir(configFolder()).removeRecursively();
        make();
    }
    void make()
    {
        form = test::StartOnMockup(program, [this](const UserMessage &m) { shown.push_back(m); });
    }
    void TearDown() override { program.reset(); }
    // The program's standard output, or nothing when it did not end well.
    static std::optional<QByteArray> run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        // A tool that is not installed fails to start, which makes waitForFinished() return false;
        // that, a timeout after 30 seconds, a crash and a non-zero exit code all end as nullopt.
        if (!p.waitForFinished(30'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return p.readAllStandardOutput();
    }

    std::unique_ptr<Program> program;
    Form1 *form = nullptr;
    // Collects the messages of each program the fixture starts; a case that needs a clean list
    // clears it itself.
    std::vector<UserMessage> shown;
    QTemporaryDir dir;
};

TEST_F(PicturesAndBands, ExportChartWritesTheTypedSizeAfterRefusingABadOne)
{
    form->resize(1000, 700);
    const QSize chartSize = form->chart()->size();
    bool refusalSeen = false;
    OnModal<ExportSizeBox>([&](ExportSizeBox &box) {
        EXPECT_EQ(box.widthBox->text(), QString::number(chartSize.width()));
        EXPECT_EQ(box.heightBox->text(), QString::number(chartSize.height()));
        // The width keeps its prefilled chart size, so the height of 12 is the only bad value and
        // the error must name it.
        Type(box.heightBox, QStringLiteral("12"));
        QTest::mouseClick(box.okButton, Qt::LeftButton);
        // Read before the second click on OK, while the dialog must still be open. The flag also
        // shows after the trigger that this callback ran at all.
        refusalSeen = box.isVisible() && box.errorLabel->text().startsWith(QStringLiteral("The height"));
        Type(box.widthBox, QStringLiteral("640"));
        Type(box.heightBox, QStringLiteral("360"));
        QTest::mouseClick(box.okButton, Qt::LeftButton);
    });
    shown.clear();
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    form->setExportFileDialog([&](Form1 &) { return png; });
    form->menuAction(QStringLiteral("exportChartToolStripMenuItem"))->trigger();
    EXPECT_TRUE(refusalSeen);
    // A missing or unreadable file loads as a null image of size 0 x 0, so this also fails when
    // nothing was written.
    EXPECT_EQ(QImage(png).size(), QSize(640, 360));
    EXPECT_TRUE(shown.empty());

    // A PDF page of the typed size, holding the title line.
    OnModal<ExportSizeBox>([&](ExportSizeBox &box) {
        Type(box.widthBox, QStringLiteral("800"));
        Type(box.heightBox, QStringLiteral("450"));
        QTest::mouseClick(box.okButton, Qt::LeftButton);
    });
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    form->setExportFileDialog([&](Form1 &) { return pdf; });
    form->menuAction(QStringLiteral("exportChartToolStripMenuItem"))->trigger();
    // One typed unit becomes one PDF point, so 800 x 450 is the page size in points. The output is
    // simplified before the comparison because pdfinfo pads its columns with spaces.
    const std::optional<QByteArray> info = run(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info);
    EXPECT_TRUE(QString::fromUtf8(*info).simplified().contains(QStringLiteral("Page size: 800 x 450 pts")))
        << info->toStdString();
    // The "-" argument sends the text to standard output. Finding the title there shows it is
    // stored as text and not only as drawn shapes.
    const std::optional<QByteArray> text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text);
    EXPECT_TRUE(QString::fromUtf8(*text).simplified().contains(form->chart()->title().simplified()))
        << text->toStdString() << " / " << form->chart()->title().toStdString();

    // Cancelled: no file dialog, no file.
    bool asked = false;
    form->setExportFileDialog([&](Form1 &) {
        asked = true;
        return dir.filePath(QStringLiteral("never.png"));
    });
    OnModal<ExportSizeBox>([](ExportSizeBox &box) { box.reject(); });
    form->menuAction(QStringLiteral("exportChartToolStripMenuItem"))->trigger();
    EXPECT_FALSE(asked);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.png"))));
}

TEST_F(PicturesAndBands, BandSettingsSurviveARestartInTheViewPreferencesNotTheSettingsFile)
{
    // Exits once with nothing changed, to get the bytes a default run writes as the reference for
    // the later comparison.
    form->exitToolStripMenuItem_Click();
    const QByteArray withDefaults = lastSettings();
    ASSERT_FALSE(withDefaults.isEmpty());

    make();
    OnModal<BandSetupBox>([](BandSetupBox &box) {
        box.bandBox->setCurrentIndex(1);
        box.percentBox->setValue(95.0);
        box.mainWidthBox->setValue(2000.0);
        box.spacingBox->setValue(5000.0);
        box.adjacentWidthBox->setValue(1500.0);
        box.accept();
    });
    form->menuAction(QStringLiteral("bandSettingsToolStripMenuItem"))->trigger();
    // The width and spacing boxes hold thousandths of the stored unit: 2000.0 in the box becomes
    // 2'000'000 here. Entry 1 of the band list is WholeSweep.
    const BandSetup chosen{95.0, 2'000'000, 5'000'000, 1'500'000, BandChoice::WholeSweep};
    EXPECT_TRUE(form->session().bandSetup() == chosen);
    form->exitToolStripMenuItem_Click();
    EXPECT_EQ(lastSettings(), withDefaults);

    make();
    EXPECT_TRUE(form->session().bandSetup() == chosen);
}

} // namespace
