// The rules by which player windows move through the PlayList, driven through real player
// windows (offscreen) with scripted fake players and a fixed random source.
#include "errortrap.h"
#include "fakerandomsource.h"
#include "playbackrig.h"

#include <QSignalSpy>

namespace tessa::testing {
namespace {

// The paths the tests expect the windows to load, in play-list order: first, second and third
// item.
const QString A = QStringLiteral("/v/A.mp4");
const QString B = QStringLiteral("/v/B.avi");
const QString C = QStringLiteral("/v/C.wmv");

// A fresh rig per test: two windows over A, B and C in order unless the test changes the options.
class Sequencing : public ::testing::Test
{
protected:
    void start()
    {
        rig.press();
        ASSERT_TRUE(rig.settle());
    }
    // Ends the window's video, then settles so that the window's move to its next item has run
    // before the checks.
    void finish(int window)
    {
        rig.player(window).finish();
        ASSERT_TRUE(rig.settle());
    }

    PlaybackRig rig;
};

TEST_F(Sequencing, InOrderTwoWindowsThreeVideosGoEmptyWithoutLoop)
{
    // Trace of NextPlayVideo: 2 after start, 3 when window 1 takes C, 4 and 5 as each window in
    // turn finds the list done.
    start();
    ASSERT_EQ(rig.controller.windows().size(), 2);
    EXPECT_EQ(rig.urls(), (QStringList{A, B}));
    EXPECT_EQ(rig.captions(), (QStringList{"A.mp4", "B.avi"}));
    EXPECT_EQ(rig.nextPlayVideo, 2);
    EXPECT_EQ(rig.player(0).playState(), PlayStatePlaying);

    finish(0);
    EXPECT_EQ(rig.urls(), (QStringList{C, B}));
    EXPECT_EQ(rig.captions(), (QStringList{"C.wmv", "B.avi"}));
    EXPECT_EQ(rig.player(0).playState(), PlayStatePlaying);
    // The next video is loaded to start by itself, with no press.
    EXPECT_TRUE(rig.player(0).autoStart());

    finish(1);
    EXPECT_EQ(rig.urls(), (QStringList{C, QString()}));
    EXPECT_EQ(rig.captions(), (QStringList{"C.wmv", "B.avi"})) << "an emptied window keeps its last caption";
    EXPECT_EQ(rig.player(1).playState(), PlayStateEmpty);

    finish(0);
    EXPECT_EQ(rig.urls(), (QStringList{QString(), QString()}));
    EXPECT_EQ(rig.nextPlayVideo, 5) << "NextPlayVideo counts on past the end of the list";
    EXPECT_EQ(rig.controller.windows().size(), 2) << "empty windows stay open";
    EXPECT_TRUE(rig.boxes.shown.isEmpty()) << rig.boxes.texts().join("\n").toStdString();
}

TEST_F(Sequencing, InOrderWithLoopStartsAgainAtTheFirstItemForEver)
{
    rig.options.loop = true;
    start();
    // After the wrap the counter starts again from the first item: window 2 takes A and the
    // counter reads 1, then B with 2, then window 1 takes C with 3.
    finish(0);
    EXPECT_EQ(rig.urls(), (QStringList{C, B}));
    finish(1);
    EXPECT_EQ(rig.urls(), (QStringList{C, A}));
    EXPECT_EQ(rig.nextPlayVideo, 1);
    finish(1);
    EXPECT_EQ(rig.urls(), (QStringList{C, B}));
    finish(0);
    EXPECT_EQ(rig.urls(), (QStringList{C, B})) << "item 3 again, in the window that ended";
    EXPECT_EQ(rig.captions(), (QStringList{"C.wmv", "B.avi"}));
    EXPECT_EQ(rig.nextPlayVideo, 3);
    // Windows move on through the list themselves, so the player's own loop flag stays off.
    EXPECT_FALSE(rig.player(0).loop()) << "with PlayOnlyCount the windows do the repeating";
}

TEST_F(Sequencing, CountAboveTheListRepeatsOrEmptiesEachWindow)
{
    // Five windows were asked for, but only three open, one per item of the list.
    rig.options.count = QStringLiteral("5");
    start();
    ASSERT_EQ(rig.controller.windows().size(), 3);
    EXPECT_EQ(rig.nextPlayVideo, 3);

    rig.options.loop = true; // read afresh at every event
    // A window that ends reloads its own video when looping. setUrl is called again even for the
    // same path, so the video starts over.
    finish(1);
    EXPECT_EQ(rig.urls(), (QStringList{A, B, C}));
    EXPECT_EQ(rig.player(1).calls.filter("setUrl").last(), "setUrl " + B);
    EXPECT_EQ(rig.player(1).playState(), PlayStatePlaying);

    rig.options.loop = false;
    // Without loop the window goes empty, and the counter stays at 3.
    finish(2);
    EXPECT_EQ(rig.urls(), (QStringList{A, B, QString()}));
    EXPECT_EQ(rig.nextPlayVideo, 3);
}

TEST_F(Sequencing, RandomlyEachWindowDrawsAtEveryEndAndMayDrawItsOwnVideo)
{
    rig.playList.items.append(QStringLiteral("/v/D.mov"));
    rig.options.randomly = true;
    rig.options.inOrder = false;
    // RandomIndex(4) = floor(r * 4) + 1: the draws give items 4, 2, then 2 again, then 1.
    FakeRandomSource random({0.80, 0.30, 0.45, 0.10});
    start();
    EXPECT_EQ(rig.urls(), (QStringList{"/v/D.mov", B}));
    EXPECT_EQ(rig.nextPlayVideo, 2);
    finish(1);
    // Two setUrl calls show that drawing the same item still reloads it.
    EXPECT_EQ(rig.urls(), (QStringList{"/v/D.mov", B})) << "window 2 drew the video it just played";
    EXPECT_EQ(rig.player(1).calls.filter("setUrl").size(), 2);
    finish(0);
    EXPECT_EQ(rig.urls(), (QStringList{A, B}));
    EXPECT_EQ(rig.captions(), (QStringList{"A.mp4", "B.avi"}));
    // One draw per start of a window and one per end: four in all.
    EXPECT_EQ(random.drawn(), 4);
    EXPECT_EQ(rig.nextPlayVideo, 2) << "random draws leave NextPlayVideo alone";
}

TEST_F(Sequencing, PlayAllWithRandomStartAndPlayLengthKeepsEachVideoAndStopsIt)
{
    rig.options.all = true;
    rig.options.onlyCount = false;
    rig.options.loop = true;
    rig.options.randomStartOn = true;
    rig.options.limitLength = true;
    rig.options.lengthSeconds = QStringLiteral("10");
    rig.players.configure = [](FakeVideoPlayer &player) { player.durations.insert(B, 40); };
    // Every state change jumps to round(r * duration + 1), halves to even.
    FakeRandomSource random({0.25});
    start();
    // With "Play all" each item has its own window and the in-order counter is never used, so it
    // stays 0.
    ASSERT_EQ(rig.controller.windows().size(), 3);
    EXPECT_EQ(rig.nextPlayVideo, 0);
    FakeVideoPlayer &b = rig.player(1);
    EXPECT_TRUE(b.loop());
    // 9 while loading (duration 0: position 1), then 3 once loaded: 0.25 * 40 + 1 = 11.
    EXPECT_EQ(b.calls.filter("setCurrentPosition"), (QStringList{"setCurrentPosition 1", "setCurrentPosition 11"}));
    // The stop point is the random start plus the length: 11 + 10 = 21.
    EXPECT_EQ(rig.window(1)->sequencer().stopAt(), 21);
    EXPECT_TRUE(rig.window(1)->timer2().isRunning());

    // A tick just before 21 leaves the video playing, and a tick at 21 stops it: the test is "at
    // or past".
    b.playTo(20.9);
    rig.window(1)->sequencer().Timer2_Timer();
    EXPECT_EQ(b.playState(), PlayStatePlaying);
    b.playTo(21);
    rig.window(1)->sequencer().Timer2_Timer();
    EXPECT_EQ(b.playState(), PlayStateStopped);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(b.url(), B) << "with PlayAllVideos a window never changes its video";
    EXPECT_EQ(b.playState(), PlayStateStopped) << "after the play-length stop the video stays stopped";
    EXPECT_TRUE(rig.window(1)->timer2().isEnabled()) << "the stop's own state change enables Timer2 again";
}

TEST_F(Sequencing, PlayLengthStopsAtTheFirstTickAtOrPastTheRandomPositionPlusTen)
{
    rig.options.randomStartOn = true;
    rig.options.limitLength = true;
    rig.options.lengthSeconds = QStringLiteral("10");
    rig.options.count = QStringLiteral("1");
    // 0.275 * 20 + 1 = 6.5, rounded half to even: 6.
    FakeRandomSource random({0.275});
    // One window and the draw 0.275 place the start at 6, as the comment above works out, so the
    // stop falls at 16.
    start();
    Form2 *window = rig.window(0);
    FakeVideoPlayer &player = rig.player(0);
    EXPECT_EQ(player.currentPosition(), 6);
    EXPECT_EQ(window->sequencer().stopAt(), 16);

    player.playTo(15.99);
    window->sequencer().Timer2_Timer();
    EXPECT_EQ(player.playState(), PlayStatePlaying);
    player.playTo(16.4);
    // 16.4 is past 16, so this tick stops the video and turns Timer2 off.
    window->sequencer().Timer2_Timer();
    EXPECT_EQ(player.calls.last(), "stop");
    EXPECT_FALSE(window->timer2().isEnabled());
    ASSERT_TRUE(rig.settle());
    // In the in-order mode, the stop acts as an end: the window takes item 2 and the counter
    // reaches 2.
    EXPECT_EQ(player.url(), B) << "the stop moved the window on to the next video";
    EXPECT_EQ(rig.nextPlayVideo, 2);
}

TEST_F(Sequencing, Timer2TicksEverySecondThroughTheTimer)
{
    rig.options.limitLength = true;
    rig.options.lengthSeconds = QStringLiteral("0");
    rig.options.count = QStringLiteral("1");
    start();
    // The real timer ticks once a second.
    EXPECT_EQ(rig.window(0)->timer2().interval(), 1000);
    // A length of 0 stops the video at the first tick, and the next one starts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.player(0).url() == B; }, 5000));
}

TEST_F(Sequencing, WithoutRandomStartEachVideoPlaysItsLengthFromWhereItStarted)
{
    rig.options.limitLength = true;
    rig.options.lengthSeconds = QStringLiteral("10");
    rig.options.count = QStringLiteral("1");
    start();
    Form2 *window = rig.window(0);
    FakeVideoPlayer &player = rig.player(0);
    // Without a random start the video starts at 0, so the stop falls at 0 + 10.
    EXPECT_EQ(window->sequencer().stopAt(), 10);
    window->sequencer().Timer2_Timer();
    EXPECT_EQ(player.playState(), PlayStatePlaying) << "not stopped at the first tick";

    // A pause and resume leave the stop where it was.
    player.playTo(4);
    player.pause();
    ASSERT_TRUE(rig.settle());
    player.play();
    ASSERT_TRUE(rig.settle());
    // Pausing at 4 and playing again leaves the stop at 10, not 14.
    EXPECT_EQ(window->sequencer().stopAt(), 10);

    player.playTo(10);
    window->sequencer().Timer2_Timer();
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(player.url(), B);
    EXPECT_EQ(window->sequencer().stopAt(), 10) << "measured again from the start of the next video";

    // A stopped video that plays again gets the length from where it starts now.
    rig.options.onlyCount = false;
    rig.options.all = true;
    // In "Play all" mode the stop keeps the same video. Playing again from 2.5 measures the length
    // afresh.
    player.playTo(7);
    player.stop();
    ASSERT_TRUE(rig.settle());
    player.setCurrentPosition(2.5);
    player.play();
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(window->sequencer().stopAt(), 12) << "2.5 rounds half to even: 2 + 10";
}

TEST_F(Sequencing, SamePathAgainMeasuresTheLengthAfresh)
{
    rig.options.count = QStringLiteral("3");
    rig.options.loop = true;
    rig.options.limitLength = true;
    rig.options.lengthSeconds = QStringLiteral("5.5");
    start();
    FakeVideoPlayer &player = rig.player(0);
    // 0 + 5.5 gives 5.5, and 5.5 rounds half to even to 6.
    EXPECT_EQ(rig.window(0)->sequencer().stopAt(), 6) << "0 + 5.5 rounds half to even";
    rig.options.lengthSeconds = QStringLiteral("8"); // no effect on the video that plays now
    player.playTo(4);
    rig.window(0)->sequencer().Timer2_Timer();
    EXPECT_EQ(player.playState(), PlayStatePlaying);
    player.playTo(6);
    rig.window(0)->sequencer().Timer2_Timer();
    ASSERT_TRUE(rig.settle());
    // With count 3 over three items and loop, the window reloads its own video A and starts from
    // 0.
    EXPECT_EQ(player.url(), A);
    EXPECT_EQ(player.playState(), PlayStatePlaying);
    EXPECT_EQ(player.currentPosition(), 0);
    // The reload reads the new length: 0 + 8.
    EXPECT_EQ(rig.window(0)->sequencer().stopAt(), 8);
}

TEST_F(Sequencing, APlayListEmptiedOrShrunkWhilePlayingNeverReadsPastItsEnd)
{
    start();
    rig.playList.items = {A};
    rig.options.count = QStringLiteral("0");
    finish(0); // NextPlayVideo 3 > 1 items, no loop: empty
    EXPECT_EQ(rig.player(0).url(), QString());
    rig.options.loop = true;
    rig.playList.items.clear();
    // A count below the list's size leads to the random or in-order choice, and the empty list
    // then makes the draw fail.
    rig.options.count = QStringLiteral("-1"); // below the count of 0: the random or in-order branch
    rig.options.randomly = true;
    rig.options.inOrder = false;
    finish(1);
    ASSERT_EQ(rig.boxes.shown.size(), 1);
    // The report names where the read failed. Even so, window 2 goes empty rather than stopping
    // the run.
    EXPECT_EQ(reportLocationLine(rig.boxes.shown[0].text), "in Tessaplay2021/08/31.Form2.NextMedia at line 116");
    EXPECT_TRUE(rig.boxes.shown[0].text.startsWith("Index out of bounds\r\n"));
    EXPECT_EQ(rig.player(1).url(), QString());
}

TEST_F(Sequencing, NonNumericTextsAreReportedWhereTheyAreReadAndTheWindowGoesOn)
{
    start();
    // A count that is not a number is read at the next end of a video, which brings up an
    // "Application Error" report.
    rig.options.count = QStringLiteral("four");
    finish(0);
    ASSERT_EQ(rig.boxes.shown.size(), 1);
    EXPECT_EQ(rig.boxes.shown[0].title, "Application Error");
    EXPECT_TRUE(rig.boxes.shown[0].text.startsWith("Type mismatch\r\n"));
    EXPECT_EQ(reportLocationLine(rig.boxes.shown[0].text), "in Tessaplay2021/08/31.Form2.NextMedia at line 106");
    EXPECT_EQ(rig.player(0).url(), QString()) << "a failed test goes on inside its branch: no loop, so empty";

    rig.boxes.shown.clear();
    rig.options.count = QStringLiteral("2");
    rig.options.limitLength = true;
    rig.options.lengthSeconds = QStringLiteral("ten");
    // The non-numeric length is read on the pause's play-state change and reported from that
    // handler. Timer2 is still enabled afterwards.
    rig.player(1).pause();
    ASSERT_TRUE(rig.settle());
    ASSERT_EQ(rig.boxes.shown.size(), 1);
    EXPECT_EQ(reportLocationLine(rig.boxes.shown[0].text),
              "in Tessaplay2021/08/31.Form2.WindowsMediaPlayer1_PlayStateChange at line 114");
    EXPECT_TRUE(rig.window(1)->timer2().isEnabled());
}

TEST_F(Sequencing, AFileThatCannotBePlayedMovesTheWindowOn)
{
    rig.players.configure = [](FakeVideoPlayer &player) { player.unplayable.insert(A); };
    start();
    // A's failure raises a start and then an end, so window 1 moves on to C, the third item, while
    // window 2 keeps B.
    EXPECT_EQ(rig.urls(), (QStringList{C, B}));
    EXPECT_EQ(rig.player(0).raised.mid(0, 2), (QList<int>{PlayStateTransitioning, PlayStateMediaEnded}));
}

TEST_F(Sequencing, EventsWaitWhileAnErrorReportIsOpenAndTwoWindowsNeverTakeTheSameItem)
{
    // Two more items give room for both windows to move on, so a duplicate item would show.
    rig.playList.items.append({QStringLiteral("/v/D.mov"), QStringLiteral("/v/E.mpg")});
    start();
    rig.options.limitLength = true;
    // A length that is not a number makes player 1's pause open a report, while player 2's end is
    // sent during it.
    rig.options.lengthSeconds = QStringLiteral("x");
    QList<int> seenWhileOpen;
    rig.boxes.onShow = [&](const FakeMessageBoxes::Shown &) {
        // The other window's video ends while the report is on screen.
        if (rig.player(1).url() == B && rig.player(1).playState() == PlayStatePlaying) {
            rig.player(1).finish();
            QCoreApplication::processEvents(); // delivers its play-state change
            // No events left in the player means the end reached the window and the window is
            // holding it, not the player.
            EXPECT_EQ(rig.player(1).pendingEvents(), 0);
        }
        seenWhileOpen.append(rig.nextPlayVideo);
    };
    rig.player(0).pause();
    ASSERT_TRUE(rig.settle());
    // The counter was still 2 while the report was open: the held end had taken no item yet.
    EXPECT_EQ(seenWhileOpen.value(0), 2) << "window 2's end was held while the report was open";
    EXPECT_EQ(rig.urls(), (QStringList{A, C}));
    EXPECT_EQ(rig.nextPlayVideo, 3);
}

// Opens an error report; `whileOpen` runs while it is on screen, with player events and timer
// ticks held.
void withReportOpen(PlaybackRig &rig, std::function<void()> whileOpen)
{
    // The hook runs while the report is on screen, and it is cleared afterwards so later boxes do
    // not run whileOpen again. The location, 100 and "Overflow" only make a report to show.
    rig.boxes.onShow = [whileOpen](const FakeMessageBoxes::Shown &) { whileOpen(); };
    showErrorReport(QStringLiteral("in Tessaplay2021/08/31.Form1.Form_Load "), 100, QStringLiteral("Overflow"));
    rig.boxes.onShow = nullptr;
}

TEST_F(Sequencing, PlayLengthTicksHeldBehindAReportStopOnceTheTimerIsOff)
{
    rig.playList.items.append({QStringLiteral("/v/D.mov"), QStringLiteral("/v/E.mpg")});
    start();
    FakeVideoPlayer &player = rig.player(0);
    FormTimer &timer2 = rig.window(0)->timer2();
    // With an interval of 0 the timer never ticks, so the video is not stopped before the report
    // is open.
    timer2.setInterval(0); // ticks only while the report is open
    rig.options.limitLength = true;
    rig.options.lengthSeconds = QStringLiteral("0");
    // The pause's play-state change enables Timer2 with a length of 0, so its first tick stops the
    // video.
    player.pause();
    ASSERT_TRUE(rig.settle());
    ASSERT_TRUE(timer2.isEnabled());
    QSignalSpy ticks(&timer2, &FormTimer::tick);
    withReportOpen(rig, [&] {
        timer2.setInterval(10);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 10000));
        timer2.setInterval(0); // the next video is not to be cut short in turn
    });
    ASSERT_TRUE(rig.settle());
    // The ticks held behind the report stop the video only once, because the first one turns the
    // timer off and the rest find it off.
    EXPECT_EQ(player.calls.count(QStringLiteral("stop")), 1) << "the first tick stopped the video and the timer";
    // The single stop moved window 1 on to C, item 3.
    EXPECT_EQ(rig.urls(), (QStringList{C, B}));
    EXPECT_EQ(rig.nextPlayVideo, 3);
}

TEST_F(Sequencing, AClosedWindowTakesNoFurtherVideo)
{
    // With hiding on, a click on the picture closes the window, which the first part of the test
    // relies on.
    rig.options.hide = true;
    start();
    QPointer<Form2> first = rig.window(0);
    // QPointer, because the closed window and its player may be deleted by the time they are
    // checked.
    QPointer<FakeVideoPlayer> firstPlayer = &rig.player(0);
    // A click that closes the window and its video's end, both held behind a report.
    withReportOpen(rig, [&] {
        firstPlayer->click();
        firstPlayer->finish();
        QCoreApplication::processEvents();
        EXPECT_EQ(firstPlayer->pendingEvents(), 0);
    });
    ASSERT_TRUE(rig.settle());
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_EQ(rig.nextPlayVideo, 2);
    // The counter stays at 2 and the closed window never loads another item; its player either is
    // gone or still holds A.
    ASSERT_TRUE(firstPlayer.isNull() || firstPlayer->url() == A);

    // Stop closes the windows while the end of a video is still queued.
    QPointer<FakeVideoPlayer> second = &rig.player(0);
    second->finish();
    // Stop is pressed before the queued end is handled, so the end finds no window to move on.
    rig.press();
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.nextPlayVideo, 2);
    EXPECT_TRUE(second.isNull() || second->url() == B);
}

} // namespace
} // namespace tessa::testing
