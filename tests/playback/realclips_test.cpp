// Player windows on real clips through libmpv, started from the real main window: the
// in-order queue of a "Play only" start, a start while the lists change, and the window's keys
// and menu.
#include "fakemessageboxes.h"
#include "form1.h"
#include "form2.h"
#include "mpvplayer.h"
#include "optionspanel.h"
#include "playbackcontroller.h"
#include "settingsstore.h"
#include "testpaths.h"

#include <QCheckBox>
#include <QAction>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tessa::testing {
namespace {

// Waits end as soon as what they wait for is there; the deadline is for a slow, loaded or
// sanitized run.
constexpr int kWaitMs = 60000;

// The path of the test clip with the given extension in the test data folder.
QString clip(const char *extension)
{
    return QStringLiteral(TESSA_TEST_DATA_DIR "/clips/clip.") + QLatin1String(extension);
}

TEST(RealClips, PlayOnlyTwoInOrderShowTheFirstTwoThenTheThirdThenGoEmpty)
{
    // Records any message box instead of showing it, so each test can require that none appeared.
    FakeMessageBoxes boxes;
    // Four times the normal speed: each three-second clip plays for under a second.
    qputenv("TESSA_MPV_OPTIONS", "speed=4");
    Form1 form;
    form.Form_Load();
    form.show();
    form.options->Option2->click();
    form.options->Text4->setText(QStringLiteral("2"));
    form.options->Option4->click();
    // Check1 is the loop box, as the last test's comment says; left off, each window runs out of
    // clips, which the end of the test relies on.
    form.options->Check1->setChecked(false);
    form.options->Check5->setChecked(true);
    form.options->Text1->setText(QStringLiteral("4800"));
    form.options->Text2->setText(QStringLiteral("4800"));
    const QStringList clips{clip("mp4"), clip("avi"), clip("mov")};
    for (const QString &path : clips)
        form.ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{path}));
    form.CorrelateListviewsWrapper();
    // The play list is built without blocking, so the test waits until it holds all three clips
    // and the form is no longer busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.playList().count() == 3 && !form.isBusy(); }, kWaitMs));
    PlaybackController &controller = *form.playback;
    // A reference, so the checks below read NextPlayVideo's value at that moment.
    const std::int32_t &nextPlayVideo = form.NextPlayVideo;

    // What each window shows: a clip counts as shown once new frames were painted while the
    // window held it, and every caption must name the clip its window holds.
    QHash<QString, int> shownIn; // clip -> window that showed it
    // Collected by the watcher and checked only at the end, so a wrong caption during playback is
    // not missed between waits.
    QStringList captionFaults;
    // The frame count at the moment each window loaded its current URL. Only frames painted after
    // it count as showing that clip.
    QHash<Form2 *, quint64> framesAtLoad;
    QHash<Form2 *, QString> lastUrl;
    QTimer watch;
    // Polls every 10 ms. The watcher runs while qWaitFor processes events, so it samples the
    // windows during every wait below.
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QList<Form2 *> windows = controller.windows();
        for (int i = 0; i < windows.size(); ++i) {
            Form2 *form = windows[i];
            const QString url = form->player().url();
            const quint64 frames = form->player().framesShown();
            // A new URL resets the starting count, so frames from the clip before are never
            // counted for the new one.
            if (url != lastUrl.value(form)) {
                lastUrl[form] = url;
                framesAtLoad[form] = frames;
            }
            if (url.isEmpty())
                continue;
            // The caption is checked only while playing; an emptied window keeps its old caption
            // by design.
            if (form->player().playState() == PlayStatePlaying && form->windowTitle() != FileNameFromPath(url))
                captionFaults.append(form->windowTitle() + " playing " + url);
            // Only the first window to show a clip is recorded, so the check of which window took
            // it is not overwritten by later frames.
            if (frames > framesAtLoad.value(form) && !shownIn.contains(url))
                shownIn.insert(url, i);
        }
    });
    watch.start();

    // The windows exist as soon as the click returns, so they are read at once, with captions and
    // counter already set.
    form.PushButton2->click();
    const QList<Form2 *> windows = controller.windows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->windowTitle(), "clip.mp4");
    EXPECT_EQ(windows[1]->windowTitle(), "clip.avi");
    EXPECT_EQ(nextPlayVideo, 2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows[0]));

    // Clip 1 must appear in window 0 and clip 2 in window 1: the queue hands out items in order.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownIn.contains(clips[0]) && shownIn.contains(clips[1]); }, kWaitMs));
    EXPECT_EQ(shownIn.value(clips[0], -1), 0);
    EXPECT_EQ(shownIn.value(clips[1], -1), 1);
    // The third clip goes to whichever window finished first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownIn.contains(clips[2]); }, kWaitMs));
    const int third = shownIn.value(clips[2], -1);
    ASSERT_GE(third, 0);
    EXPECT_EQ(windows[third]->windowTitle(), "clip.mov");

    // Then both windows go empty, stay open and keep their last captions.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return windows[0]->player().url().isEmpty() && windows[1]->player().url().isEmpty();
    }, kWaitMs));
    // The counter runs past the end of the list: 2 after start, 3 when one window takes the third
    // clip, then 4 and 5 as each window finds nothing more.
    EXPECT_EQ(nextPlayVideo, 5);
    EXPECT_EQ(controller.windows().size(), 2);
    // The window that did not take the third clip still shows the caption of the clip it played.
    EXPECT_EQ(windows[1 - third]->windowTitle(), third == 0 ? "clip.avi" : "clip.mp4");
    EXPECT_EQ(windows[0]->player().playState(), PlayStateEmpty);
    EXPECT_TRUE(captionFaults.isEmpty()) << captionFaults.join("; ").toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("; ").toStdString();

    form.PushButton2->click();
    // Stop closes the windows as soon as the click returns.
    EXPECT_TRUE(controller.windows().isEmpty());
    EXPECT_EQ(form.PushButton2->text(), "Start Playing");

    // Closing the main window closes every player window.
    form.PushButton2->click();
    // Started again, which gives two windows for closing the main window to take down.
    EXPECT_EQ(controller.windows().size(), 2);
    form.close();
    EXPECT_TRUE(controller.windows().isEmpty());
}

TEST(RealClips, StartPressedWhileThePlayListChangesPlaysTheListItChangesTo)
{
    FakeMessageBoxes boxes;
    qputenv("TESSA_MPV_OPTIONS", "speed=4");
    QTemporaryDir videos;
    // Copies give the stored folder exactly two files.
    ASSERT_TRUE(QFile::copy(clip("mp4"), videos.filePath("a.mp4")));
    ASSERT_TRUE(QFile::copy(clip("avi"), videos.filePath("b.avi")));
    // These settings are saved before Form1 is built, so Form_Load reads them and starts a rebuild
    // of the list from the folder. The loop at the end puts back their defaults for later tests.
    settings::save(settings::Key::FolderList, videos.path() + QStringLiteral("/;"));
    settings::save(settings::Key::MuteAudio, QStringLiteral("1"));
    settings::save(settings::Key::PlayRandomly, QStringLiteral("False"));
    settings::save(settings::Key::PlayInOrder, QStringLiteral("True"));
    Form1 form;
    form.Form_Load();
    form.show();
    PlaybackController &controller = *form.playback;
    const auto urls = [&] {
        QStringList all;
        for (Form2 *window : controller.windows())
            all.append(window->player().url());
        return all.join(QLatin1Char('|')).toStdString();
    };

    // At once after start-up, while its rebuild still scans the stored folder.
    ASSERT_TRUE(form.playListPending());
    // The press comes while the list is still pending. The caption turns at once and the form
    // stays busy until the list is ready and the windows open.
    form.PushButton2->click();
    EXPECT_EQ(form.PushButton2->text(), "Stop");
    EXPECT_TRUE(form.isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.windows().size() == 2; }, kWaitMs));
    // The URLs are joined into one string, so a failure prints both sequences in full.
    EXPECT_EQ(urls(), (QStringList{videos.filePath("b.avi"), videos.filePath("a.mp4")}).join('|').toStdString());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("; ").toStdString();
    // Stopping only once the form is idle keeps the start from running into the stop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isBusy(); }, 5000));
    form.PushButton2->click();
    EXPECT_TRUE(controller.windows().isEmpty());

    // A file taken out of the list just before the press does not play.
    form.ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{clip("mov")}));
    form.ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{clip("flv")}));
    form.CorrelateListviewsWrapper();
    // Two more clips give four items. The wait is for the rebuild to be done, not only for the
    // count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.playList().count() == 4 && !form.playListPending(); }, kWaitMs));
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
    // Delete removes the current item, clip.mov. The press right after it must already use the
    // three that remain.
    QTest::keyClick(form.ListView1, Qt::Key_Delete);
    form.PushButton2->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.windows().size() == 3; }, kWaitMs));
    EXPECT_EQ(urls(), (QStringList{clip("flv"), videos.filePath("b.avi"), videos.filePath("a.mp4")}).join('|').toStdString());
    form.close();
    EXPECT_TRUE(controller.windows().isEmpty());
    // Puts back the defaults of the settings the test changed, so other tests start from the
    // stored defaults.
    for (const settings::Key key : {settings::Key::FolderList, settings::Key::MuteAudio, settings::Key::PlayRandomly,
                                    settings::Key::PlayInOrder})
        settings::save(key, QString::fromLatin1(settings::spec(key).defaultText));
}

TEST(RealClips, KeysAndMenuOfARealPlayerWindow)
{
    FakeMessageBoxes boxes;
    // Empty options let mpv play at normal speed here.
    qputenv("TESSA_MPV_OPTIONS", "");
    // The user's pictures folder, here a temporary one.
    QTemporaryDir pictures;
    // The same file that the fake-player tests write: it points the pictures folder at the
    // temporary one. It is removed near the end.
    QFile userDirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    userDirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures.path()) + "\"\n");
    userDirs.close();

    Form1 form;
    form.Form_Load();
    form.show();
    // Loop and mute are ticked in the options, which later show up as stored settings that the end
    // of the test resets.
    form.options->Check1->setChecked(true); // loop: the clip must not end under the test
    form.options->Check5->setChecked(true); // "Mute audio": volume 0, sound off
    form.ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{clip("mp4")}));
    form.CorrelateListviewsWrapper();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.playList().count() == 1 && !form.playListPending(); }, kWaitMs));
    form.PushButton2->click();
    PlaybackController &controller = *form.playback;
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.windows().size() == 1; }, kWaitMs));
    Form2 *window = controller.windows().first();
    // The controller's windows hold real mpv players here, so the cast reaches engineProperty for
    // reading mpv's own state.
    auto &player = static_cast<MpvVideoPlayer &>(window->player());
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.playState() == PlayStatePlaying; }, kWaitMs));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto engine = [&](const char *name) { return player.engineProperty(name); };

    QTest::keyClick(window, Qt::Key_Up); // sound on from silence: at 50
    // Waits until mpv reports both values, since key actions reach the engine with a delay. Mute
    // is read as "yes" or "no".
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine("volume").toDouble() == 50 && engine("mute") == "no"; }, 10000));
    QTest::keyClick(window, Qt::Key_9);
    // 9 lowers the volume by 5: 50 becomes 45.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine("volume").toDouble() == 45; }, 10000));
    QTest::keyClick(window, Qt::Key_BracketRight);
    // The speed is compared with a tolerance, since the engine's value is a floating-point number.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(engine("speed").toDouble() - 1.1) < 1e-6; }, 10000));
    QTest::keyClick(window, Qt::Key_Backspace);
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine("speed").toDouble() == 1.0; }, 10000));

    QTest::keyClick(window, Qt::Key_Space);
    // Waits for the pause and the end of any seek, so time-pos is steady before the frame step is
    // measured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine("pause") == "yes" && engine("seeking") == "no"; }, 10000));
    const double before = engine("time-pos").toDouble();
    QTest::keyClick(window, Qt::Key_Period);
    // One frame forward must move time-pos by more than 0.02 s, which keeps small timing noise
    // from passing as a step.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine("time-pos").toDouble() > before + 0.02; }, 10000));
    EXPECT_EQ(player.playState(), PlayStatePaused);

    QSignalSpy saved(window, &Form2::snapshotSaved);
    QTest::keyClick(window, Qt::Key_S);
    ASSERT_TRUE(saved.wait(10000));
    const QString path = saved.at(0).at(0).toString();
    // The name starts with the clip's base name and a position under ten seconds, inside the
    // Tessaview subfolder of the pictures folder.
    EXPECT_TRUE(path.startsWith(pictures.path() + QStringLiteral("/Tessaview/clip 0-00-0"))) << path.toStdString();
    // 320 x 240 is the clip's own size, not the window's.
    EXPECT_EQ(QImageReader(path).size(), QSize(320, 240)) << "the video's own size";

    {
        // The menu is destroyed when the block ends, before the engine is waited for.
        const std::unique_ptr<QMenu> menu(window->makeContextMenu());
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("Mute"))
                action->trigger();
        }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine("mute") == "yes"; }, 10000));

    QTest::keyClick(window, Qt::Key_F);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isFullScreen(); }, 10000));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isFullScreen(); }, 10000));

    QTest::keyClick(window, Qt::Key_Q);
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.windows().isEmpty(); }, 10000));
    // Q closed the last window and the start button reads its usual caption again.
    EXPECT_EQ(form.PushButton2->text(), QStringLiteral("Start Playing"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("; ").toStdString();
    userDirs.remove();
    form.close();
    // Loop and mute, ticked above, were stored as settings and are put back to their defaults.
    for (const settings::Key key : {settings::Key::LoopVideos, settings::Key::MuteAudio})
        settings::save(key, QString::fromLatin1(settings::spec(key).defaultText));
}

} // namespace
} // namespace tessa::testing
