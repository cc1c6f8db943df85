// Player windows on media that cannot be played, on special files with video names, on files
// that vanish while they play, and on the odd but good videos that real disks hold: through
// the real engine, every window moves on by the sequencing rules, goes empty when the list is
// used up, and nothing hangs, aborts or shows a message.
#include "fakemessageboxes.h"
#include "form2.h"
#include "mpvplayer.h"
#include "picturecheck.h"
#include "playbackcontroller.h"
#include "playlistsource.h"
#include "playoptions.h"
#include "testpaths.h"
#include "torturetree.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tessa::testing {
namespace {

// Long enough for every failing file (one per second per window) and a few real clips.
constexpr int kWaitMs = 90000;

// "Play only" N windows in order through the given list, with real players.
struct RealPlayback
{
    explicit RealPlayback(QStringList items, int windows, MpvPlayerOptions playerOptions = {})
        : playList(std::move(items)),
          controller(&button, options, playList, nextPlayVideo, {}, mpvVideoPlayerFactory(std::move(playerOptions)))
    {
        options.all = false;
        options.onlyCount = true;
        options.randomly = false;
        options.inOrder = true;
        options.mute = true;
        options.count = QString::number(windows);
        options.height = QStringLiteral("3000");
        options.width = QStringLiteral("3000");
        button.show();
    }
    ~RealPlayback() { controller.closeAll(); }

    QList<Form2 *> windows() const { return controller.windows(); }
    bool allEmpty() const
    {
        for (Form2 *window : windows())
            if (!window->player().url().isEmpty())
                return false;
        return true;
    }

    FakeMessageBoxes boxes;
    PlayOptionValues options;
    FixedPlayList playList;
    std::int32_t nextPlayVideo = 0;
    QPushButton button{QStringLiteral("Start Playing")};
    PlaybackController controller;
};

// Every path the windows were handed, in order. The first ones count too: their play-state
// changes are queued, so they arrive after the windows have been handed over here.
struct HandedOut
{
    explicit HandedOut(const QList<Form2 *> &windows)
    {
        for (Form2 *window : windows) {
            VideoPlayer *player = &window->player();
            QObject::connect(player, &VideoPlayer::playStateChanged, player, [this, player](int state) {
                if (state == PlayStateTransitioning && !player->url().isEmpty())
                    paths.append(player->url());
            });
        }
    }
    QStringList paths;
};

TEST(TortureMedia, WindowsMoveOnPastEveryFileThatCannotPlayThenGoEmpty)
{
    TortureTree tree;
    ASSERT_TRUE(tree.isValid()) << tree.error().toStdString();
    QStringList items{tree.media("zero-bytes.avi"), tree.media("truncated.mp4"), tree.media("junk.wmv"),
                      tree.media("header-only.mov"), tree.media("text.mpg"), tree.media("truncated.avi"),
                      tree.media("missing.mp4"), tree.tree() + QStringLiteral("pipe.avi"),
                      tree.tree() + QStringLiteral("link-to-pipe.wmv"), tree.tree() + QStringLiteral("plain/"),
                      tree.tree() + QStringLiteral("devices/socket.mov"), tree.media("good.mp4")};
    if (tree.hasDevices()) {
        items.insert(3, tree.tree() + QStringLiteral("devices/zero.mp4"));
        items.insert(5, tree.tree() + QStringLiteral("devices/tty.avi"));
        items.insert(7, tree.tree() + QStringLiteral("devices/null.wmv"));
    }
    RealPlayback playback(items, 2, {{{"speed", "100"}}});
    playback.button.click();
    ASSERT_EQ(playback.windows().size(), 2);
    HandedOut handed(playback.windows());

    // Each window takes the next item as its file fails, until the list is used up; then each
    // goes empty with its next end and stays open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return playback.allEmpty(); }, kWaitMs))
        << "still busy with: " << playback.windows()[0]->player().url().toStdString() << " and "
        << playback.windows()[1]->player().url().toStdString();
    EXPECT_EQ(playback.nextPlayVideo, items.size() + 2);
    QStringList sorted = handed.paths;
    sorted.sort();
    QStringList expected = items;
    expected.sort();
    EXPECT_EQ(sorted, expected) << "every item is handed out exactly once";
    EXPECT_EQ(playback.windows().size(), 2);
    for (Form2 *window : playback.windows())
        EXPECT_EQ(window->player().playState(), PlayStateEmpty);
    EXPECT_TRUE(playback.boxes.shown.isEmpty()) << playback.boxes.texts().join(QLatin1Char(';')).toStdString();
}

TEST(TortureMedia, FilesDeletedOrCutShortWhilePlayingEndAndTheWindowMovesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = QStringLiteral(TESSA_TEST_DATA_DIR "/clips/clip.mp4");
    const QString deleted = dir.filePath(QStringLiteral("deleted.mp4"));
    const QString cut = dir.filePath(QStringLiteral("cut.mp4"));
    const QString last = dir.filePath(QStringLiteral("last.avi"));
    ASSERT_TRUE(QFile::copy(source, deleted));
    ASSERT_TRUE(QFile::copy(source, cut));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSA_TEST_DATA_DIR "/clips/clip.avi"), last));

    // One window at twice the normal speed, looping over the list: each file goes while it
    // plays; when the list comes round again, the deleted one fails and the window goes on.
    RealPlayback playback({deleted, cut, last}, 1, {{{"speed", "2"}}});
    playback.options.loop = true;
    playback.button.click();
    ASSERT_EQ(playback.windows().size(), 1);
    VideoPlayer &player = playback.windows()[0]->player();
    HandedOut handed(playback.windows());

    auto playing = [&](const QString &path) {
        return QTest::qWaitFor([&] { return player.url() == path && player.playState() == PlayStatePlaying; }, kWaitMs);
    };
    ASSERT_TRUE(playing(deleted));
    ASSERT_TRUE(QFile::remove(deleted));
    ASSERT_TRUE(playing(cut));
    QTest::qWait(200);
    ASSERT_TRUE(QFile::resize(cut, 0));
    ASSERT_TRUE(playing(last));
    // Round two: the deleted file fails, the emptied one fails, and the window is back at the
    // last one, playing it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return handed.paths.size() >= 6; }, kWaitMs)) << handed.paths.join(' ').toStdString();
    EXPECT_TRUE(playing(last));
    EXPECT_EQ(handed.paths.mid(0, 6), (QStringList{deleted, cut, last, deleted, cut, last}))
        << handed.paths.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(playback.boxes.shown.isEmpty()) << playback.boxes.texts().join(QLatin1Char(';')).toStdString();
}

TEST(TortureMedia, OddVideosPlayInRealWindowsUprightAndNoneEndsTheProgram)
{
    // Sideways phone videos, odd, tiny and extreme sizes, 10-bit and newer codecs, non-square
    // pixels and a file without a picture, each in a player window of its own size. Any of
    // them that made the engine abort would end this test program here.
    const QString odd = QStringLiteral(TESSA_TEST_DATA_DIR "/clips/odd/");
    const QStringList pictures{odd + "rotate-90.mp4",      odd + "rotate-180.mp4",  odd + "rotate-270.mp4",
                               odd + "odd-321x241.avi",    odd + "odd-321x241-rotate-90.mp4",
                               odd + "one-pixel.mp4",      odd + "one-pixel.avi",   odd + "wide-2048x16.mp4",
                               odd + "tall-16x2048.mp4",   odd + "h264-10bit.mp4",  odd + "hevc-10bit.mp4",
                               odd + "vp9.mp4",            odd + "vp9.mkv",         odd + "av1.mp4",
                               odd + "non-square-pixels.mp4"};
    const QString soundOnly = odd + "sound-only.mp4";
    QStringList items = pictures;
    items.insert(4, soundOnly);
    for (const QString &path : std::as_const(items))
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    RealPlayback playback(items, 3);
    playback.options.width = QStringLiteral("3015"); // odd sizes of window too: 201 pixels
    playback.options.height = QStringLiteral("2985");
    playback.button.click();
    ASSERT_EQ(playback.windows().size(), 3);
    HandedOut handed(playback.windows());

    // Per file: whether a picture of its own was painted while its window held it, and what the
    // quarters of a sideways clip showed.
    QHash<QString, bool> painted;
    QHash<QString, QString> quarters;
    QHash<Form2 *, QString> heldUrl;
    QHash<Form2 *, quint64> framesAtLoad;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (Form2 *window : playback.windows()) {
            auto &player = static_cast<MpvVideoPlayer &>(window->player());
            const QString url = player.url();
            if (url != heldUrl.value(window)) {
                heldUrl[window] = url;
                framesAtLoad[window] = player.framesShown();
            }
            if (url.isEmpty() || player.framesShown() <= framesAtLoad.value(window))
                continue;
            painted[url] = true;
            if (url.contains(QLatin1String("/rotate-")) && !quarters.contains(url)) {
                const QImage frame = player.currentFrame();
                const double aspect = url.endsWith(QLatin1String("180.mp4")) ? 16.0 / 9.0 : 9.0 / 16.0;
                quarters[url] = quarterColours(frame, fittedPicture(frame.size(), aspect));
            }
        }
    });
    watch.start();

    EXPECT_TRUE(QTest::qWaitFor([&] { return playback.allEmpty(); }, kWaitMs))
        << "still busy with: " << playback.windows()[0]->player().url().toStdString();
    watch.stop();
    QStringList sorted = handed.paths;
    sorted.sort();
    QStringList expected = items;
    expected.sort();
    EXPECT_EQ(sorted, expected) << "every file is handed out exactly once";
    for (const QString &path : pictures)
        EXPECT_TRUE(painted.value(path)) << "no picture of " << path.toStdString();
    EXPECT_FALSE(painted.value(soundOnly)) << "a file without a picture shows none";
    EXPECT_EQ(quarters.value(odd + "rotate-90.mp4").toStdString(), "green white red blue");
    EXPECT_EQ(quarters.value(odd + "rotate-180.mp4").toStdString(), "white blue green red");
    EXPECT_EQ(quarters.value(odd + "rotate-270.mp4").toStdString(), "blue red white green");
    EXPECT_TRUE(playback.boxes.shown.isEmpty()) << playback.boxes.texts().join(QLatin1Char(';')).toStdString();
}

TEST(TortureMedia, OddVideosInViewsOfExtremeShapes)
{
    // Every odd file again, each in turn, in pictures one pixel high, one pixel wide, a single
    // pixel and a few pixels: scaling them into such shapes must not end the program either.
    const QDir odd(QStringLiteral(TESSA_TEST_DATA_DIR "/clips/odd"));
    QStringList files;
    for (const QString &name : odd.entryList(QDir::Files, QDir::Name))
        files.append(odd.filePath(name));
    ASSERT_GE(files.size(), 15);
    const QList<QSize> shapes{{1, 1}, {1, 300}, {300, 1}, {7, 5}};
    struct Run
    {
        std::unique_ptr<MpvVideoPlayer> player;
        int next = 0;
        QStringList ended;
    };
    std::vector<Run> runs;
    MpvPlayerOptions options;
    options.readEnvironment = false;
    options.extra = {{"speed", "4"}};
    for (const QSize &shape : shapes) {
        Run run{std::make_unique<MpvVideoPlayer>(nullptr, options), 0, {}};
        run.player->setUiMode(QStringLiteral("none"));
        run.player->setMute(true);
        run.player->widget()->resize(shape);
        run.player->widget()->move(10 + 310 * int(runs.size()), 10);
        run.player->widget()->show();
        runs.push_back(std::move(run));
    }
    for (Run &run : runs) {
        MpvVideoPlayer *player = run.player.get();
        QObject::connect(player, &VideoPlayer::playStateChanged, player, [&run, &files, player](int) {
            if (player->playState() != PlayStateMediaEnded)
                return;
            run.ended.append(player->url());
            if (++run.next < files.size())
                player->setUrl(files[run.next]);
        });
        player->setUrl(files.first());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(runs.begin(), runs.end(), [&](const Run &run) { return run.ended.size() == files.size(); });
    }, kWaitMs));
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].ended.join(QLatin1Char(' ')).toStdString(), files.join(QLatin1Char(' ')).toStdString())
            << shapes[int(i)].width() << "x" << shapes[int(i)].height();
        EXPECT_EQ(runs[i].player->currentFrame().size(), shapes[int(i)] * runs[i].player->videoView()->devicePixelRatio());
    }
}

} // namespace
} // namespace tessa::testing
