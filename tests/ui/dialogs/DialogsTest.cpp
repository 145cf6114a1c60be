/*
 * Checks the normalize, export size, band setup, logger and about dialogs through their public
 * child widgets, with no main window behind them. Most tests build a dialog, drive it by typing,
 * clicking or setting values, then compare its widgets, its result code and what it hands back.
 * The logger tests follow lines along a longer path: AddLog and AddLogs queue them, text() shows
 * them at once, and the view's model gets them on flush() or when the event loop runs. Tests that
 * need real geometry, scrolling or key input wait for the window to be exposed first.
 */
#include "ui/dialogs/About.h"
#include "ui/dialogs/BandSetupBox.h"
#include "ui/dialogs/ExportSizeBox.h"
#include "ui/dialogs/Logger.h"

#include "core/InstrumentLimits.h"
#include "ui/dialogs/NormalizeBox.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QItemSelectionModel>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(NormalizeBoxDialog, StartsAtZero)
{
    QV::NormalizeBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Normalize"));
    EXPECT_EQ(box.levelBox->text(), QStringLiteral("0"));
    EXPECT_EQ(box.levelBox->geometry(), QRect(131, 53, 96, 20));
    // levelText hands back the text as typed, decimal comma included; it isn't turned into a
    // number here.
    box.levelBox->setText(QStringLiteral("-2,5"));
    EXPECT_EQ(box.levelText(), QStringLiteral("-2,5"));
}

TEST(NormalizeBoxDialog, NeitherEnterNorEscapeClosesIt)
{
    QV::NormalizeBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // QDialog by itself rejects on Escape and presses its default button on Enter. The keys go to
    // the level box, where a user's typing would be, and the dialog must still stay open.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(box.levelBox, key);
        EXPECT_TRUE(box.isVisible()) << key;
    }
    // A button that is default, or becomes so through autoDefault, would bring back closing on
    // Enter.
    EXPECT_FALSE(box.okButton->isDefault());
    EXPECT_FALSE(box.cancelButton->autoDefault());

    // The mouse is still a way out: OK accepts.
    QTest::mouseClick(box.okButton, Qt::LeftButton);
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(ExportSizeDialog, StartsAtTheChartsSizeAndTakesATypedOneOrSaysWhyNot)
{
    QV::ExportSizeBox box(QSize(900, 500));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Export Chart"));
    EXPECT_EQ(box.widthBox->text(), QStringLiteral("900"));
    EXPECT_EQ(box.heightBox->text(), QStringLiteral("500"));
    EXPECT_EQ(box.exportSize(), QSize(900, 500));

    // Refused: the box stays open, names the side and keeps the size it had.
    box.widthBox->clear();
    // The third character is the letter O, not a zero, so the text is no whole number. The box is
    // cleared first because keyClicks adds to the text that is there.
    QTest::keyClicks(box.widthBox, QStringLiteral("12O0"));
    QTest::mouseClick(box.okButton, Qt::LeftButton);
    EXPECT_TRUE(box.isVisible());
    // Rejected is also the result a QDialog starts with, so this shows that the click did not
    // accept.
    EXPECT_EQ(box.result(), QDialog::Rejected);
    EXPECT_TRUE(box.errorLabel->isVisibleTo(&box));
    EXPECT_EQ(box.errorLabel->text(), QStringLiteral("The width must be a whole number from 16 to 10000."));
    // It grows to hold the message instead of squeezing the rows above it.
    EXPECT_GE(box.height(), box.sizeHint().height());
    // The refused width leaves the starting size whole; the height isn't taken alone either.
    EXPECT_EQ(box.exportSize(), QSize(900, 500));

    // The same box can be corrected and accepted after a refusal.
    box.widthBox->clear();
    QTest::keyClicks(box.widthBox, QStringLiteral("1200"));
    box.heightBox->clear();
    QTest::keyClicks(box.heightBox, QStringLiteral("675"));
    QTest::mouseClick(box.okButton, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(box.exportSize(), QSize(1200, 675));
}

TEST(BandSettingsDialog, ShowsTheSetupWithinTheLimitsAndGivesItBack)
{
    // The setup holds widths in Hz while the spin boxes work in kHz: a spacing of 5'000'000 Hz
    // shows as 5000.0. The limits below are multiplied by 1000 for the same reason.
    const QV::BandSetup setup{95.5, 3'000'000, 5'000'000, 2'500'000, QV::BandChoice::WholeSweep};
    QV::BandSetupBox box(setup);
    EXPECT_EQ(box.bandBox->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(box.percentBox->value(), 95.5);
    EXPECT_DOUBLE_EQ(box.spacingBox->value(), 5000.0);
    // Showing a setup and reading it back without an edit must not change it, so the kHz
    // conversion has to be exact in both directions for these values.
    EXPECT_TRUE(box.setup() == setup);
    EXPECT_DOUBLE_EQ(box.percentBox->minimum(), QV::kMinObwPercent);
    EXPECT_DOUBLE_EQ(box.percentBox->maximum(), QV::kMaxObwPercent);
    for (const QDoubleSpinBox *hz : {box.mainWidthBox, box.spacingBox, box.adjacentWidthBox}) {
        EXPECT_DOUBLE_EQ(hz->minimum() * 1000.0, static_cast<double>(QV::kMinAcprHz));
        EXPECT_DOUBLE_EQ(hz->maximum() * 1000.0, static_cast<double>(QV::kMaxAcprHz));
    }
    box.bandBox->setCurrentIndex(0);
    // Zero is a width the box accepts. The two fields not touched here must come back as they went
    // in.
    box.mainWidthBox->setValue(0.0);
    EXPECT_TRUE(box.setup() == (QV::BandSetup{95.5, 0, 5'000'000, 2'500'000, QV::BandChoice::Markers}));
}

TEST(LoggerWindow, AppendsEveryLineWithCrLfInOrder)
{
    QV::Logger logger;
    logger.AddLog(QStringLiteral(">>info"));
    // The empty string is a line of its own and shows as a bare CR LF, whereas the empty list
    // added further down contributes nothing.
    logger.AddLogs({QStringLiteral("<<Rodedu"), QStringLiteral("")});
    // Readings are kept as their values and spelled as the analyzer's own lines.
    QV::LogLines readings;
    readings.appendReading(12);
    readings.appendReading(65535);
    logger.AddLogs(readings);
    logger.AddLogs(QStringList{});
    logger.AddLog(QStringLiteral("<<}"));
    // Every line ends with CR LF, the last one too, and a reading keeps the blank after its
    // number.
    EXPECT_EQ(logger.text(), QStringLiteral(">>info\r\n<<Rodedu\r\n\r\n<<x12 \r\n<<x65535 \r\n<<}\r\n"));
    logger.flush();
    const QAbstractItemModel *model = logger.logView->model();
    // One info line, two from the list, two readings and the closing brace make six rows.
    ASSERT_EQ(model->rowCount(), 6);
    // An answer read in one piece shows a row per line, and copies as it came.
    logger.AddLog(QStringLiteral("<<attenuate auto\r\nch>"));
    logger.flush();
    // The inner CR LF splits one AddLog call into two rows, 6 + 2 = 8, at indexes 6 and 7.
    ASSERT_EQ(model->rowCount(), 8);
    EXPECT_EQ(model->index(6, 0).data().toString(), QStringLiteral("<<attenuate auto"));
    EXPECT_EQ(model->index(7, 0).data().toString(), QStringLiteral("ch>"));
    EXPECT_TRUE(logger.text().endsWith(QStringLiteral("<<}\r\n<<attenuate auto\r\nch>\r\n")));
    EXPECT_EQ(model->index(3, 0).data().toString(), QStringLiteral("<<x12 "));
    EXPECT_EQ(model->index(4, 0).data().toString(), QStringLiteral("<<x65535 "));
}

TEST(LoggerWindow, KeepsOnlyTheNewestLinesAndAppendsThemInOneEdit)
{
    QV::Logger logger;
    // More than twice the kept lines wait before the first append, as in a flood.
    const int total = 2 * QV::Logger::kMaxLines + 7;
    // The lines are numbered from 0, so this is the number of the first one that survives: with N
    // kept lines, 2N + 7 - N = N + 7.
    const int oldest = total - QV::Logger::kMaxLines;
    QStringList batch;
    for (int i = 0; i < total; ++i) {
        batch << QStringLiteral("<<x%1").arg(i);
        // Hands over 1000 lines at a time; the second condition sends the shorter rest at the end.
        if (batch.size() == 1000 || i == total - 1) {
            logger.AddLogs(batch);
            batch.clear();
        }
    }
    // Nothing reached the view yet: the lines go in with one edit. The text is what it will hold.
    EXPECT_EQ(logger.logView->model()->rowCount(), 0);
    // The text ends with CR LF, so splitting leaves an empty last piece; skipping it makes the
    // count match the lines.
    const QStringList waiting = logger.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(waiting.size(), QV::Logger::kMaxLines);
    EXPECT_EQ(waiting.front(), QStringLiteral("<<x%1").arg(oldest));
    // The waiting append runs from the event loop, without a call to flush().
    QCoreApplication::processEvents();
    EXPECT_EQ(logger.logView->model()->rowCount(), QV::Logger::kMaxLines);
    const QStringList lines = logger.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), QV::Logger::kMaxLines);
    EXPECT_EQ(lines.front(), QStringLiteral("<<x%1").arg(oldest));
    EXPECT_EQ(lines.back(), QStringLiteral("<<x%1").arg(total - 1));
    // Later lines still push the oldest out, in order, also once the ring has wrapped.
    for (int round = 0; round < 3; ++round) {
        logger.AddLogs({QStringLiteral("<<}%1").arg(round), QStringLiteral("<<]%1").arg(round)});
        logger.flush();
    }
    const QStringList after = logger.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(after.size(), QV::Logger::kMaxLines);
    // Three rounds of two lines push out six, so the front moves from oldest to oldest + 6. The
    // last numbered line now sits just before those six, at size - 7.
    EXPECT_EQ(after.front(), QStringLiteral("<<x%1").arg(oldest + 6));
    EXPECT_EQ(after[after.size() - 7], QStringLiteral("<<x%1").arg(total - 1));
    EXPECT_EQ(after.back(), QStringLiteral("<<]2"));
    const QAbstractItemModel *model = logger.logView->model();
    // The model's rows must agree with text() at both ends after the oldest lines have gone.
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("<<x%1").arg(oldest + 6));
    EXPECT_EQ(model->index(model->rowCount() - 1, 0).data().toString(), QStringLiteral("<<]2"));
}

TEST(LoggerWindow, FollowsTheEndUnlessScrolledUp)
{
    QV::Logger logger;
    // The scroll bar has a useful range only once the view is laid out, so the window is shown
    // first.
    logger.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&logger));
    QStringList batch;
    for (int i = 0; i < 1000; ++i)
        batch << QStringLiteral("<<x%1").arg(i);
    logger.AddLogs(batch);
    logger.flush();
    QScrollBar *bar = logger.logView->verticalScrollBar();
    // With a maximum of 0 the comparisons with the bar's end would hold without proving that the
    // view follows.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    logger.AddLogs(batch);
    logger.flush();
    EXPECT_EQ(bar->value(), bar->maximum());

    // Scrolled up in a full log, the lines in sight stay in sight while the oldest drop out.
    QStringList fill;
    for (int i = 0; i < QV::Logger::kMaxLines; ++i)
        fill << QStringLiteral("<<y%1").arg(i);
    logger.AddLogs(fill);
    logger.flush();
    EXPECT_EQ(bar->value(), bar->maximum());
    const QAbstractItemModel *model = logger.logView->model();
    // In a full log the 1000 lines added next push out 1000, so the line at row 5000 moves to row
    // 4000. The view has to scroll back by as much, and comparing the top line's text instead of
    // its row number shows that it did.
    logger.logView->scrollTo(model->index(5000, 0), QAbstractItemView::PositionAtTop);
    const QString topLine = logger.logView->indexAt(QPoint(0, 0)).data().toString();
    ASSERT_FALSE(topLine.isEmpty());
    logger.AddLogs(batch);
    logger.flush();
    EXPECT_LT(bar->value(), bar->maximum());
    EXPECT_EQ(logger.logView->indexAt(QPoint(0, 0)).data().toString(), topLine);

    // Lines right after an append wait for the next one, and do reach the view on their own.
    logger.AddLog(QStringLiteral("<<late"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return model->index(model->rowCount() - 1, 0).data().toString() == QStringLiteral("<<late"); },
        5000));
}

TEST(LoggerWindow, KeepsTheUsersSelectionAndCopiesItAndDeletesItselfOnClose)
{
    // The window deletes itself after close, so the test holds it by QPointer, which turns null
    // then. An owning pointer or a stack object would be deleted twice.
    QPointer<QV::Logger> logger = new QV::Logger;
    EXPECT_EQ(logger->objectName(), QStringLiteral("Logger"));
    EXPECT_EQ(logger->windowTitle(), QStringLiteral("Logger"));
    EXPECT_EQ(logger->size(), QSize(907, 566));
    logger->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(logger));
    EXPECT_EQ(logger->logView->geometry(), QRect(15, 9, 880, 545));

    logger->AddLogs({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")});
    logger->flush();
    const QAbstractItemModel *model = logger->logView->model();
    QItemSelectionModel *selection = logger->logView->selectionModel();
    // Row 2 is picked before row 0 so that the copy below can show that table order wins over
    // picking order.
    selection->select(model->index(2, 0), QItemSelectionModel::Select);
    selection->select(model->index(0, 0), QItemSelectionModel::Select);
    // Fifty separate appends join the three first lines, giving 53 rows. None of these pushes a
    // line out, so the selected rows keep their numbers.
    for (int i = 0; i < 50; ++i)
        logger->AddLog(QStringLiteral("<<x%1").arg(i));
    logger->flush();
    const QModelIndexList selected = selection->selectedIndexes();
    ASSERT_EQ(selected.size(), 2);
    for (const QModelIndex &index : selected)
        EXPECT_TRUE(index.row() == 0 || index.row() == 2) << index.row();
    EXPECT_EQ(model->rowCount(), 53);
    EXPECT_TRUE(logger->text().startsWith(QStringLiteral("first\r\nsecond\r\nthird\r\n<<x0\r\n")));
    EXPECT_TRUE(logger->text().endsWith(QStringLiteral("\r\n<<x49\r\n")));

    // Ctrl+C copies the selected lines top to bottom, whichever was picked first.
    logger->logView->setFocus();
    // Emptied first, so that text left by an earlier test can't pass for this copy.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(logger->logView, Qt::Key_C, Qt::ControlModifier);
    // The copy joins lines with a plain newline and has none at the end, unlike text() with its CR
    // LF after each line.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("first\r\nthird"));

    // The view keeps its margins when the window grows: 907 - 27 = 880 and 566 - 21 = 545 at the
    // starting size, and the same 27 and 21 are taken off here.
    logger->resize(1200, 800);
    EXPECT_EQ(logger->logView->geometry(), QRect(15, 9, 1200 - 27, 800 - 21));

    logger->close();
    // Deletion on close is deferred to the event loop, so the pointer isn't null right after
    // close().
    EXPECT_TRUE(QTest::qWaitFor([&] { return logger.isNull(); }, 5000));
}

TEST(AboutBox, ShowsNameVersionAndNoticeAndClosesOnOk)
{
    QV::About about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.label1->text(), QStringLiteral("Version:"));
    // The last two numbers may be anything, so a new build doesn't break the test.
    const QRegularExpression version(QStringLiteral("^Application Rodedu 1\\.0\\.\\d+\\.\\d+$"));
    EXPECT_TRUE(version.match(about.versionBox->toPlainText()).hasMatch())
        << about.versionBox->toPlainText().toStdString();
    EXPECT_TRUE(about.textBox1->toPlainText().startsWith(
        QStringLiteral("Rodedu desktop program by the Rodedu team.")));
    EXPECT_TRUE(about.textBox1->toPlainText().contains(QStringLiteral("own risk")));

    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    about.activateWindow();
    // focusWidget() names the child that has the focus within this window, even if the window
    // itself isn't the active one.
    EXPECT_EQ(about.focusWidget(), about.button1);
    EXPECT_EQ(about.button1->size(), QSize(83, 38));
    const QRect ok = about.button1->geometry();
    // An odd remainder can't be split evenly: a window 300 wide leaves 217 beside the 83 of the
    // button, 108 and 109. Hence the tolerance of one pixel.
    EXPECT_LE(std::abs(ok.left() - (about.width() - ok.left() - ok.width())), 1) << "centred";
    EXPECT_GT(ok.top(), about.textBox1->geometry().bottom()) << "at the bottom";
    QTest::mouseClick(about.button1, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
