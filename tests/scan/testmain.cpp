#include <gtest/gtest.h>

#include <QCoreApplication>

// Background scans hand their results back through the event loop.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
