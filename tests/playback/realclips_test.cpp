// Player windows on real clips through libmpv, started from the real main window: the
// in-order queue of a "Play only" start.
#include "fakemessageboxes.h"
#include "form1.h"
#include "form2.h"
#include "mpvplayer.h"
#include "optionspanel.h"
#include "playbackcontroller.h"
#include "settingsstore.h"
#include "testpaths.h"

#include <QCheckBox>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tessa::testing {
namespace {

QString clip(const char *extension)
{
    return QStringLiteral(TESSA_TEST_DATA_DIR "/clips/clip.") + QLatin1String(extension);
}

TEST(RealClips, PlayOnlyTwoInOrderShowTheFirstTwoThenTheThirdThenGoEmpty)
{
    FakeMessageBoxes boxes;
    // Four times the normal speed: each three-second clip plays for under a second.
    qputenv("TESSA_MPV_OPTIONS", "speed=4");
    Form1 form;
    form.Form_Load();
    form.show();
    form.options->Option2->click();
    form.options->Text4->setText(QStringLiteral("2"));
    form.options->Option4->click();
    form.options->Check1->setChecked(false);
    form.options->Check5->setChecked(true);
    form.options->Text1->setText(QStringLiteral("4800"));
    form.options->Text2->setText(QStringLiteral("4800"));
    const QStringList clips{clip("mp4"), clip("avi"), clip("mov")};
    for (const QString &path : clips)
        form.ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{path}));
    form.CorrelateListviewsWrapper();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.playList().count() == 3 && !form.isBusy(); }, 20000));
    PlaybackController &controller = *form.playback;
    const std::int32_t &nextPlayVideo = form.NextPlayVideo;

    // What each window shows: a clip counts as shown once new frames were painted while the
    // window held it, and every caption must name the clip its window holds.
    QHash<QString, int> shownIn; // clip -> window that showed it
    QStringList captionFaults;
    QHash<Form2 *, quint64> framesAtLoad;
    QHash<Form2 *, QString> lastUrl;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QList<Form2 *> windows = controller.windows();
        for (int i = 0; i < windows.size(); ++i) {
            Form2 *form = windows[i];
            const QString url = form->player().url();
            const quint64 frames = form->player().framesShown();
            if (url != lastUrl.value(form)) {
                lastUrl[form] = url;
                framesAtLoad[form] = frames;
            }
            if (url.isEmpty())
                continue;
            if (form->player().playState() == PlayStatePlaying && form->windowTitle() != FileNameFromPath(url))
                captionFaults.append(form->windowTitle() + " playing " + url);
            if (frames > framesAtLoad.value(form) && !shownIn.contains(url))
                shownIn.insert(url, i);
        }
    });
    watch.start();

    form.PushButton2->click();
    const QList<Form2 *> windows = controller.windows();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->windowTitle(), "clip.mp4");
    EXPECT_EQ(windows[1]->windowTitle(), "clip.avi");
    EXPECT_EQ(nextPlayVideo, 2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(windows[0]));

    EXPECT_TRUE(QTest::qWaitFor([&] { return shownIn.contains(clips[0]) && shownIn.contains(clips[1]); }, 20000));
    EXPECT_EQ(shownIn.value(clips[0], -1), 0);
    EXPECT_EQ(shownIn.value(clips[1], -1), 1);
    // The third clip goes to whichever window finished first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownIn.contains(clips[2]); }, 20000));
    const int third = shownIn.value(clips[2], -1);
    ASSERT_GE(third, 0);
    EXPECT_EQ(windows[third]->windowTitle(), "clip.mov");

    // Then both windows go empty, stay open and keep their last captions.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return windows[0]->player().url().isEmpty() && windows[1]->player().url().isEmpty();
    }, 20000));
    EXPECT_EQ(nextPlayVideo, 5);
    EXPECT_EQ(controller.windows().size(), 2);
    EXPECT_EQ(windows[1 - third]->windowTitle(), third == 0 ? "clip.avi" : "clip.mp4");
    EXPECT_EQ(windows[0]->player().playState(), PlayStateEmpty);
    EXPECT_TRUE(captionFaults.isEmpty()) << captionFaults.join("; ").toStdString();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("; ").toStdString();

    form.PushButton2->click();
    EXPECT_TRUE(controller.windows().isEmpty());
    EXPECT_EQ(form.PushButton2->text(), "Start Playing");

    // Closing the main window closes every player window.
    form.PushButton2->click();
    EXPECT_EQ(controller.windows().size(), 2);
    form.close();
    EXPECT_TRUE(controller.windows().isEmpty());
}

TEST(RealClips, StartPressedWhileThePlayListChangesPlaysTheListItChangesTo)
{
    FakeMessageBoxes boxes;
    qputenv("TESSA_MPV_OPTIONS", "speed=4");
    QTemporaryDir videos;
    ASSERT_TRUE(QFile::copy(clip("mp4"), videos.filePath("a.mp4")));
    ASSERT_TRUE(QFile::copy(clip("avi"), videos.filePath("b.avi")));
    settings::save(settings::Key::Listview5, videos.path() + QStringLiteral("/;"));
    settings::save(settings::Key::Check5, QStringLiteral("1"));
    settings::save(settings::Key::Option3, QStringLiteral("False"));
    settings::save(settings::Key::Option4, QStringLiteral("True"));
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
    form.PushButton2->click();
    EXPECT_EQ(form.PushButton2->text(), "Stop");
    EXPECT_TRUE(form.isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.windows().size() == 2; }, 20000));
    EXPECT_EQ(urls(), (QStringList{videos.filePath("b.avi"), videos.filePath("a.mp4")}).join('|').toStdString());
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.texts().join("; ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isBusy(); }, 5000));
    form.PushButton2->click();
    EXPECT_TRUE(controller.windows().isEmpty());

    // A file taken out of the list just before the press does not play.
    form.ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{clip("mov")}));
    form.ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{clip("flv")}));
    form.CorrelateListviewsWrapper();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.playList().count() == 4 && !form.playListPending(); }, 20000));
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
    QTest::keyClick(form.ListView1, Qt::Key_Delete);
    form.PushButton2->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.windows().size() == 3; }, 20000));
    EXPECT_EQ(urls(), (QStringList{clip("flv"), videos.filePath("b.avi"), videos.filePath("a.mp4")}).join('|').toStdString());
    form.close();
    EXPECT_TRUE(controller.windows().isEmpty());
    for (const settings::Key key : {settings::Key::Listview5, settings::Key::Check5, settings::Key::Option3,
                                    settings::Key::Option4})
        settings::save(key, QString::fromLatin1(settings::spec(key).defaultText));
}

} // namespace
} // namespace tessa::testing
