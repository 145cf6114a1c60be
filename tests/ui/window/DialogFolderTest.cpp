/*
 * Checks that DialogFolder() gives the home folder until a Documents folder exists in it, and that
 * folder from then on.
 */
#include "ui/window/DialogFolder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace QV {
namespace {

// A home of its own for each case, so the machine's folders play no part.
class DialogFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = qgetenv("HOME");
        // On Linux the user-dirs.dirs file in the config folder can name another documents folder,
        // so this variable is redirected along with HOME.
        config_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral(".config")).toUtf8());
    }
    void TearDown() override
    {
        qputenv("HOME", home_);
        qputenv("XDG_CONFIG_HOME", config_);
    }
    QTemporaryDir dir_;
    QByteArray home_;
    QByteArray config_;
};

TEST_F(DialogFolderTest, IsTheDocumentsFolderOnlyWhenItExists)
{
    EXPECT_EQ(DialogFolder(), dir_.path()) << "no documents folder: the home folder";
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(DialogFolder(), dir_.filePath(QStringLiteral("Documents")));
}

} // namespace
} // namespace QV
