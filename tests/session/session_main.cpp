#include <QCoreApplication>

#include <gtest/gtest.h>

// The session needs an event loop and no display: a core application, no widgets.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
