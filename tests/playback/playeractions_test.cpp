// What a player window offers beyond the classic form: keys, the context menu, full screen,
// snapshots, feedback over the picture and the notice over a file that does not play. Real
// widgets offscreen, a fake player.
#include "geometry.h"
#include "playbackrig.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toUtf8().replace('\n', "\\n").constData() << '"';
}

namespace tessa::testing {
namespace {

// Points the user's pictures folder at a temporary one for the test's length.
class PicturesFolder
{
public:
    // Runs after m_dir is built, because m_dir is declared first, so its path is already valid
    // here. The file it writes points the XDG pictures folder, which Qt's QStandardPaths reads on
    // Linux, at the temporary folder, and Truncate replaces any file a test before may have left
    // behind.
    PicturesFolder()
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        m_file.setFileName(config + QStringLiteral("/user-dirs.dirs"));
        m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        m_file.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(m_dir.path()) + "\"\n");
        m_file.close();
    }
    // Only the settings file is removed here; the QTemporaryDir member removes the pictures folder
    // and any snapshots in it when it is destroyed.
    ~PicturesFolder() { m_file.remove(); }
    // The subfolder of the pictures folder in which the tests expect the snapshots to land.
    QString snapshots() const { return m_dir.path() + QStringLiteral("/Tessaview"); }

private:
    QTemporaryDir m_dir;
    QFile m_file;
};

// Each test gets a fresh rig, so options, play list and fake players never carry over from one
// test to the next.
class PlayerActions : public ::testing::Test
{
protected:
    // Uses EXPECT rather than ASSERT because gtest allows ASSERT only in functions that return
    // void. When waiting fails, the window is still returned and the test goes on.
    Form2 *startActive(int count = 1)
    {
        rig.options.count = QString::number(count);
        rig.press();
        EXPECT_TRUE(rig.settle());
        Form2 *form = rig.window(0);
        // Every test sends its keys to this first window, so it is made active and the test waits
        // for that before any key is sent.
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        return form;
    }
    // The texts shown over the picture since the last look.
    QStringList feedback(int window = 0)
    {
        // Taking the texts and then clearing them means that each call sees only what was shown
        // since the call before. Two calls in a row give the texts, then an empty list.
        FakeVideoPlayer &player = rig.player(window);
        QStringList texts = player.shownTexts;
        player.shownTexts.clear();
        return texts;
    }
    // Returns the first action whose text matches exactly, or nullptr. The callers use the result
    // directly, so a renamed entry makes the test crash rather than fail.
    static QAction *menuEntry(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    PlaybackRig rig;
};

TEST_F(PlayerActions, VolumeKeysStepByFiveAndTurnTheSoundOnFromSilence)
{
    // Starts from silence, so the first step checks how a louder key behaves at volume 0.
    rig.options.mute = true; // "Mute audio": volume 0 and mute on
    Form2 *form = startActive();
    FakeVideoPlayer &player = rig.player(0);
    ASSERT_EQ(player.volume(), 0);
    ASSERT_TRUE(player.mute());

    // One key press with the volume, mute state and single feedback text expected after it.
    struct Step
    {
        Qt::Key key;
        int volume;
        bool mute;
        const char *shown;
    };
    // Up and 0 add 5 and Down and 9 take off 5, and M toggles mute. A louder key from volume 0
    // jumps to 50 and turns the sound on, but from a muted 45 it only turns the sound on and keeps
    // 45. A softer key while muted changes the volume and adds "(sound off)" to the text.
    const Step steps[] = {
        {Qt::Key_Up, 50, false, "Volume: 50%"}, // louder from silence: sound on, at the design volume
        {Qt::Key_Up, 55, false, "Volume: 55%"},
        {Qt::Key_0, 60, false, "Volume: 60%"},
        {Qt::Key_Down, 55, false, "Volume: 55%"},
        {Qt::Key_9, 50, false, "Volume: 50%"},
        {Qt::Key_M, 50, true, "Sound off"},
        {Qt::Key_Down, 45, true, "Volume: 45% (sound off)"}, // softer stays silent
        {Qt::Key_0, 45, false, "Volume: 45%"},
        {Qt::Key_M, 45, true, "Sound off"},
        {Qt::Key_M, 45, false, "Sound on"},
    };
    // Each press must leave exactly one feedback text, which is also passed to the failure
    // messages to show which step failed.
    for (const Step &step : steps) {
        QTest::keyClick(form, step.key);
        EXPECT_EQ(player.volume(), step.volume) << step.shown;
        EXPECT_EQ(player.mute(), step.mute) << step.shown;
        EXPECT_EQ(feedback(), QStringList{QString::fromUtf8(step.shown)});
    }
    // The volume is clamped: 98 + 5 gives 100, not 103, and 3 - 5 gives 0, not -2.
    player.setVolume(98);
    QTest::keyClick(form, Qt::Key_Up);
    EXPECT_EQ(player.volume(), 100);
    player.setVolume(3);
    QTest::keyClick(form, Qt::Key_Down);
    EXPECT_EQ(player.volume(), 0);
    EXPECT_FALSE(player.mute()) << "softer never mutes";
}

TEST_F(PlayerActions, SpeedAndSeekKeysShowWhatTheyDid)
{
    Form2 *form = startActive();
    FakeVideoPlayer &player = rig.player(0);
    // Each ] multiplies the speed by 1.1 and each [ divides it by 1.1, and Backspace goes back to
    // 1.0. DOUBLE_EQ on 1.21 and 0.9091 shows that the speed is kept rounded to four places, since
    // 1 / 1.1 is 0.90909... and 1.1 * 1.1 is not exactly 1.21 as a double.
    const std::pair<Qt::Key, double> steps[] = {
        {Qt::Key_BracketRight, 1.1}, {Qt::Key_BracketRight, 1.21}, {Qt::Key_BracketLeft, 1.1},
        {Qt::Key_BracketLeft, 1.0},  {Qt::Key_BracketLeft, 0.9091}, {Qt::Key_Backspace, 1.0},
    };
    for (const auto &[key, speed] : steps) {
        QTest::keyClick(form, key);
        EXPECT_DOUBLE_EQ(player.speed(), speed);
    }
    // The shown text uses two decimals: 0.9091 appears as "0.91x".
    EXPECT_EQ(feedback(), (QStringList{"Speed: 1.10x", "Speed: 1.21x", "Speed: 1.10x", "Speed: 1.00x",
                                       "Speed: 0.91x", "Speed: 1.00x"}));

    // Right seeks 5 seconds ahead: 3 becomes 0:08. From 18 the jump would reach 23, but it stops
    // at the 20-second length shown after the slash.
    player.playTo(3);
    QTest::keyClick(form, Qt::Key_Right);
    player.playTo(18);
    QTest::keyClick(form, Qt::Key_Right);
    EXPECT_EQ(feedback(), (QStringList{"0:08 / 0:20", "0:20 / 0:20"}));
}

TEST_F(PlayerActions, FrameStepsOnlyWhilePausedAndRaisesNoPlayState)
{
    // With a random start, any raised play state would move the position, so the exact position
    // check at the end also proves that stepping raised no state.
    rig.options.randomStartOn = true; // would jump at any play-state change
    Form2 *form = startActive();
    FakeVideoPlayer &player = rig.player(0);
    QTest::keyClick(form, Qt::Key_Period);
    EXPECT_FALSE(player.calls.contains("stepFrame")) << "a playing video is not stepped";
    QTest::keyClick(form, Qt::Key_Space);
    ASSERT_TRUE(rig.settle());
    player.calls.clear();
    // A copy of the states raised so far, compared after the steps to show that they added none.
    const QList<int> raised = player.raised;
    const double at = player.currentPosition();

    QTest::keyClick(form, Qt::Key_Period);
    QTest::keyClick(form, Qt::Key_Period);
    QTest::keyClick(form, Qt::Key_Comma);
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(player.calls, (QStringList{"stepFrame", "stepFrame", "stepFrame back"}));
    EXPECT_EQ(player.raised, raised);
    // Two steps forward and one back leave the picture one frame ahead; at 25 frames a second that
    // is 0.04 s.
    EXPECT_DOUBLE_EQ(player.currentPosition(), at + 1.0 / 25);
    EXPECT_EQ(player.playState(), PlayStatePaused);
}

TEST_F(PlayerActions, QuitKeyClosesEveryWindowAndPutsTheCaptionBackWhateverThePlayListHolds)
{
    // A caption other than the usual one shows that Q puts back the caption from before start,
    // whatever it was.
    rig.button.setText("Go!");
    Form2 *form = startActive(2);
    ASSERT_EQ(rig.button.text(), "Stop");
    rig.playList.items.clear(); // the stop press would only say "No files added." now
    QTest::keyClick(form, Qt::Key_Q);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.controller.windows().isEmpty(); }, 5000));
    EXPECT_EQ(rig.button.text(), "Go!");
    // The emptied play list must not lead to a message box, even though a stop press would show
    // one.
    EXPECT_TRUE(rig.boxes.shown.isEmpty());
}

TEST_F(PlayerActions, SnapshotsGoToThePicturesFolderAtTheVideosOwnSize)
{
    PicturesFolder pictures;
    // Gives the fake video a size unlike any window's, so the saved image's size shows that the
    // picture is taken at the video's own size.
    rig.players.configure = [](FakeVideoPlayer &player) { player.pictureSize = QSize(640, 360); };
    Form2 *form = startActive(2);
    rig.player(0).playTo(3.25);
    rig.player(1).playTo(61);

    // The spy is set up before the key because the save ends with a signal, which is waited for.
    QSignalSpy first(form, &Form2::snapshotSaved);
    QTest::keyClick(form, Qt::Key_S);
    ASSERT_TRUE(first.wait(10000));
    // The name joins the file's base name, the position as h-mm-ss.mmm and the window's number
    // counted from 1: 3.25 s gives 0-00-03.250, and 61 s gives 0-01-01.000.
    const QString path = pictures.snapshots() + QStringLiteral("/A 0-00-03.250 w1.png");
    EXPECT_EQ(first.at(0).at(0).toString(), path);
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(640, 360));
    EXPECT_EQ(feedback(0), QStringList{"Snapshot saved: A 0-00-03.250 w1.png"});

    // Shift+S: one of every window; the first window's second one of the same moment gets "-2".
    QSignalSpy second(rig.window(1), &Form2::snapshotSaved);
    QTest::keyClick(form, Qt::Key_S, Qt::ShiftModifier);
    // The signal may already have come while the key was being handled, so a count already reached
    // is accepted without waiting.
    ASSERT_TRUE(first.size() == 2 || first.wait(10000));
    ASSERT_TRUE(second.size() == 1 || second.wait(10000));
    EXPECT_EQ(first.at(1).at(0).toString(), pictures.snapshots() + QStringLiteral("/A 0-00-03.250 w1-2.png"));
    EXPECT_EQ(second.at(0).at(0).toString(), pictures.snapshots() + QStringLiteral("/B 0-01-01.000 w2.png"));
    // Three files: one from S and two from Shift+S, with none overwritten.
    EXPECT_EQ(QDir(pictures.snapshots()).entryList(QDir::Files).size(), 3);

    // No picture: said in the window, never in a message box.
    rig.player(1).close();
    rig.window(1)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window(1)));
    QTest::keyClick(rig.window(1), Qt::Key_S);
    ASSERT_TRUE(second.wait(10000));
    // An empty path in the signal marks a snapshot that was not saved.
    EXPECT_TRUE(second.at(1).at(0).toString().isEmpty());
    EXPECT_EQ(feedback(1).last(), "Snapshot not saved: no picture yet");
    EXPECT_TRUE(rig.boxes.shown.isEmpty());
}

TEST_F(PlayerActions, ContextMenuOffersTheWindowsActions)
{
    // "Play all" without "Play only" is the mode in which the window keeps its video, which is why
    // Next Video is disabled below.
    rig.options.all = true;
    rig.options.onlyCount = false;
    Form2 *form = startActive(1);
    FakeVideoPlayer &player = rig.player(0);

    // A real right-click event checks that the menu opens. It is closed at once, and its entries
    // are checked on a menu built directly.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(20, 20), form->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(form, &rightClick);
    auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(shown, nullptr) << "the right button opens the menu";
    shown->close();

    std::unique_ptr<QMenu> menu(form->makeContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text() + QLatin1Char('\t') + action->shortcut().toString());
    }
    EXPECT_EQ(texts, (QStringList{"Play/Pause\tSpace", "Mute\tM", "Next Video\tN", "Full Screen\tF", "Snapshot\tS",
                                  "Snapshot of All Windows\tShift+S", "Close Window\tCtrl+W", "Stop All\tQ"}));
    EXPECT_FALSE(menuEntry(menu.get(), "Next Video")->isEnabled()) << "with \"Play all videos\" a window keeps its video";
    EXPECT_FALSE(menuEntry(menu.get(), "Mute")->isChecked());

    menuEntry(menu.get(), "Mute")->trigger();
    EXPECT_TRUE(player.mute());
    menuEntry(menu.get(), "Play/Pause")->trigger();
    EXPECT_EQ(player.playState(), PlayStatePaused);
    menuEntry(menu.get(), "Full Screen")->trigger();
    EXPECT_TRUE(form->isFullScreenView());

    // A menu built after the toggles shows Mute and Full Screen as checked.
    menu.reset(form->makeContextMenu());
    EXPECT_TRUE(menuEntry(menu.get(), "Mute")->isChecked());
    EXPECT_TRUE(menuEntry(menu.get(), "Full Screen")->isChecked());
    QMenu *last = menu.release(); // goes with the window
    menuEntry(last, "Stop All")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.controller.windows().isEmpty(); }, 5000));
    // Stop All closes every window and sets the start button's caption back.
    EXPECT_EQ(rig.button.text(), "Start Playing");
}

TEST_F(PlayerActions, FullScreenFillsTheScreenAndLeavingRestoresTheWindowExactly)
{
    // With the hiding of frames off, the frame's border stays the same through the test and can be
    // compared after leaving full screen.
    rig.options.hide = false;
    Form2 *form = startActive();
    FakeVideoPlayer &player = rig.player(0);
    const QRect before = form->geometry();
    const QRect playerBefore = player.widget()->geometry();

    QTest::keyClick(form, Qt::Key_F);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isFullScreen(); }, 5000));
    EXPECT_TRUE(form->isFullScreenView());
    // Full screen is reported apart from the frame's own state, which stays WindowNormal.
    EXPECT_EQ(form->frame().state(), WindowNormal) << "never reported as maximised";
    // In full screen the player's widget covers the whole window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.widget()->geometry() == form->rect(); }, 5000));
    EXPECT_EQ(player.uiMode(), "none") << "the controls show only while the pointer moves";

    QTest::keyClick(form, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->isFullScreen(); }, 5000));
    // The window gets back exactly the geometry it had before, and the player widget gets back its
    // old place too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->geometry() == before; }, 5000));
    EXPECT_EQ(player.widget()->geometry(), playerBefore);
    EXPECT_EQ(player.uiMode(), "full");
    EXPECT_EQ(form->frame().borderStyle(), BorderSizable);

    // A double-click on the picture does the same while HideChrome is off, nothing while it is on.
    player.doubleClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isFullScreenView(); }, 5000));
    player.doubleClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isFullScreenView(); }, 5000));
    rig.options.hide = true;
    player.doubleClick();
    // Lets any queued reaction run, so a toggle would have shown up before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isFullScreenView());
}

TEST_F(PlayerActions, HidingThatFallsDueInFullScreenIsAppliedOnLeaving)
{
    rig.options.hide = true;
    // A short delay makes the hiding timer fire while the window is still in full screen.
    rig.options.hideSeconds = QStringLiteral("0.2");
    Form2 *form = startActive();
    const int width = form->frame().width();
    form->setFullScreenView(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->timer1().isEnabled(); }, 5000)) << "the tick has come";
    // While in full screen the due hiding is not applied: the border stays sizable.
    EXPECT_FALSE(form->chromeHidden());
    EXPECT_EQ(form->frame().borderStyle(), BorderSizable);

    form->setFullScreenView(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->chromeHidden(); }, 5000));
    EXPECT_EQ(form->frame().borderStyle(), BorderNone);
    // The frame width seems to be counted in twips, so the tolerance is one pixel. The 50 taken
    // off is measured from the width before full screen, not from the screen's width.
    EXPECT_NEAR(form->frame().width(), width - 50, kTwipsPerPixel) << "from the size it had before full screen";
    // The timer is also left with an interval of 0 once the hiding has been applied.
    EXPECT_EQ(form->timer1().interval(), 0);
}

TEST_F(PlayerActions, AFileThatDoesNotPlayNamesItselfAndWhyUntilTheWindowMovesOn)
{
    QTemporaryDir folder;
    const QString junk = folder.path() + QStringLiteral("/junk.mp4");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A real file with bytes that are no video, next to a path that is never created, gives the
    // two reasons "not a playable video" and "missing".
    file.write("no video");
    file.close();
    const QString gone = folder.path() + QStringLiteral("/gone.avi");
    const QString good = folder.path() + QStringLiteral("/good.wmv");
    rig.playList.items = {junk, gone, good};
    rig.players.configure = [&](FakeVideoPlayer &player) { player.unplayable = {junk, gone}; };
    rig.options.all = true;
    rig.options.onlyCount = false;
    rig.press();
    ASSERT_TRUE(rig.settle());
    // The notice is the file name, a line break, then the reason. A file that plays has an empty
    // notice.
    EXPECT_EQ(rig.player(0).notice(), "junk.mp4\nnot a playable video");
    EXPECT_EQ(rig.player(1).notice(), "gone.avi\nmissing");
    EXPECT_EQ(rig.player(2).notice(), "");

    // Loading another file clears the notice.
    rig.player(0).setUrl(good); // the window moves on
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(rig.player(0).notice(), "");
}

} // namespace
} // namespace tessa::testing
