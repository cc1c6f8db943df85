#include "processsetup.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Tests without widgets; background work hands its results back through the event loop.
int main(int argc, char **argv)
{
    tessa::setUpProcess();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
