#include "remote/RemoteAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(RemoteAddress, ParsesPortWithOptionalAddress)
{
    struct Case {
        const char *text;
        const char *address; // nullptr: refused
        int port;
        bool warns;
    };
    const Case cases[] = {
        {"5025", "127.0.0.1", 5025, false},
        {"0", "127.0.0.1", 0, false},
        {"65535", "127.0.0.1", 65535, false},
        {"127.0.0.1:5025", "127.0.0.1", 5025, false},
        {"localhost:5025", "127.0.0.1", 5025, false},
        {"0.0.0.0:5025", "0.0.0.0", 5025, true},
        {"192.168.1.20:6000", "192.168.1.20", 6000, true},
        {"[::1]:5025", "::1", 5025, false},
        {"[::]:5025", "::", 5025, true},
        {"[::ffff:127.0.0.1]:5025", "127.0.0.1", 5025, false},
        {"[::ffff:192.168.1.20]:5025", "192.168.1.20", 5025, true},
        {"65536", nullptr, 0, false},
        {"-1", nullptr, 0, false},
        {"+5025", nullptr, 0, false},
        {"port", nullptr, 0, false},
        {"", nullptr, 0, false},
        {":5025", nullptr, 0, false},
        {"host.example:5025", nullptr, 0, false},
        {"::1:5025", nullptr, 0, false},
        {"[::1]5025", nullptr, 0, false},
        {"1.2.3.4:", nullptr, 0, false},
    };
    for (const Case &c : cases) {
        QString error;
        const auto parsed = QV::ParseRemoteAddress(QString::fromLatin1(c.text), &error);
        if (!c.address) {
            EXPECT_FALSE(parsed) << c.text;
            EXPECT_TRUE(error.startsWith(QStringLiteral("--remote: "))) << c.text;
            continue;
        }
        // Stops the test here on failure, since the lines below dereference parsed.
        ASSERT_TRUE(parsed) << c.text << ": " << error.toStdString();
        EXPECT_EQ(parsed->address, QHostAddress(QString::fromLatin1(c.address))) << c.text;
        EXPECT_EQ(parsed->port, c.port) << c.text;
        EXPECT_EQ(!QV::RemoteExposureWarning(*parsed).isEmpty(), c.warns) << c.text;
    }
}

TEST(RemoteAddress, WarningIsOneLineNamingTheAddress)
{
    // The error pointer may be null.
    const auto where = QV::ParseRemoteAddress(QStringLiteral("0.0.0.0:5025"), nullptr);
    ASSERT_TRUE(where);
    const QString warning = QV::RemoteExposureWarning(*where);
    EXPECT_EQ(warning,
              QStringLiteral("Warning: remote control is served on 0.0.0.0:5025; anyone who can reach "
                             "it can control the analyzer."));
    EXPECT_FALSE(warning.contains(QLatin1Char('\n')));
}

} // namespace
