#include "processsetup.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Tests of real widgets: offscreen unless the run asks for a display; settings live in a
// throwaway folder unless a test points them elsewhere.
int main(int argc, char **argv)
{
    tessa::setUpProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
