// "Start Playing" and "Stop": windows opened, set up and laid out; everything closed again.
#include "fakerandomsource.h"
#include "geometry.h"
#include "playbackrig.h"
#include "programinfo.h"

#include <QApplication>

namespace tessa::testing {
namespace {

// Builds count paths numbered from 1, so videos(3) ends with video3.mp4.
QStringList videos(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(QStringLiteral("/clips/video%1.mp4").arg(i));
    return list;
}

TEST(StartButton, EmptyPlayListSaysNoFilesAddedAndChangesNothingEvenWhilePlaying)
{
    PlaybackRig rig;
    // press() clicks the rig's start button. With an empty list it shows the box and leaves the
    // caption and windows as they were.
    rig.playList.items.clear();
    rig.press();
    ASSERT_EQ(rig.boxes.shown.size(), 1);
    EXPECT_EQ(rig.boxes.shown[0].title, AppTitle());
    EXPECT_EQ(rig.boxes.shown[0].text, "No files added.");
    EXPECT_EQ(rig.boxes.shown[0].icon, MessageBoxes::Icon::None);
    EXPECT_EQ(rig.button.text(), "Start Playing");
    EXPECT_TRUE(rig.controller.windows().isEmpty());

    rig.playList.items = videos(3);
    rig.press();
    ASSERT_EQ(rig.controller.windows().size(), 2);
    rig.playList.items.clear(); // all videos removed while playing
    // While playing, an empty list shows the box again but stops nothing, so the caption stays
    // "Stop".
    rig.press();
    EXPECT_EQ(rig.boxes.texts(), (QStringList{"No files added.", "No files added."}));
    EXPECT_EQ(rig.button.text(), "Stop");
    EXPECT_EQ(rig.controller.windows().size(), 2) << "the windows stay open";
}

TEST(StartButton, StopClosesEveryPlayerWindowAndNothingElse)
{
    PlaybackRig rig;
    // Whatever caption the button has before the start is saved, and Stop gives it back.
    rig.button.setText("Go!");
    QWidget unrelated;
    unrelated.show();
    rig.press();
    EXPECT_EQ(rig.button.text(), "Stop");
    EXPECT_EQ(rig.controller.savedStartCaption(), "Go!");
    // QPointer lets the test see each window become null once it is deleted after closing.
    QList<QPointer<Form2>> first;
    for (Form2 *form : rig.controller.windows())
        first.append(form);
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(first[0]->isVisible());

    rig.press();
    EXPECT_EQ(rig.button.text(), "Go!");
    EXPECT_TRUE(rig.controller.windows().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first[0] && !first[1]; }, 5000)) << "closed windows are deleted";
    EXPECT_TRUE(unrelated.isVisible());
    EXPECT_EQ(rig.nextPlayVideo, 2) << "the stop resets nothing";

    // A press after a stop starts again from the current list.
    rig.press(); // starts afresh with new windows
    EXPECT_EQ(rig.controller.windows().size(), 2);
    EXPECT_EQ(rig.urls(), (QStringList{"/v/A.mp4", "/v/B.avi"}));
    rig.controller.closeAll(); // the main window's closing
    EXPECT_TRUE(rig.controller.windows().isEmpty());
}

TEST(StartButton, NumberOfWindowsAndNextPlayVideo)
{
    struct Case
    {
        const char *what;
        bool all, onlyCount;
        const char *count;
        int videos, windows, nextPlayVideo;
    };
    // With "play only", the count text is rounded half to even (2.5 gives 2, 3.5 gives 4). The
    // window count is that number capped at the number of videos and never below zero.
    // nextPlayVideo takes the capped number, so 10 of 8 gives 8, while a negative count stays as
    // it is (-3). "Play all" opens one window per video. Neither option opens none, and in both of
    // these cases nextPlayVideo keeps its 77.
    const Case cases[] = {
        {"4 of 8", false, true, "4", 8, 4, 4},
        {"10 of 8", false, true, "10", 8, 8, 8},
        {"8 of 8", false, true, "8", 8, 8, 8},
        {"2.5 rounds half to even", false, true, "2.5", 8, 2, 2},
        {"3.5 rounds half to even", false, true, "3.5", 8, 4, 4},
        {"0", false, true, "0", 8, 0, 0},
        {"negative", false, true, "-3", 8, 0, -3},
        {"all videos", true, false, "4", 3, 3, 77},
        {"neither option", false, false, "4", 3, 0, 77},
    };
    for (const Case &c : cases) {
        PlaybackRig rig;
        rig.nextPlayVideo = 77;
        rig.options.all = c.all;
        rig.options.onlyCount = c.onlyCount;
        rig.options.count = QString::fromLatin1(c.count);
        rig.playList.items = videos(c.videos);
        rig.press();
        EXPECT_EQ(rig.controller.windows().size(), c.windows) << c.what;
        EXPECT_EQ(rig.nextPlayVideo, c.nextPlayVideo) << c.what;
        EXPECT_EQ(rig.button.text(), "Stop") << c.what;
        EXPECT_TRUE(rig.boxes.shown.isEmpty()) << c.what;
        // The busy pointer is begun only when some window is created, and each begin is matched by
        // an end.
        EXPECT_EQ(rig.busyBegun, c.windows > 0 ? 1 : 0) << c.what;
        EXPECT_EQ(rig.busyEnded, rig.busyBegun) << c.what;
    }
}

TEST(StartButton, NonNumericSimultaneousCountIsReportedAndOpensOneWindowPerVideo)
{
    PlaybackRig rig;
    // A non-numeric count is reported as a type mismatch in a warning box titled "Application
    // Error". The start goes on with one window per video, here three.
    rig.options.count = QStringLiteral("many");
    rig.press();
    ASSERT_EQ(rig.boxes.shown.size(), 1);
    EXPECT_EQ(rig.boxes.shown[0].title, "Application Error");
    EXPECT_EQ(rig.boxes.shown[0].icon, MessageBoxes::Icon::Warning);
    EXPECT_TRUE(rig.boxes.shown[0].text.startsWith("Type mismatch\r\n"));
    EXPECT_EQ(reportLocationLine(rig.boxes.shown[0].text), "in Tessaplay2021/08/31.Form1.PushButton2_Click at line 120");
    EXPECT_EQ(rig.controller.windows().size(), 3);
    EXPECT_EQ(rig.nextPlayVideo, 3);
}

TEST(StartButton, EachWindowIsSetUpInOrder)
{
    PlaybackRig rig;
    rig.options.hide = true;
    // 2.5 seconds gives a 2500 ms timer interval. The frame takes the typed sizes, and the player
    // gets the frame less 50 across and 570 down: 6000 - 50 = 5950 and 4500 - 570 = 3930.
    rig.options.hideSeconds = QStringLiteral("2.5");
    rig.options.height = QStringLiteral("4500");
    rig.options.width = QStringLiteral("6000");
    rig.press();
    Form2 *form = rig.window(0);
    EXPECT_EQ(form->windowTitle(), "A.mp4");
    EXPECT_EQ(form->frame().height(), 4500);
    EXPECT_EQ(form->frame().width(), 6000);
    EXPECT_EQ(form->playerWidth(), 5950);
    EXPECT_EQ(form->playerHeight(), 3930);
    EXPECT_TRUE(form->timer1().isEnabled());
    EXPECT_EQ(form->timer1().interval(), 2500);
    // Hiding is only scheduled: the controls stay full and the border sizable until the timer
    // fires.
    EXPECT_EQ(form->player().uiMode(), "full");
    EXPECT_FALSE(form->chromeHidden());
    EXPECT_EQ(form->frame().borderStyle(), BorderSizable);
    // The video first, then loop mode, then volume and mute (the volume read back unchanged).
    EXPECT_EQ(rig.player(0).calls, (QStringList{"setUiMode full", "setUrl /v/A.mp4", "setLoop 0", "setMute 0",
                                                "setVolume 50"}));

    PlaybackRig muted;
    muted.options.all = true;
    muted.options.onlyCount = false;
    muted.options.loop = true;
    muted.options.mute = true;
    // A non-numeric height and an empty width are not reported. The frame falls back to its least
    // size, 570 high and at least 60 wide.
    muted.options.height = QStringLiteral("tall");
    muted.options.width = QString();
    muted.press();
    // mid(2) skips the UI mode and URL calls. When muted, the volume is set to 0 before mute, the
    // reverse of the unmuted order.
    EXPECT_EQ(muted.player(0).calls.mid(2), (QStringList{"setLoop 1", "setVolume 0", "setMute 1"}));
    EXPECT_EQ(muted.window(0)->frame().height(), 570);
    EXPECT_GE(muted.window(0)->frame().width(), 60) << "the least width that holds the player's allowance";
    EXPECT_EQ(muted.window(0)->playerWidth(), muted.window(0)->frame().width() - 50);
    EXPECT_TRUE(muted.boxes.shown.isEmpty());
    // Without hiding, the timer stays disabled with interval 0 and the count stays 0.
    EXPECT_FALSE(muted.window(0)->timer1().isEnabled());
    EXPECT_EQ(muted.window(0)->timer1().interval(), 0);
    EXPECT_EQ(muted.window(0)->MeCount, 0);
}

TEST(StartButton, HidingSecondsThatAreNotANumberEnableATimerThatNeverFires)
{
    PlaybackRig rig;
    rig.options.hide = true;
    // "soon" gives an interval of 0, and the test expects such a timer to be enabled yet not
    // running.
    rig.options.hideSeconds = QStringLiteral("soon");
    rig.press();
    EXPECT_TRUE(rig.window(0)->timer1().isEnabled());
    EXPECT_EQ(rig.window(0)->timer1().interval(), 0);
    EXPECT_FALSE(rig.window(0)->timer1().isRunning());
}

TEST(StartButton, RandomlyEachWindowPlaysRandomIndexAndItsCaptionNamesIt)
{
    PlaybackRig rig;
    rig.options.randomly = true;
    rig.options.inOrder = false;
    rig.options.count = QStringLiteral("3");
    rig.playList.items = videos(5);
    // Each value picks a 1-based index as floor(value × count) + 1. With five videos, 0.5 gives 3
    // and 0.99 gives 5, and the same video may play in two windows.
    FakeRandomSource random({0.5, 0.5, 0.99});
    rig.press();
    EXPECT_EQ(rig.urls(), (QStringList{"/clips/video3.mp4", "/clips/video3.mp4", "/clips/video5.mp4"}));
    EXPECT_EQ(rig.captions(), (QStringList{"video3.mp4", "video3.mp4", "video5.mp4"}));
}

TEST(StartButton, AStartWhileThePlayListIsPendingOpensTheWindowsOnTheListThatComes)
{
    PlaybackRig rig;
    // With pending set, the play list counts as still being rebuilt.
    rig.pending = true;
    // A press while pending changes the caption and begins the busy pointer at once, but opens
    // nothing.
    rig.press();
    EXPECT_EQ(rig.button.text(), "Stop") << "the press shows at once";
    EXPECT_EQ(rig.busyBegun - rig.busyEnded, 1) << "with the busy pointer";
    EXPECT_TRUE(rig.controller.windows().isEmpty());
    EXPECT_TRUE(rig.controller.isStartWaiting());

    // The rebuild took A out; another one is still to come, so the start goes on waiting.
    rig.playList.items = {"/v/B.avi", "/v/C.wmv", "/v/D.mov"};
    // A settle while another rebuild is still pending keeps the start waiting.
    rig.controller.playListSettled();
    EXPECT_TRUE(rig.controller.windows().isEmpty());
    // Options count as they are once the list has settled, not as they were at the press.
    rig.options.count = QStringLiteral("3");
    rig.pending = false;
    // Once nothing is pending, windows open from the list and the options as they are now, and the
    // busy pointer ends.
    rig.controller.playListSettled();
    EXPECT_EQ(rig.urls(), (QStringList{"/v/B.avi", "/v/C.wmv", "/v/D.mov"}));
    EXPECT_EQ(rig.nextPlayVideo, 3);
    EXPECT_EQ(rig.button.text(), "Stop");
    EXPECT_EQ(rig.busyBegun, 1);
    EXPECT_EQ(rig.busyEnded, 1);
    EXPECT_TRUE(rig.boxes.shown.isEmpty());
    EXPECT_FALSE(rig.controller.isStartWaiting());

    // Later rebuilds open nothing more; "Stop" then closes the windows without waiting for one
    // and gives back the caption of before the start.
    rig.controller.playListSettled();
    EXPECT_EQ(rig.controller.windows().size(), 3);
    // Pending does not hold up Stop: it closes the windows at once and restores the caption.
    rig.pending = true;
    rig.press();
    EXPECT_TRUE(rig.controller.windows().isEmpty());
    EXPECT_EQ(rig.button.text(), "Start Playing");
}

TEST(StartButton, AWaitingStartSaysNoFilesAddedOnlyWhenTheListThatCameIsEmpty)
{
    PlaybackRig rig;
    rig.playList.items.clear(); // as at start-up, before the first rebuild has ended
    rig.pending = true;
    rig.press();
    EXPECT_TRUE(rig.boxes.shown.isEmpty());
    EXPECT_EQ(rig.button.text(), "Stop");

    rig.pending = false;
    QString captionAtBox;
    int busyAtBox = -1;
    // onShow captures the caption and the busy depth at the moment the box appears.
    rig.boxes.onShow = [&](const FakeMessageBoxes::Shown &) {
        captionAtBox = rig.button.text();
        busyAtBox = rig.busyBegun - rig.busyEnded;
    };
    // The box appears after the busy pointer has ended but before the caption goes back.
    rig.controller.playListSettled();
    EXPECT_EQ(rig.boxes.texts(), QStringList{"No files added."});
    EXPECT_EQ(busyAtBox, 0) << "no hourglass behind the box";
    EXPECT_EQ(captionAtBox, "Stop");
    EXPECT_EQ(rig.button.text(), "Start Playing") << "the caption goes back after the box";
    EXPECT_TRUE(rig.controller.windows().isEmpty());
    EXPECT_EQ(rig.busyBegun, rig.busyEnded);
}

TEST(StartButton, AStartThatWaitsIsCalledOffByStopOrTheMainWindowClosing)
{
    // Either call-off ends the wait: the caption returns to "Go!" and the busy pointer ends once.
    // The later settle then opens and shows nothing.
    const std::function<void(PlaybackRig &)> callOffs[] = {
        [](PlaybackRig &rig) { rig.press(); },                  // "Stop" before the windows open
        [](PlaybackRig &rig) { rig.controller.closeAll(); },    // the main window closes
    };
    for (const auto &callOff : callOffs) {
        PlaybackRig rig;
        rig.button.setText("Go!");
        rig.pending = true;
        rig.press();
        callOff(rig);
        EXPECT_EQ(rig.button.text(), "Go!");
        EXPECT_EQ(rig.busyBegun, 1);
        EXPECT_EQ(rig.busyEnded, 1);
        rig.pending = false;
        rig.controller.playListSettled();
        EXPECT_TRUE(rig.controller.windows().isEmpty());
        EXPECT_TRUE(rig.boxes.shown.isEmpty());
    }
}

TEST(StartButton, StartWhenReadyStartsLikeThePressButNeverStops)
{
    PlaybackRig rig;
    rig.pending = true;
    // startWhenReady waits like a press, and a second call while waiting begins no second busy
    // pointer.
    rig.controller.startWhenReady();
    rig.controller.startWhenReady(); // a second call keeps the first one waiting
    EXPECT_TRUE(rig.controller.isStartWaiting());
    EXPECT_EQ(rig.busyBegun, 1);
    rig.pending = false;
    rig.controller.playListSettled();
    EXPECT_EQ(rig.controller.windows().size(), 2);
    // While playing it does nothing, where a press would stop.
    rig.controller.startWhenReady(); // playing: nothing changes
    EXPECT_EQ(rig.controller.windows().size(), 2);
    EXPECT_EQ(rig.button.text(), "Stop");

    PlaybackRig empty;
    empty.playList.items.clear();
    // With an empty list and nothing pending it shows the box at once, and the caption stays
    // "Start Playing".
    empty.controller.startWhenReady();
    EXPECT_EQ(empty.boxes.texts(), QStringList{"No files added."});
    EXPECT_EQ(empty.button.text(), "Start Playing");
}

// Gives the top-left corner of each open window's frame, in window order.
QList<QPoint> positions(const PlaybackRig &rig)
{
    QList<QPoint> all;
    for (Form2 *form : rig.controller.windows())
        all.append({form->frame().left(), form->frame().top()});
    return all;
}

TEST(StartButton, PlacementFillsRowsFromTheTopLeftWithTheRealWindowSize)
{
    PlaybackRig rig;
    const int w = 6705, h = 5865;
    // The screen has room for three and a half windows, so three fit in a row. x goes 0, w, 2w,
    // and the fourth window starts the next row at y = h.
    rig.screen.width = w * 7 / 2;
    rig.options.hide = true;
    rig.options.all = true;
    rig.options.onlyCount = false;
    rig.playList.items = videos(7);
    rig.press();
    ASSERT_EQ(rig.controller.windows().size(), 7);
    EXPECT_EQ(positions(rig),
              (QList<QPoint>{{0, 0}, {w, 0}, {2 * w, 0}, {0, h}, {w, h}, {2 * w, h}, {0, 2 * h}}));
    QList<int> meCounts;
    for (Form2 *form : rig.controller.windows())
        meCounts.append(form->MeCount);
    EXPECT_EQ(meCounts, (QList<int>{0, 4, 8, 12, 0, 4, 8}));
}

TEST(StartButton, WindowsWiderThanTheScreenEachGetARowWithAnEmptyOneAbove)
{
    PlaybackRig rig;
    // Each 9000-wide window is wider than the 6000 screen. Each one sits alone at x = 0 on every
    // other row, starting one row down: rows h, 3h and 5h.
    rig.screen.width = 6000;
    rig.options.width = QStringLiteral("9000");
    rig.options.count = QStringLiteral("3");
    rig.press();
    const int h = 5865;
    EXPECT_EQ(positions(rig), (QList<QPoint>{{0, h}, {0, 3 * h}, {0, 5 * h}}));
}

TEST(StartButton, TinyWindowsArePlacedByTheSizeTheyReallyHave)
{
    // Sizes below what a framed window can take (validation only warns about them) give the
    // window's least size, which placement reads back; nothing is reported.
    PlaybackRig rig;
    // Width 10 and height 0 give the least frame. Positions then step by the frame's real width,
    // not by 10.
    rig.options.width = QStringLiteral("10");
    rig.options.height = QStringLiteral("0");
    rig.options.count = QStringLiteral("3");
    rig.press();
    ASSERT_EQ(rig.controller.windows().size(), 3);
    const int width = rig.window(0)->frame().width();
    EXPECT_GE(width, 60);
    EXPECT_EQ(rig.window(0)->frame().height(), 570);
    EXPECT_EQ(positions(rig), (QList<QPoint>{{0, 0}, {width, 0}, {2 * width, 0}}));
    EXPECT_EQ(rig.window(0)->playerWidth(), width - 50);
    // The player height comes out as 570 - 570 = 0.
    EXPECT_EQ(rig.window(0)->playerHeight(), 0);
    EXPECT_TRUE(rig.boxes.shown.isEmpty());

    PlaybackRig negative;
    // A negative height is reported as an invalid property value, but the window opens all the
    // same.
    negative.options.height = QStringLiteral("-100");
    negative.options.count = QStringLiteral("1");
    negative.press();
    ASSERT_EQ(negative.boxes.shown.size(), 1);
    EXPECT_TRUE(negative.boxes.shown[0].text.startsWith("Invalid property value\r\n"));
    EXPECT_EQ(reportLocationLine(negative.boxes.shown[0].text),
              "in Tessaplay2021/08/31.Form1.PushButton2_Click at line 142");
    EXPECT_EQ(negative.controller.windows().size(), 1) << "the window opens all the same";

    PlaybackRig huge;
    // A width too large to hold as a window size is reported as an overflow.
    huge.options.width = QStringLiteral("1e30");
    huge.options.count = QStringLiteral("1");
    huge.press();
    ASSERT_EQ(huge.boxes.shown.size(), 1);
    EXPECT_TRUE(huge.boxes.shown[0].text.startsWith("Overflow\r\n"));
    EXPECT_EQ(reportLocationLine(huge.boxes.shown[0].text), "in Tessaplay2021/08/31.Form1.PushButton2_Click at line 144");
}

TEST(StartButton, BusyPointerWhileWindowsAreCreated)
{
    PlaybackRig rig;
    QList<int> busyWhenLoaded;
    // configure runs as each player is set up. The busy depth there is 1 for both windows, and the
    // pointer ends once afterwards.
    rig.players.configure = [&](FakeVideoPlayer &) { busyWhenLoaded.append(rig.busyBegun - rig.busyEnded); };
    rig.press();
    EXPECT_EQ(busyWhenLoaded, (QList<int>{1, 1}));
    EXPECT_EQ(rig.busyEnded, 1);
}

} // namespace
} // namespace tessa::testing
