#include "mpvplayer.h"
#include "processsetup.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Tests that play real clips: under the X server that scripts/test starts, offscreen without
// one. Settings live in a throwaway folder. The engines are torn down before the process ends.
int main(int argc, char **argv)
{
    tessa::setUpProcess();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    tessa::MpvVideoPlayer::waitForTeardown(10000);
    return result;
}
