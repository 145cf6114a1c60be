/*
 * Drives the Normalize box, the log window and the About box as a user would, with key presses,
 * clicks and resizes, and reads the result from their child widgets. The log tests depend on
 * timing: added lines wait until an event-loop pass or flush() moves them into the editor, so the
 * place of processEvents() and flush() between the checks matters.
 */
#include "ui/About.h"
#include "ui/Logger.h"

#include "ui/NormalizeBox.h"
#include <QCoreApplication>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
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
    box.levelBox->setText(QStringLiteral("-2,5"));
    // The text is handed over as typed, decimal comma included; turning it into a number is not
    // the box's task.
    EXPECT_EQ(box.levelText(), QStringLiteral("-2,5"));
}

TEST(NormalizeBoxDialog, NeitherEnterNorEscapeClosesIt)
{
    QV::NormalizeBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // The keys go to the level box, where a user would type them. QDialog by itself rejects on
    // Escape and clicks its default button on Return or Enter, so the box has to suppress both.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(box.levelBox, key);
        EXPECT_TRUE(box.isVisible()) << key;
    }
    // QDialog can make an autoDefault button its default one, which would let Enter close the box
    // again.
    EXPECT_FALSE(box.okButton->isDefault());
    EXPECT_FALSE(box.cancelButton->autoDefault());

    QTest::mouseClick(box.okButton, Qt::LeftButton);
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(LoggerWindow, AppendsEveryLineWithCrLfInOrder)
{
    QV::Logger logger;
    logger.AddLog(QStringLiteral(">>info"));
    // The empty string in the batch must come out as a line of its own, whereas the empty batch
    // after it must add nothing.
    logger.AddLogs({QStringLiteral("<<Rodedu"), QStringLiteral(""), QStringLiteral("<<x12 ")});
    logger.AddLogs({});
    logger.AddLog(QStringLiteral("<<}"));
    // No event-loop pass has run yet, so text() has to account for lines still waiting for the
    // editor.
    EXPECT_EQ(logger.text(), QStringLiteral(">>info\r\n<<Rodedu\r\n\r\n<<x12 \r\n<<}\r\n"));
}

TEST(LoggerWindow, KeepsOnlyTheNewestLinesAndAppendsThemOncePerPass)
{
    QV::Logger logger;
    // Seven lines too many: x0 to x6 must fall out and x7 becomes the oldest. The single line
    // added later pushes x7 out too, leaving x8 first.
    const int total = QV::Logger::kMaxLines + 7;
    QStringList batch;
    for (int i = 0; i < total; ++i) {
        batch << QStringLiteral("<<x%1").arg(i);
        if (batch.size() == 1000 || i == total - 1) {
            logger.AddLogs(batch);
            batch.clear();
        }
    }
    // Nothing reached the editor yet: one edit per event-loop pass.
    EXPECT_EQ(logger.logBox->document()->blockCount(), 1);
    QCoreApplication::processEvents();
    // The text ends with a line break, so without SkipEmptyParts the split would yield one empty
    // entry too many.
    const QStringList lines = logger.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), QV::Logger::kMaxLines);
    EXPECT_EQ(lines.front(), QStringLiteral("<<x7"));
    EXPECT_EQ(lines.back(), QStringLiteral("<<x%1").arg(total - 1));
    // Later lines still push the oldest out, in order.
    logger.AddLog(QStringLiteral("<<}"));
    logger.flush();
    const QStringList after = logger.text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(after.size(), QV::Logger::kMaxLines);
    EXPECT_EQ(after.front(), QStringLiteral("<<x8"));
    EXPECT_EQ(after.back(), QStringLiteral("<<}"));
}

TEST(LoggerWindow, KeepsTheUsersCaretAndDeletesItselfOnClose)
{
    // The window deletes itself on close, so it must live on the heap. The QPointer turns null
    // when that happens, which the last check waits for.
    QPointer<QV::Logger> logger = new QV::Logger;
    EXPECT_EQ(logger->windowTitle(), QStringLiteral("Logger"));
    EXPECT_EQ(logger->size(), QSize(907, 566));
    logger->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(logger));
    EXPECT_EQ(logger->logBox->geometry(), QRect(15, 9, 880, 545));

    logger->AddLog(QStringLiteral("first"));
    logger->flush();
    QTextCursor caret = logger->logBox->textCursor();
    // The caret is put inside "first", away from the end, so an append that moves it to the new
    // text is noticed.
    caret.setPosition(2);
    logger->logBox->setTextCursor(caret);
    logger->AddLog(QStringLiteral("second"));
    QCoreApplication::processEvents();
    EXPECT_EQ(logger->logBox->textCursor().position(), 2);
    EXPECT_EQ(logger->text(), QStringLiteral("first\r\nsecond\r\n"));

    logger->resize(1200, 800);
    // The margins stay fixed while the box grows: 15 left and 907 - 15 - 880 = 12 right make 27, 9
    // above and 566 - 9 - 545 = 12 below make 21.
    EXPECT_EQ(logger->logBox->geometry(), QRect(15, 9, 1200 - 27, 800 - 21));

    logger->close();
    // Waiting keeps the event loop running, which a deferred deletion needs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return logger.isNull(); }, 5000));
}

TEST(AboutBox, ShowsNameVersionAndNoticeAndClosesOnOk)
{
    QV::About about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.label1->text(), QStringLiteral("Version:"));
    // Only the last two numbers of the version may vary.
    const QRegularExpression version(QStringLiteral("^Application Rodedu 1\\.0\\.\\d+\\.\\d+$"));
    EXPECT_TRUE(version.match(about.versionBox->toPlainText()).hasMatch())
        << about.versionBox->toPlainText().toStdString();
    EXPECT_TRUE(about.textBox1->toPlainText().startsWith(
        QStringLiteral("Rodedu desktop program by the Rodedu team.")));
    EXPECT_TRUE(about.textBox1->toPlainText().contains(QStringLiteral("own risk")));

    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    about.activateWindow();
    // focusWidget() names the child chosen for focus within the window, so the check does not
    // depend on the window system activating it.
    EXPECT_EQ(about.focusWidget(), about.button1);
    EXPECT_EQ(about.button1->size(), QSize(83, 38));
    const QRect ok = about.button1->geometry();
    // Compares the gaps left and right of the button. One pixel of difference is allowed, since an
    // odd remainder cannot be split evenly: 83 pixels in a width of 300 leave 108 and 109.
    EXPECT_LE(std::abs(ok.left() - (about.width() - ok.left() - ok.width())), 1) << "centred";
    EXPECT_GT(ok.top(), about.textBox1->geometry().bottom()) << "at the bottom";
    QTest::mouseClick(about.button1, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

} // namespace
