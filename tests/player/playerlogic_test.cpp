/*
 * Tests the player's helpers and its control bar: the play time text, the filter that takes mpv
 * options from an environment string, the fixed base options, and the signals the bar sends for
 * clicks and drags. The bar fixture shows a real widget and waits until it is exposed, so
 * synthetic mouse events reach its children, which are found by object name. This file's own main
 * creates the QApplication those widgets need.
 */
#include "controlbar.h"
#include "mpvoptions.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessa;

TEST(FormatPlayTime, ShowsMinutesAndSecondsAndHoursWhenNeeded)
{
    // Seconds are cut off, not rounded (3.99 gives 0:03), and hours appear only from 3600 on:
    // 3725.2 is 1 h 2 min 5.2 s, so 1:02:05. Negative, NaN and infinite times all show 0:00.
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "0:00"},
        {3.99, "0:03"},
        {59.5, "0:59"},
        {60, "1:00"},
        {605, "10:05"},
        {3600, "1:00:00"},
        {3725.2, "1:02:05"},
        {-4, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatPlayTime(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(MpvOptionsFromEnvironment, TakesOnlyHarmlessOptionsWithPlainValues)
{
    QStringList refused;
    // Spaces and a tab both split tokens. Options are refused by name (script, input-ipc-server,
    // config, log-file), for a semicolon in the value, for an empty value or name, or for having
    // no equals sign. Refused tokens come back as typed and in input order, and a bare speed is
    // refused even though speed=100 was taken.
    const QList<MpvOption> taken = parseMpvOptions(
        QStringLiteral("  speed=100 untimed=yes\taid=no vo=null ao=pulse,null "
                       "script=/tmp/x.lua input-ipc-server=/tmp/sock config=yes log-file=/tmp/log "
                       "vo=gpu;rm hwdec= =5 speed justtext"),
        &refused);
    const QList<MpvOption> expected = {
        {"speed", "100"}, {"untimed", "yes"}, {"aid", "no"}, {"vo", "null"}, {"ao", "pulse,null"},
    };
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(refused, (QStringList{"script=/tmp/x.lua", "input-ipc-server=/tmp/sock", "config=yes",
                                    "log-file=/tmp/log", "vo=gpu;rm", "hwdec=", "=5", "speed", "justtext"}));
    // A null string yields no options, and the refused list argument may be left out.
    EXPECT_TRUE(parseMpvOptions(QString()).isEmpty());
}

TEST(MpvBaseOptions, LeavesAlsaOutWithoutADeviceAndKeepsTheEndObservable)
{
    // Returns the value of the last option with that name, or an empty array when none matches.
    auto value = [](const QList<MpvOption> &options, const char *name) {
        QByteArray found;
        for (const MpvOption &o : options)
            if (o.name == name)
                found = o.value;
        return found;
    };
    EXPECT_EQ(value(baseMpvOptions(false), "ao"), "pulse");
    // alsa is added after pulse only when the flag is true.
    EXPECT_EQ(value(baseMpvOptions(true), "ao"), "pulse,alsa");
    const QList<MpvOption> base = baseMpvOptions(false);
    EXPECT_EQ(value(base, "audio-fallback-to-null"), "yes");
    EXPECT_EQ(value(base, "keep-open"), "yes");
    EXPECT_EQ(value(base, "terminal"), "no");
    EXPECT_EQ(value(base, "vo"), "libmpv");
}

class ControlBarMouse : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar.resize(400, 30);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }
    template<typename T>
    T *child(const char *name) { return bar.findChild<T *>(QString::fromLatin1(name)); }

    ControlBar bar;
};

TEST_F(ControlBarMouse, ButtonsAskForTheirActions)
{
    QSignalSpy playPause(&bar, &ControlBar::playPauseClicked);
    QSignalSpy stop(&bar, &ControlBar::stopClicked);
    QSignalSpy mute(&bar, &ControlBar::muteClicked);
    QTest::mouseClick(child<QWidget>("playPause"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>("stop"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>("mute"), Qt::LeftButton);
    EXPECT_EQ(playPause.count(), 1);
    EXPECT_EQ(stop.count(), 1);
    EXPECT_EQ(mute.count(), 1);
}

TEST_F(ControlBarMouse, ClickOnTheSeekBarAsksForThatPoint)
{
    bar.setTimes(1, 10);
    EXPECT_EQ(child<QLabel>("time")->text(), QStringLiteral("0:01 / 0:10"));
    QSignalSpy seek(&bar, &ControlBar::seekRequested);
    QWidget *slider = child<QWidget>("seek");
    // With a length of 10 s, a click at three quarters of the width should ask for about 7.5 s.
    // The tolerance of 1 s allows for the slider's margins.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    ASSERT_EQ(seek.count(), 1);
    EXPECT_NEAR(seek.at(0).at(0).toDouble(), 7.5, 1.0);

    // Without a length there is nothing to seek in.
    bar.setTimes(0, 0);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
    // The count stays at one, so a zero length sends no seek.
    EXPECT_EQ(seek.count(), 1);
}

TEST_F(ControlBarMouse, DragOnTheVolumeSliderAsksForVolumes)
{
    QSignalSpy volume(&bar, &ControlBar::volumeRequested);
    QWidget *slider = child<QWidget>("volume");
    const int y = slider->height() / 2;
    // Pressing at the left edge and dragging to the last pixel should ask first for 0 and last for
    // 100. Press and move each emit, hence at least two signals.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(0, y));
    QTest::mouseMove(slider, QPoint(slider->width() - 1, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
    ASSERT_GE(volume.count(), 2);
    EXPECT_EQ(volume.first().at(0).toInt(), 0);
    EXPECT_EQ(volume.last().at(0).toInt(), 100);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
