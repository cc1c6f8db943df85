/*
 * Tests the player's pure helpers and the control bar. The helpers covered are time text, mpv
 * option parsing and base options, picture target sizes, quarter turns and pixel turning, sound
 * toggling, and decode choices. Most tests are tables of inputs and expected outputs, with edge
 * cases such as negative, NaN, infinite and zero inputs. The ControlBar tests show a real widget,
 * drive it with synthetic mouse events and count its signals with QSignalSpy, so they need the
 * QApplication that main builds before running the tests.
 */
#include "controlbar.h"
#include "decodechoice.h"
#include "fakevideoplayer.h"
#include "mpvoptions.h"
#include "picturetransform.h"
#include "processsetup.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessa;

// Fractions are truncated, not rounded: 3.99 gives "0:03" and 59.5 gives "0:59". Hours appear only
// from 3600 on, so 3725.2 is 1 h, 2 min and 5 s, shown as "1:02:05". Negative, NaN and infinite
// times all read "0:00".
TEST(FormatPlayTime, ShowsMinutesAndSecondsAndHoursWhenNeeded)
{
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

// Tokens are split on any whitespace, tabs included, and leading blanks are ignored. A token is
// taken only as name=value with both parts non-empty. Names such as script, config or log-file are
// refused even with plain values, as is a value containing ';'. Refused tokens come back verbatim
// and in input order. A null string gives an empty list.
TEST(MpvOptionsFromEnvironment, TakesOnlyHarmlessOptionsWithPlainValues)
{
    QStringList refused;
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
    EXPECT_TRUE(parseMpvOptions(QString()).isEmpty());
}

TEST(MpvBaseOptions, LeavesAlsaOutWithoutADeviceAndKeepsTheEndObservable)
{
    // The helper keeps the last matching value and gives an empty QByteArray when the name is
    // absent.
    auto value = [](const QList<MpvOption> &options, const char *name) {
        QByteArray found;
        for (const MpvOption &o : options)
            if (o.name == name)
                found = o.value;
        return found;
    };
    // The flag decides whether alsa is added after pulse in the audio output list.
    EXPECT_EQ(value(baseMpvOptions(false), "ao"), "pulse");
    EXPECT_EQ(value(baseMpvOptions(true), "ao"), "pulse,alsa");
    const QList<MpvOption> base = baseMpvOptions(false);
    EXPECT_EQ(value(base, "audio-fallback-to-null"), "yes");
    EXPECT_EQ(value(base, "keep-open"), "yes");
    EXPECT_EQ(value(base, "terminal"), "no");
    EXPECT_EQ(value(base, "vo"), "libmpv");
    // The software renderer cannot turn pictures; the engine must not hand it turned ones.
    EXPECT_EQ(value(base, "video-rotate"), "no");
}

// A view that fits the screen is drawn whole, even when only part of it is visible, and a view
// with nothing visible gets 0x0. A view larger than the screen keeps its shape, limited by the
// visible height, and widths are rounded. For 445x32746 with 1080 rows visible, 445*1080/32746 ≈
// 14.7 gives 15; with 300 rows visible, ≈ 4.08 gives 4. For 33333x361, 361*1920/33333 ≈ 20.8 gives
// 21.
TEST(PictureTargetSize, NoLargerThanTheScreenShowsAndNothingUnseen)
{
    const QSize screen(1920, 1080);
    const struct
    {
        QSize view, visible, drawn;
    } cases[] = {
        {{447, 361}, {447, 361}, {447, 361}},      // on the screen
        {{447, 361}, {447, 100}, {447, 361}},      // partly below the edge: as sharp as the rest
        {{1920, 1080}, {1920, 1080}, {1920, 1080}}, // the whole screen
        {{447, 361}, {0, 0}, {0, 0}},              // off the screen
        {{0, 0}, {0, 0}, {0, 0}},
        {{445, 32746}, {445, 1080}, {15, 1080}},   // Height 500000: its own shape, screen high
        {{445, 32746}, {445, 300}, {4, 300}},      // ... and only 300 rows of it on the screen
        {{33333, 361}, {1920, 361}, {1920, 21}},   // Width 500000
        {{40000, 40000}, {1920, 1080}, {1080, 1080}},
        {{1, 100000}, {1, 1080}, {1, 1080}},       // never below one pixel
    };
    for (const auto &c : cases)
        EXPECT_EQ(pictureTargetSize(c.view, c.visible, screen), c.drawn) << c.view.width() << "x" << c.view.height();
}

// Angles wrap into 0, 90, 180 or 270: 450 gives 90, -90 gives 270, 44 rounds down to 0 and 46 up
// to 90. NaN gives 0.
TEST(QuarterTurnDegrees, RoundsAnyAngleToTheNearestQuarterTurn)
{
    const struct
    {
        double degrees;
        int quarter;
    } cases[] = {{0, 0}, {90, 90}, {180, 180}, {270, 270}, {360, 0}, {-90, 270}, {450, 90},
                 {44, 0}, {46, 90}, {-1, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto &c : cases)
        EXPECT_EQ(quarterTurnDegrees(c.degrees), c.quarter) << c.degrees;
}

TEST(TurnPicture, TurnsClockwiseEveryPixelIntoPlace)
{
    // 3 x 2 pixels numbered 1..6 row by row; each turn read back row by row.
    QImage source(3, 2, QImage::Format_RGB32);
    for (int i = 0; i < 6; ++i)
        source.setPixel(i % 3, i / 3, uint(i + 1));
    const struct
    {
        int degrees;
        QSize size;
        QList<uint> pixels;
    } cases[] = {
        {0, {3, 2}, {1, 2, 3, 4, 5, 6}},
        {90, {2, 3}, {4, 1, 5, 2, 6, 3}},
        {180, {3, 2}, {6, 5, 4, 3, 2, 1}},
        {270, {2, 3}, {3, 6, 2, 5, 1, 4}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(turnedSize(source.size(), c.degrees), c.size) << c.degrees;
        QImage target(c.size, QImage::Format_RGB32);
        turnPicture(source, target, c.degrees);
        QList<uint> pixels;
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                pixels.append(target.pixel(x, y) & 0xffffff);
        EXPECT_EQ(pixels, c.pixels) << c.degrees;
    }
    // Tiles of a larger picture meet without a seam: four quarter turns give it back.
    QImage large(150, 77, QImage::Format_RGB32);
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            large.setPixel(x, y, uint(y * 1000 + x));
    QImage turned = large;
    for (int i = 0; i < 4; ++i) {
        // turnPicture writes into a target the caller allocates at turnedSize. For 150x77 that
        // size alternates with 77x150 on each turn.
        QImage next(turnedSize(turned.size(), 90), QImage::Format_RGB32);
        turnPicture(turned, next, 90);
        turned = next;
    }
    EXPECT_EQ(turned, large);
}

// Turning sound on at volume 0 raises the volume to 50, while turning it off leaves the volume
// unchanged. Each case uses a fresh FakeVideoPlayer, with the volume set before the mute state.
TEST(ToggleSound, TurningSoundOnAtVolumeZeroGivesTheDesignVolume)
{
    const struct
    {
        bool mute;
        int volume;
        bool muteAfter;
        int volumeAfter;
    } cases[] = {
        {true, 0, false, 50},  // as "Mute audio" leaves a player
        {true, 30, false, 30},
        {false, 0, true, 0},   // turning it off changes no volume
        {false, 30, true, 30},
    };
    for (const auto &c : cases) {
        tessa::testing::FakeVideoPlayer player;
        player.setVolume(c.volume);
        player.setMute(c.mute);
        toggleSound(player);
        EXPECT_EQ(player.mute(), c.muteAfter) << c.mute << " " << c.volume;
        EXPECT_EQ(player.volume(), c.volumeAfter) << c.mute << " " << c.volume;
    }
}

class ControlBarMouse : public ::testing::Test
{
protected:
    // The bar is resized and shown, and the test waits for it to be exposed, so the children are
    // laid out and clicks land on real geometry.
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
    // The bar is given a position of 1 s and a length of 10 s, which the time label shows as "0:01
    // / 0:10".
    bar.setTimes(1, 10);
    EXPECT_EQ(child<QLabel>("time")->text(), QStringLiteral("0:01 / 0:10"));
    QSignalSpy seek(&bar, &ControlBar::seekRequested);
    QWidget *slider = child<QWidget>("seek");
    // A click three quarters along the seek slider with a 10 s length asks for about 7.5 s. The
    // tolerance of 1.0 allows for how the slider maps pixels to values.
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    ASSERT_EQ(seek.count(), 1);
    EXPECT_NEAR(seek.at(0).at(0).toDouble(), 7.5, 1.0);

    // Without a length there is nothing to seek in.
    bar.setTimes(0, 0);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
    // The count stays at one: with a zero length, a click on the seek slider emits nothing.
    EXPECT_EQ(seek.count(), 1);
}

TEST_F(ControlBarMouse, DragOnTheVolumeSliderAsksForVolumes)
{
    QSignalSpy volume(&bar, &ControlBar::volumeRequested);
    QWidget *slider = child<QWidget>("volume");
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(0, y));
    QTest::mouseMove(slider, QPoint(slider->width() - 1, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, y));
    // Dragging from the left edge to width-1 must report during the drag, not only once, running
    // from 0 to 100.
    ASSERT_GE(volume.count(), 2);
    EXPECT_EQ(volume.first().at(0).toInt(), 0);
    EXPECT_EQ(volume.last().at(0).toInt(), 100);
}

int main(int argc, char **argv)
{
    // setUpProcess runs before the QApplication exists. The QApplication must exist before any
    // fixture builds a widget.
    setUpProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The tests run although they are defined after main, because gtest registers each TEST at static
// initialisation. The picture is fitted into the view at scale min(view.w/video.w,
// view.h/video.h). drawnAtHalfOrLess means that scale is at most 0.5, and drawnSmaller means it is
// below 1. For 1280x720 in 1920x360 the scale is min(1.5, 0.5) = 0.5, so it skips deblocking. For
// 641x361 the scale is just above 0.5, so it does not. For 1279x2000 the scale is about 0.999, so
// it counts as smaller. A zero size on either side makes both false.
TEST(DecodeChoice, DeblockingIsSkippedAtHalfSizeOrLessAndTheCheapScalerServesPicturesDrawnSmaller)
{
    const struct
    {
        QSize video, view;
        bool skips, smaller;
    } cases[] = {
        {{1280, 720}, {447, 360}, true, true},    // a small window: a third of the width
        {{1920, 1080}, {447, 360}, true, true},
        {{640, 360}, {447, 360}, false, true},    // 0.7 of the size
        {{1280, 720}, {640, 360}, true, true},    // exactly half
        {{1280, 720}, {641, 361}, false, true},   // a pixel more
        {{1280, 720}, {1920, 360}, true, true},   // wide view: the height limits the picture to half
        {{1280, 720}, {640, 2000}, true, true},   // tall view: the width does
        {{1280, 720}, {1920, 1080}, false, false}, // full screen
        {{1280, 720}, {1280, 720}, false, false},  // drawn at its own size
        {{1280, 720}, {1279, 2000}, false, true},  // a pixel narrower
        {{720, 1280}, {447, 360}, true, true},    // upright phone video
        {{1280, 720}, {0, 0}, false, false},      // unknown sizes: decode fully, draw sharply
        {{0, 0}, {447, 360}, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(decodechoice::drawnAtHalfOrLess(c.video, c.view), c.skips)
            << c.video.width() << "x" << c.video.height() << " in " << c.view.width() << "x" << c.view.height();
        EXPECT_EQ(decodechoice::drawnSmaller(c.video, c.view), c.smaller)
            << c.video.width() << "x" << c.video.height() << " in " << c.view.width() << "x" << c.view.height();
    }
}

TEST(DecodeChoice, TheGpuDecoderFollowsTheDevicesAndNothingIsProbedWithoutOne)
{
    const struct
    {
        bool nvidia, renderNode;
        const char *decoder;
    } cases[] = {{false, false, "no"}, {false, true, "vaapi-copy"}, {true, true, "nvdec-copy"}, {true, false, "nvdec-copy"}};
    for (const auto &c : cases)
        EXPECT_EQ(decodechoice::hardwareDecoder(c.nvidia, c.renderNode), c.decoder) << c.nvidia << c.renderNode;
    auto value = [](const QList<MpvOption> &options, const char *name) { return mpvOptionValue(options, name, "unset"); };
    EXPECT_EQ(value(baseMpvOptions(false, "vaapi-copy"), "hwdec"), "vaapi-copy");
    // The developer variable comes last, so hwdec=no turns GPU decoding off.
    EXPECT_EQ(value(baseMpvOptions(false, "vaapi-copy") + parseMpvOptions(QStringLiteral("hwdec=no")), "hwdec"), "no");
    // The base options carry no aid, so the lookup falls back to "unset".
    EXPECT_EQ(value(baseMpvOptions(false), "aid"), "unset");
}
