/*
 * Checks how a port's name is turned into one that stays the same between sessions.
 * StablePortPath() gets a port and a folder of links: if a link there leads to the same device,
 * the link's path is the answer, otherwise the input comes back unchanged. The fixture builds such
 * a folder, with plain files as devices, in a temporary directory, while a few tests use real
 * entries of /dev or a pty. The last test covers the details reported for a port.
 */
#include "device/PortIdentity.h"
#include "../integration/RawPty.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A stand-in for /dev: "dev" holds the device files, "by-id" the links the system would make.
class ByIdFolder : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test works on a half-made
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("dev")));
        ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("by-id")));
    }

    // Only builds the path and creates nothing, so it can also name a device that is not there.
    QString dev(const QString &name) const { return root_.filePath(QStringLiteral("dev/") + name); }
    QString byId() const { return root_.filePath(QStringLiteral("by-id")); }
    QString byId(const QString &name) const { return byId() + QLatin1Char('/') + name; }

    QString makeDevice(const QString &name) const
    {
        // Opening for writing creates an empty file, which is enough for a link to resolve to.
        QFile file(dev(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return dev(name);
    }
    // Relative targets, as udev makes them ("../../ttyACM0").
    QString makeLink(const QString &name, const QString &target) const
    {
        // The target is written relative to the folder of the link, here "../dev/ttyACM0", so it
        // resolves only from there.
        EXPECT_TRUE(QFile::link(QDir(byId()).relativeFilePath(target), byId(name)));
        return byId(name);
    }

    // GoogleTest makes a new fixture object for each test, so each one starts with empty folders,
    // and they are deleted with it.
    QTemporaryDir root_;
};

TEST_F(ByIdFolder, APortWithALinkIsKnownByTheLinkAndOthersKeepTheirPath)
{
    const QString acm0 = makeDevice(QStringLiteral("ttyACM0"));
    const QString acm1 = makeDevice(QStringLiteral("ttyACM1"));
    const QString analyzer = makeLink(QStringLiteral("usb-Rodedu_Analyzer_400-if00"), acm0);
    makeLink(QStringLiteral("usb-Other_Gadget_7-if00"), dev(QStringLiteral("ttyUSB9"))); // dangling
    const QString userLink = root_.filePath(QStringLiteral("ttyRodedu"));
    ASSERT_TRUE(QFile::link(acm0, userLink));
    const QString otherUserLink = root_.filePath(QStringLiteral("ttyOther"));
    ASSERT_TRUE(QFile::link(acm1, otherUserLink));

    struct Case {
        const char *what;
        QString input;
        QString expected;
    };
    // An input is resolved only to find its device. When no link matches, the text returned is the
    // one given, not the resolved path, so the user's own symlink to ttyACM1 survives. A link
    // given as input comes back as itself, so applying the function twice changes nothing.
    const Case cases[] = {
        {"the device file", acm0, analyzer},
        {"a symlink of the user's to it", userLink, analyzer},
        {"a path with detours", root_.filePath(QStringLiteral("dev/../dev/ttyACM0")), analyzer},
        {"a port without a link", acm1, acm1},
        {"a symlink to a port without a link, not resolved", otherUserLink, otherUserLink},
        {"a device that does not exist", dev(QStringLiteral("ttyUSB9")), dev(QStringLiteral("ttyUSB9"))},
        {"the link itself", analyzer, analyzer},
        {"the running-without-analyzer entry", QStringLiteral("Mockup"), QStringLiteral("Mockup")},
        {"nothing", QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QV::StablePortPath(c.input, byId()), c.expected) << c.what;
}

TEST_F(ByIdFolder, ABareNameMeansTheDeviceFileInDev)
{
    // /dev/null stands in for /dev/ttyACM0: the name has to be looked up in the real /dev.
    const QString link =
        makeLink(QStringLiteral("usb-Rodedu_Analyzer_400-if00"), QStringLiteral("/dev/null"));
    EXPECT_EQ(QV::StablePortPath(QStringLiteral("null"), byId()), link);
    EXPECT_EQ(QV::StablePortPath(QStringLiteral("/dev/null"), byId()), link);
    // Without a match the bare name stays bare; it is not expanded to /dev/zero.
    EXPECT_EQ(QV::StablePortPath(QStringLiteral("zero"), byId()), QStringLiteral("zero"));
}

TEST_F(ByIdFolder, APtyIsKeptAsGivenUnlessALinkNamesIt)
{
    QV::test::RawPty pty;
    ASSERT_FALSE(pty.slavePath().isEmpty());
    EXPECT_EQ(QV::StablePortPath(pty.slavePath(), byId()), pty.slavePath());
    const QString link = makeLink(QStringLiteral("pty-analyzer"), pty.slavePath());
    // The same path now gives another answer, so a result remembered from the call before the link
    // existed would fail.
    EXPECT_EQ(QV::StablePortPath(pty.slavePath(), byId()), link);
}

TEST_F(ByIdFolder, SeveralLinksToOneDeviceGiveTheFirstByName)
{
    const QString acm0 = makeDevice(QStringLiteral("ttyACM0"));
    // The later name is linked first, so taking the links in order of creation would give the
    // wrong one.
    makeLink(QStringLiteral("usb-b-if00"), acm0);
    const QString first = makeLink(QStringLiteral("usb-a-if00"), acm0);
    EXPECT_EQ(QV::StablePortPath(acm0, byId()), first);
}

TEST(StablePortPath, WithoutAByIdFolderEveryPortKeepsItsName)
{
    // What a computer without /dev/serial/by-id, or with no USB serial port plugged in, gives.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString missing = root.filePath(QStringLiteral("by-id"));
    // /dev/null does exist, but with no folder to search the name must not even gain its "/dev/"
    // prefix.
    EXPECT_EQ(QV::StablePortPath(QStringLiteral("null"), missing), QStringLiteral("null"));
    EXPECT_EQ(QV::StablePortPath(QStringLiteral("COM3"), missing), QStringLiteral("COM3"));
}

TEST(DescribePort, APortTheSystemDoesNotListHasNoDetails)
{
    QV::test::RawPty pty;
    const QV::PortDetails details = QV::DescribePort(pty.slavePath());
    EXPECT_TRUE(details.description.isEmpty());
    EXPECT_TRUE(details.manufacturer.isEmpty());
    EXPECT_TRUE(details.serialNumber.isEmpty());
}

} // namespace
