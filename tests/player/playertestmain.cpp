/*
 * Runs the player tests under a QApplication, offscreen without any display, with LC_NUMERIC reset
 * to C after Qt starts, then waits for player teardown before exiting.
 */
#include "mpvplayer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    tessa::MpvVideoPlayer::waitForTeardown(10000);
    return result;
}
