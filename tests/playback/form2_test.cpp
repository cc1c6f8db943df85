// The player window: loading, the resize rule, hiding its controls and frame, click, pointer,
// keys and closing. Real widgets offscreen, a fake player.
#include "errortrap.h"
#include "geometry.h"
#include "playbackrig.h"

#include <QApplication>
#include <QSignalSpy>

namespace tessa::testing {
namespace {

using namespace Qt::StringLiterals;

// One twip-to-pixel rounding either way.
constexpr int kPixel = kTwipsPerPixel;

// Each test gets a fresh PlaybackRig, whose constructor sets only-count with "2" in order. This
// fixture turns hiding on with a long interval, so bare-window steps come from direct Timer1_Timer
// calls.
class PlayerWindow : public ::testing::Test
{
protected:
    PlayerWindow()
    {
        rig.options.hide = true;
        rig.options.hideSeconds = QStringLiteral("600"); // ticks are run by hand unless a test waits
    }

    // With a count of one, only the first of the rig's three videos is opened. EXPECT rather than
    // ASSERT lets a settle timeout report and carry on, and window(0) is null if no window opened.
    Form2 *startOne()
    {
        rig.options.count = QStringLiteral("1");
        rig.press();
        EXPECT_TRUE(rig.settle());
        return rig.window(0);
    }

    PlaybackRig rig;
};

// The red icon is set before the start so the form's icon can be matched by cache key. It is
// cleared at the end so later tests do not inherit it.
TEST_F(PlayerWindow, LoadingGivesFaceColourIconFullControlsAndAFrame)
{
    QPixmap icon(16, 16);
    icon.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(icon));
    Form2 *form = startOne();
    // The window's background is painted in the application's button colour.
    EXPECT_EQ(form->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    EXPECT_TRUE(form->autoFillBackground());
    EXPECT_EQ(form->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    EXPECT_EQ(form->player().uiMode(), "full");
    EXPECT_EQ(form->frame().borderStyle(), BorderSizable);
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(form->chromeHidden());
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_FALSE(form->isModal());
    QApplication::setWindowIcon(QIcon());
}

// The outer size of 6705 by 5865 twips, less the 50- and 570-twip allowances, gives a player of
// 6655 by 5295. Its widget sits at the window's origin, sized in pixels.
TEST_F(PlayerWindow, ResizeRuleFitsThePlayerWhileFramedOnly)
{
    Form2 *form = startOne();
    EXPECT_EQ(form->playerWidth(), 6705 - 50);
    EXPECT_EQ(form->playerHeight(), 5865 - 570);
    ASSERT_NE(form->player().widget(), nullptr);
    EXPECT_EQ(form->player().widget()->geometry(), QRect(0, 0, twipsToPixels(6655), twipsToPixels(5295)));

    // A resize by the frame (the window system's own resize event) refits the player.
    form->windowHandle()->resize(500, 400);
    // The resize comes back from the window system asynchronously, so the test waits for the refit
    // instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->playerWidth() == form->frame().width() - 50; }, 5000));
    EXPECT_EQ(form->playerHeight(), form->frame().height() - 570);

    // The hiding step is called directly, making the window bare. After that, a resize from the
    // window system must leave the player alone.
    form->Timer1_Timer();
    const int bareWidth = form->playerWidth();
    form->windowHandle()->resize(300, 300);
    // Pending events run once before the wait, so the new width is seen only after the resize has
    // been handled.
    QTest::qWait(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->width() == 300; }, 5000));
    EXPECT_EQ(form->playerWidth(), bareWidth) << "once bare, no resize changes the player";
}

// Each origin builds its own rig, so controller, screen and options start fresh. The screen is
// three and a half windows wide, so five windows fill a row of three and a row of two, and a
// 0.05-second interval lets the timers fire unaided.
TEST(PlayerWindowRows, ThreeWindowsInARowCloseUpWhenTheirFramesGo)
{
    // On the main window's screen, wherever that lies on the desktop: its top-left corner is
    // the row start, and "left is not 0" means not at its left edge.
    for (const QPoint origin : {QPoint(0, 0), QPoint(1920 * 15, 300 * 15)}) {
        SCOPED_TRACE(::testing::Message() << "screen at " << origin.x() << ", " << origin.y());
        PlaybackRig rig;
        const int w = 6705, h = 5865;
        rig.screen.width = w * 7 / 2;
        rig.screen.origin = origin;
        rig.options.hide = true;
        rig.options.hideSeconds = QStringLiteral("0.05");
        rig.options.count = QStringLiteral("5");
        rig.playList.items = {"/v/1.mp4", "/v/2.mp4", "/v/3.mp4", "/v/4.mp4", "/v/5.mp4"};
        rig.press();
        const QList<Form2 *> forms = rig.controller.windows();
        ASSERT_EQ(forms.size(), 5);
        // Before hiding, each window sits on its grid place from the screen's corner, within one
        // pixel of rounding.
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(forms[i]->frame().left(), origin.x() + (i % 3) * w, kPixel) << "window " << i;
            EXPECT_NEAR(forms[i]->frame().top(), origin.y() + (i / 3) * h, kPixel) << "window " << i;
        }
        // The hiding timers fire by themselves.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return std::all_of(forms.begin(), forms.end(), [](Form2 *form) { return form->chromeHidden(); });
        }, 10000));
        // Window 4 starts row 2 at the screen's left edge; window 5, second of its row, has MeCount 0.
        const int expectedLeft[] = {0, w - 250, 2 * w - 450, 0, w - 50};
        // From each grid place, windows move left by 50 + 50 x MeCount: w - 250 for MeCount 4, 2w
        // - 450 for 8 and w - 50 for 0. The second row moves up by 1140 twips.
        const int expectedTop[] = {0, 0, 0, h - 1140, h - 1140};
        for (int i = 0; i < 5; ++i) {
            Form2 *form = forms[i];
            EXPECT_NEAR(form->frame().left(), origin.x() + expectedLeft[i], kPixel) << "window " << i;
            EXPECT_NEAR(form->frame().top(), origin.y() + expectedTop[i], kPixel) << "window " << i;
            // A bare window's outer size equals its player's, w - 50 by h - 570.
            EXPECT_NEAR(form->frame().width(), w - 50, kPixel) << "window " << i;
            EXPECT_NEAR(form->frame().height(), h - 570, kPixel) << "window " << i;
            EXPECT_EQ(form->frame().borderStyle(), BorderNone);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->player().uiMode(), "none");
            // Hiding stops the timer and sets its interval to 0, so it runs only once.
            EXPECT_FALSE(form->timer1().isEnabled());
            EXPECT_EQ(form->timer1().interval(), 0);
        }
        EXPECT_EQ(forms[4]->MeCount, 0) << "second window of the second row";
    }
}

// Timers given an interval while the report is open must tick several times yet hide each window
// only once. Window 1's left therefore shows a single shift, not three.
TEST_F(PlayerWindow, HidingTicksHeldBehindAnErrorReportRunTheHidingOnce)
{
    const int w = 6705, h = 5865;
    rig.options.hideSeconds = QStringLiteral("0"); // the timers tick only while the report is open
    rig.options.count = QStringLiteral("2");
    rig.press();
    ASSERT_TRUE(rig.settle());
    const QList<Form2 *> forms = rig.controller.windows();
    ASSERT_EQ(forms.size(), 2);
    QSignalSpy first(&forms[0]->timer1(), &FormTimer::tick);
    QSignalSpy second(&forms[1]->timer1(), &FormTimer::tick);
    // onShow runs while the fake report is open. The timers get a 10 ms interval there, and the
    // test waits for three ticks from each timer.
    rig.boxes.onShow = [&](const FakeMessageBoxes::Shown &) {
        for (Form2 *form : forms)
            form->timer1().setInterval(10);
        EXPECT_TRUE(QTest::qWaitFor([&] { return first.count() >= 3 && second.count() >= 3; }, 10000));
        EXPECT_FALSE(forms[1]->chromeHidden()) << "held while the report is open";
    };
    showErrorReport(u"in Tessaplay2021/08/31.Form1.Form_Load "_s, 100, u"Overflow"_s);

    for (Form2 *form : forms) {
        EXPECT_TRUE(form->chromeHidden());
        EXPECT_FALSE(form->timer1().isEnabled());
        EXPECT_NEAR(form->frame().width(), w - 50, kPixel);
        EXPECT_NEAR(form->frame().height(), h - 570, kPixel);
    }
    EXPECT_NEAR(forms[1]->frame().left(), w - 250, kPixel) << "moved left once, by 50 + 50 x MeCount 4";
    EXPECT_EQ(forms[1]->frame().top(), 0);
}

TEST_F(PlayerWindow, WindowsSizedBeforeTheirFrameWasKnownKeepTheOuterSizeAskedFor)
{
    // Until the window manager has told a resizable window's frame, the fixed-size main
    // window's stands in (openbox gives that one no bottom resize strip).
    FrameExtents &extents = FrameExtents::instance();
    // Margins are left, top, right and bottom in pixels; the resizable frame differs only by its
    // 5-pixel bottom strip.
    const QMargins mainWindow(1, 20, 1, 1), resizable(1, 20, 1, 5);
    extents.learn(FrameKind::FixedSize, mainWindow);
    EXPECT_EQ(extents.of(FrameKind::Resizable), mainWindow);
    extents.learn(FrameKind::Resizable, resizable);
    EXPECT_EQ(extents.of(FrameKind::Resizable), resizable);
    EXPECT_EQ(extents.of(FrameKind::FixedSize), mainWindow);
    // Forgetting both kinds makes the windows below start without the resizable frame.
    extents.forget();

    rig.options.hideSeconds = QStringLiteral("0");
    rig.options.count = QStringLiteral("3");
    rig.press();
    ASSERT_TRUE(rig.settle());
    const QList<Form2 *> forms = rig.controller.windows();
    ASSERT_EQ(forms.size(), 3);
    ASSERT_NE(forms[0]->frame().extents(), resizable) << "the windows were sized with a stand-in";
    // Window 3 is made bare before the frame is learned, to show that learning leaves a bare
    // window untouched.
    forms[2]->Timer1_Timer(); // bare: its outer size is its own now
    const QRect bare = forms[2]->geometry();

    QSignalSpy learned(&extents, &FrameExtents::learned);
    extents.learn(FrameKind::Resizable, resizable);
    extents.learn(FrameKind::Resizable, resizable);
    // Learning the same margins twice emits learned only once.
    EXPECT_EQ(learned.count(), 1);
    for (Form2 *form : forms.mid(0, 2)) {
        // 6705 by 5865 twips is 447 by 391 pixels at 15 twips a pixel. The inside, less 1 + 1
        // pixels of side frame and 20 + 5 of top and bottom, is 445 by 366.
        EXPECT_EQ(form->size(), QSize(447 - 2, 391 - 25));
        EXPECT_EQ(form->frame().width(), 6705);
        EXPECT_EQ(form->frame().height(), 5865);
        EXPECT_EQ(form->playerHeight(), 5865 - 570) << "the resize rule ran";
    }
    EXPECT_EQ(forms[1]->frame().left(), 6705) << "placed where it was";
    EXPECT_EQ(forms[2]->geometry(), bare);
}

// Hiding while minimised drops the frame but keeps the width, and once restored the window is not
// refitted.
TEST_F(PlayerWindow, AMinimisedWindowLosesItsFrameKeepsItsSizeAndIsNotRefittedLater)
{
    Form2 *form = startOne();
    const int width = form->frame().width();
    const int playerWidth = form->playerWidth();
    form->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMinimized(); }, 5000));
    form->Timer1_Timer();
    EXPECT_TRUE(form->chromeHidden());
    EXPECT_EQ(form->frame().borderStyle(), BorderNone);
    EXPECT_TRUE(form->isMinimized());
    EXPECT_NEAR(form->frame().width(), width, kPixel);
    form->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isMinimized(); }, 5000));
    EXPECT_EQ(form->playerWidth(), playerWidth);
    EXPECT_FALSE(form->timer1().isEnabled());
}

// A maximised window being hidden returns to normal state, and both frame and player take the
// whole 12000 by 9000 screen, with no allowance.
TEST_F(PlayerWindow, AMaximisedWindowBecomesANormalBareWindowOfScreenSize)
{
    rig.screen.width = 12000;
    rig.screen.height = 9000;
    Form2 *form = startOne();
    form->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMaximized(); }, 5000));
    form->Timer1_Timer();
    EXPECT_EQ(form->frame().state(), WindowNormal);
    EXPECT_EQ(form->frame().borderStyle(), BorderNone);
    EXPECT_EQ(form->playerWidth(), 12000);
    EXPECT_EQ(form->playerHeight(), 9000);
    EXPECT_EQ(form->frame().width(), 12000);
    EXPECT_EQ(form->frame().height(), 9000);
}

TEST_F(PlayerWindow, AClickOnThePictureClosesTheWindowOnlyWhileHideChromeIsOn)
{
    Form2 *form = startOne();
    // The QPointer goes null only when the form is deleted, which shows that the click destroys
    // the window rather than just hiding it.
    QPointer<Form2> watched(form);
    rig.options.hide = false;
    rig.player(0).click();
    // Any queued close would have run before the visibility check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    rig.options.hide = true; // read at the moment of the click, before the frame has gone
    rig.player(0).click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 5000));
}

// Two windows take videos 1 and 2, so closing one leaves NextPlayVideo at 2 and the button on
// "Stop". Finishing the remaining window's player gives it video 3.
TEST_F(PlayerWindow, ClosingOneWindowLeavesTheOthersTakingVideos)
{
    rig.playList.items = {"/v/1.mp4", "/v/2.mp4", "/v/3.mp4", "/v/4.mp4"};
    rig.press();
    ASSERT_TRUE(rig.settle());
    rig.window(0)->close();
    EXPECT_EQ(rig.nextPlayVideo, 2);
    EXPECT_EQ(rig.button.text(), "Stop");
    ASSERT_EQ(rig.controller.windows().size(), 1);
    rig.player(0).finish();
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.urls(), (QStringList{"/v/3.mp4"}));
}

TEST_F(PlayerWindow, PointerOverTheWindowBecomesTheDefaultUnlessBusy)
{
    Form2 *form = startOne();
    form->setCursor(Qt::PointingHandCursor);
    // sendEvent delivers synchronously, so the cursor can be checked straight after.
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form, &move);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    form->setCursor(Qt::WaitCursor);
    QApplication::sendEvent(form, &move);
    EXPECT_EQ(form->cursor().shape(), Qt::WaitCursor);
}

// Hiding is off so the window stays framed, and it must be active before key clicks reach it.
TEST_F(PlayerWindow, KeysPauseSeekMuteMoveOnAndClose)
{
    rig.options.hide = false;
    Form2 *form = startOne();
    FakeVideoPlayer &player = rig.player(0);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));

    QTest::keyClick(form, Qt::Key_Space);
    EXPECT_EQ(player.playState(), PlayStatePaused);
    QTest::keyClick(form, Qt::Key_Space);
    EXPECT_EQ(player.playState(), PlayStatePlaying);

    // Right seeks 5 seconds ahead, from 3 to 8. Two Lefts go 8, 3 and then 0 rather than -2. From
    // 18, Right stops at the fake's end of 20.
    player.playTo(3);
    QTest::keyClick(form, Qt::Key_Right);
    EXPECT_EQ(player.currentPosition(), 8);
    QTest::keyClick(form, Qt::Key_Left);
    QTest::keyClick(form, Qt::Key_Left);
    EXPECT_EQ(player.currentPosition(), 0) << "never before the start";
    player.playTo(18);
    QTest::keyClick(form, Qt::Key_Right);
    EXPECT_EQ(player.currentPosition(), 20) << "never past the end";

    QTest::keyClick(form, Qt::Key_M);
    EXPECT_TRUE(player.mute());
    QTest::keyClick(form, Qt::Key_M);
    EXPECT_FALSE(player.mute());
    // "Mute audio" leaves the volume at 0: sound turned on comes back at the design volume.
    player.setVolume(0);
    player.setMute(true);
    // Unmuting from volume 0 sets the volume to 50.
    QTest::keyClick(form, Qt::Key_M);
    EXPECT_FALSE(player.mute());
    EXPECT_EQ(player.volume(), 50);

    // With a count of one, only A was handed out, so N moves the window to B, renames it and
    // advances NextPlayVideo to 2.
    ASSERT_TRUE(rig.settle());
    QTest::keyClick(form, Qt::Key_N);
    EXPECT_EQ(player.url(), "/v/B.avi");
    EXPECT_EQ(form->windowTitle(), "B.avi");
    EXPECT_EQ(rig.nextPlayVideo, 2);
    rig.options.onlyCount = false;
    rig.options.all = true;
    QTest::keyClick(form, Qt::Key_N);
    EXPECT_EQ(player.url(), "/v/B.avi") << "with PlayAllVideos a window keeps its video";

    // Ctrl+W closes the window without any message box.
    QTest::keyClick(form, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(rig.boxes.shown.isEmpty());
}

} // namespace
} // namespace tessa::testing
