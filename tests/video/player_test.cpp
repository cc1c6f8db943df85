// The real player on real clips: the play-state sequences that the player window and the
// sequencing rules rely on, failures, teardown and the controls.
#include "controlbar.h"
#include "mpvplayer.h"
#include "picturecheck.h"
#include "testpaths.h"
#include "videoview.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace tessa;
using tessa::testing::fittedPicture;
using tessa::testing::quarterColours;

namespace {

// Every wait ends as soon as what it waits for is there; the deadline is for a machine that is
// slow, loaded or running under the sanitizers.
constexpr int kWaitMs = 60000;

QString clip(const QString &extension)
{
    return QStringLiteral(TESSA_TEST_DATA_DIR "/clips/clip.") + extension;
}

QString oddClip(const char *name)
{
    return QStringLiteral(TESSA_TEST_DATA_DIR "/clips/odd/") + QLatin1String(name);
}

MpvPlayerOptions optionsWith(QList<MpvOption> extra = {})
{
    MpvPlayerOptions options;
    options.readEnvironment = false;
    options.extra = std::move(extra);
    return options;
}

// A player shown in a window of its own, with every play-state change it raises.
struct Player
{
    explicit Player(MpvPlayerOptions options = optionsWith(), QSize size = QSize(320, 270))
        : player(std::make_unique<MpvVideoPlayer>(nullptr, options))
    {
        QObject::connect(player.get(), &VideoPlayer::playStateChanged, player.get(), [this](int state) {
            // The handler always reads the state afresh; record both to check they agree.
            states.append(state);
            statesRead.append(player->playState());
        });
        player->widget()->resize(size);
        player->widget()->show();
    }

    bool waitForStates(int count, int ms = kWaitMs)
    {
        return QTest::qWaitFor([&] { return states.size() >= count; }, ms);
    }
    bool waitForState(int state, int ms = kWaitMs)
    {
        return QTest::qWaitFor([&] { return states.contains(state); }, ms);
    }
    MpvVideoPlayer *operator->() const { return player.get(); }

    std::unique_ptr<MpvVideoPlayer> player;
    QList<int> states;
    QList<int> statesRead;
};

using States = QList<int>;

// Most sequences are checked at normal speed on the three-second clip, looping where the
// clip must not end under the test's feet.
const QString kClip = clip(QStringLiteral("mp4"));

} // namespace

// ---------------------------------------------------------------------------------------
// Every supported format plays and ends.

class EveryFormat : public ::testing::TestWithParam<const char *>
{
};

TEST_P(EveryFormat, PlaysWithAPictureThenEndsWithMediaEndedOnly)
{
    Player p(optionsWith({{"speed", "100"}}));
    p->setUrl(clip(QString::fromLatin1(GetParam())));
    EXPECT_EQ(p->playState(), PlayStateTransitioning); // at once, before any event
    ASSERT_TRUE(p.waitForState(PlayStateMediaEnded)) << p.states.size();
    EXPECT_EQ(p.states, (States{PlayStateTransitioning, PlayStatePlaying, PlayStateMediaEnded}));
    EXPECT_EQ(p.statesRead, p.states);
    EXPECT_GT(p->duration(), 2.5);
    EXPECT_LT(p->duration(), 3.5);
    EXPECT_EQ(p->url(), clip(QString::fromLatin1(GetParam())));

    // The clip's colour bars reach the picture: its top left is light grey, not black.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesRendered() > 0; }, kWaitMs));
    const QImage frame = p->currentFrame();
    ASSERT_FALSE(frame.isNull());
    const QColor corner = frame.pixelColor(frame.width() / 10, frame.height() / 4);
    EXPECT_GT(corner.lightness(), 120) << corner.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Clips, EveryFormat, ::testing::Values("wmv", "flv", "avi", "mpg", "mpeg", "mov", "mp4"));

// ---------------------------------------------------------------------------------------
// The sequence table where it rests on the engine itself (the rest of it, on this player and
// the fake one alike: playstates_test.cpp).

TEST(PlayStates, SeekRaisesNothingAndSeekingPastTheEndEnds)
{
    Player p;
    p->setUrl(kClip);
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));
    QList<double> positions;
    QObject::connect(p.player.get(), &MpvVideoPlayer::positionChanged, [&](double s) { positions.append(s); });

    p->setCurrentPosition(1.5);
    EXPECT_EQ(p->currentPosition(), 1.5); // at once
    // The engine reports positions from the new place on, and playing goes on from there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !positions.isEmpty() && positions.last() > 1.7; }, kWaitMs));
    EXPECT_EQ(p.states, (States{9, 3}));

    // A random start may land up to a second past the end: that ends the video.
    p->setCurrentPosition(p->duration() + 0.8);
    ASSERT_TRUE(p.waitForState(PlayStateMediaEnded));
    EXPECT_EQ(p.states, (States{9, 3, 8}));
}

TEST(PlayStates, LoopWrapsWithoutAnEnd)
{
    Player p(optionsWith({{"speed", "8"}}));
    p->setLoop(true);
    p->setUrl(kClip);
    int wraps = 0;
    double last = 0;
    QObject::connect(p.player.get(), &MpvVideoPlayer::positionChanged, [&](double s) {
        if (s + 1.0 < last)
            ++wraps;
        last = s;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return wraps >= 3; }, kWaitMs));
    EXPECT_EQ(p.states, (States{9, 3}));
    EXPECT_EQ(p->playState(), PlayStatePlaying);

    // Turning the loop off lets the video end as usual.
    p->setLoop(false);
    ASSERT_TRUE(p.waitForState(PlayStateMediaEnded));
    EXPECT_EQ(p.states, (States{9, 3, 8}));
}

TEST(PlayStates, EveryFileLoadedAtAnEndPlaysToItsEnd)
{
    // As a window with a queue does: each end loads the next file at once. The engine pauses
    // at an end a moment after reporting it; that pause must never hold the next file.
    Player p(optionsWith({{"speed", "4"}}), QSize(40, 30));
    const QStringList files{oddClip("one-pixel.mp4"), oddClip("wide-2048x16.mp4")};
    constexpr int kLoads = 24;
    int loads = 1;
    QObject::connect(p.player.get(), &VideoPlayer::playStateChanged, p.player.get(), [&](int) {
        if (p->playState() == PlayStateMediaEnded && loads < kLoads)
            p->setUrl(files[loads++ % 2]);
    });
    p->setUrl(files[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p.states.count(PlayStateMediaEnded) == kLoads; }, kWaitMs))
        << loads << " loads, " << p.states.count(PlayStateMediaEnded) << " ends; the last at "
        << p->engineProperty("time-pos").toStdString() << " s, pause " << p->engineProperty("pause").toStdString();
}

// ---------------------------------------------------------------------------------------
// Volume and mute.

TEST(Sound, VolumeIsClampedAndReachesTheEngineAsDoesMute)
{
    Player p;
    p->setUrl(kClip);
    const struct
    {
        int asked;
        int kept;
    } cases[] = {{37, 37}, {150, 100}, {-5, 0}, {100, 100}, {0, 0}};
    for (const auto &c : cases) {
        p->setVolume(c.asked);
        EXPECT_EQ(p->volume(), c.kept);
        EXPECT_TRUE(QTest::qWaitFor([&] { return p->engineProperty("volume").toDouble() == c.kept; }, kWaitMs)) << c.asked;
    }
    EXPECT_FALSE(p->mute());
    p->setMute(true);
    EXPECT_TRUE(p->mute());
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->engineProperty("mute") == "yes"; }, kWaitMs));
    p->setMute(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->engineProperty("mute") == "no"; }, kWaitMs));
}

TEST(Sound, AMutedVideoDecodesNoSoundAndUnmutingBringsItBackWhereThePictureIs)
{
    Player p;
    p->setLoop(true);
    p->setMute(true); // as "Mute audio" leaves a player before it starts
    p->setUrl(kClip);
    const auto position = [&] { return p->engineProperty("time-pos").toDouble(); };
    const auto soundCodec = [&] { return p->engineProperty("audio-codec"); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesRendered() >= 10 && position() > 0.3; }, kWaitMs));
    EXPECT_EQ(p->engineProperty("aid"), "no");
    EXPECT_EQ(soundCodec(), "");

    // Unmuted by the control bar's button, as the M key does.
    const double before = position();
    QTest::mouseClick(p->controlBar()->findChild<QAbstractButton *>(QStringLiteral("mute")), Qt::LeftButton);
    ASSERT_FALSE(p->mute());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !soundCodec().isEmpty(); }, kWaitMs));
    EXPECT_EQ(p->engineProperty("mute"), "no");
    // Playing on from where it was: neither started again nor stalled.
    const double after = position();
    EXPECT_GE(after, before);
    EXPECT_LT(after, before + 1.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return position() > after + 0.3 || position() < after - 1; }, kWaitMs));
    EXPECT_EQ(p->engineProperty("pause"), "no");

    // Muted while playing: the sound decoder goes at once.
    p->setMute(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return soundCodec().isEmpty(); }, kWaitMs));
}

TEST(Sound, AMutedFileOfSoundAlonePlaysToItsEnd)
{
    // Without its sound track a file with no picture would have nothing to play and fail.
    Player p;
    p->setMute(true);
    p->setUrl(oddClip("sound-only.mp4"));
    ASSERT_TRUE(p.waitForState(PlayStateMediaEnded));
    EXPECT_FALSE(p->failedToLoad());
    EXPECT_GT(p->duration(), 0.5);
}

// ---------------------------------------------------------------------------------------
// Decoding as small as the picture is shown.

TEST(Decoding, SmallPicturesSkipDeblockingAndAResizedViewDecidesAgainWithoutABreak)
{
    // upright.mp4 is 1280x720: in a 320x270 view it is drawn at a quarter of its size.
    Player p(optionsWith(), QSize(320, 270));
    p->setUiMode(QStringLiteral("none"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->widget()));
    p->setLoop(true);
    p->setUrl(oddClip("upright.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesRendered() >= 3; }, kWaitMs));
    EXPECT_EQ(p->engineProperty("vd-lavc-skiploopfilter"), "all");
    EXPECT_EQ(p->engineProperty("zimg-scaler"), "bilinear");
    EXPECT_EQ(p->engineProperty("zimg-threads"), "1");

    // Larger than the video (full screen, say): the decoder opens again with the filter, the
    // picture is drawn with the sharp scaler, and every picture meanwhile is the video's, never
    // black.
    QStringList seen;
    QObject::connect(p.player.get(), &MpvVideoPlayer::positionChanged, [&] {
        const QImage frame = p->currentFrame();
        seen.append(quarterColours(frame, fittedPicture(frame.size(), 16.0 / 9.0)));
    });
    p->widget()->resize(1400, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->engineProperty("vd-lavc-skiploopfilter") == "default"; }, kWaitMs));
    EXPECT_EQ(p->engineProperty("zimg-scaler"), "lanczos");
    EXPECT_EQ(p->engineProperty("zimg-threads"), "auto");
    const quint64 rendered = p->framesRendered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesRendered() >= rendered + 10; }, kWaitMs));
    EXPECT_EQ(p->engineProperty("vid"), "1");
    EXPECT_EQ(seen.filter(QStringLiteral("red green blue white")).size(), seen.size()) << seen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(p->playState(), PlayStatePlaying);

    // A video that fills the view starts with the filter.
    p->setUrl(clip(QStringLiteral("mp4")));
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));
    EXPECT_EQ(p->engineProperty("vd-lavc-skiploopfilter"), "default");
}

TEST(Decoding, ScalingTheOptionsFixIsLeftAsItIs)
{
    Player p(optionsWith({{"zimg-scaler", "spline36"}}), QSize(320, 270));
    p->setUiMode(QStringLiteral("none"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->widget()));
    p->setUrl(oddClip("upright.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesRendered() >= 3; }, kWaitMs));
    EXPECT_EQ(p->engineProperty("vd-lavc-skiploopfilter"), "all");
    EXPECT_EQ(p->engineProperty("zimg-scaler"), "spline36");
    EXPECT_EQ(p->engineProperty("zimg-threads"), "auto");
}

TEST(Decoding, DeblockingFixedByTheOptionsLeavesTheScalingToTheViewsSize)
{
    Player p(optionsWith({{"vd-lavc-skiploopfilter", "default"}}), QSize(320, 270));
    p->setUiMode(QStringLiteral("none"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->widget()));
    p->setLoop(true);
    p->setUrl(oddClip("upright.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesRendered() >= 3; }, kWaitMs));
    EXPECT_EQ(p->engineProperty("zimg-scaler"), "bilinear");
    p->widget()->resize(1400, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->engineProperty("zimg-scaler") == "lanczos"; }, kWaitMs));
    EXPECT_EQ(p->engineProperty("vd-lavc-skiploopfilter"), "default");
}

// ---------------------------------------------------------------------------------------
// Files that cannot be played end like videos that ended, no sooner than a second after
// their load began (a missing file, on this player and the fake one alike: playstates_test.cpp).

class Unplayable : public ::testing::TestWithParam<const char *>
{
protected:
    QString make(const QString &kind)
    {
        const QString path = dir.filePath(QStringLiteral("bad.mp4"));
        if (kind == QLatin1String("folder")) {
            QDir(dir.path()).mkpath(QStringLiteral("folder.mp4"));
            QFile::copy(kClip, dir.filePath(QStringLiteral("folder.mp4/inside.mp4")));
            return dir.filePath(QStringLiteral("folder.mp4"));
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("junk"))
            file.write(QByteArray(4096, 'j'));
        else if (kind == QLatin1String("playlist"))
            file.write(("#EXTM3U\n" + kClip + "\n").toUtf8());
        else if (kind == QLatin1String("stream-playlist")) // HLS that names another file
            file.write(("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:3\n#EXTINF:3.0,\n" + clip("mpg") +
                        "\n#EXT-X-ENDLIST\n").toUtf8());
        else if (kind == QLatin1String("truncated-header")) {
            QFile source(kClip);
            EXPECT_TRUE(source.open(QIODevice::ReadOnly));
            file.write(source.read(200).right(150)); // header cut away
        }
        return path;
    }
    QTemporaryDir dir;
};

TEST_P(Unplayable, EndsWithTransitioningThenMediaEndedAfterASecond)
{
    Player p;
    const QString path = make(QString::fromLatin1(GetParam()));
    QElapsedTimer clock;
    clock.start();
    p->setUrl(path);
    EXPECT_EQ(p->playState(), PlayStateTransitioning);
    ASSERT_TRUE(p.waitForState(PlayStateMediaEnded));
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_EQ(p.states, (States{PlayStateTransitioning, PlayStateMediaEnded}));
    EXPECT_EQ(p->url(), path);
    EXPECT_EQ(p->duration(), 0.0);
    EXPECT_TRUE(p->failedToLoad());

    // The same player then plays a good file as usual.
    p->setUrl(kClip);
    EXPECT_FALSE(p->failedToLoad());
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));
    EXPECT_EQ(p.states, (States{9, 8, 9, 3}));
    EXPECT_FALSE(p->failedToLoad());
}

INSTANTIATE_TEST_SUITE_P(Files, Unplayable,
                         ::testing::Values("empty", "junk", "folder", "playlist", "stream-playlist", "truncated-header"));

// ---------------------------------------------------------------------------------------
// Many players, torn down in any order and in any state, without blocking.

class Teardown : public ::testing::TestWithParam<std::vector<int>>
{
};

TEST_P(Teardown, PlayersInEveryStateGoInAnyOrder)
{
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < 5; ++i)
        players.push_back(std::make_unique<Player>(optionsWith(), QSize(160, 140)));
    players[0]->player->setLoop(true);
    players[0]->player->setUrl(kClip); // playing
    players[1]->player->setLoop(true);
    players[1]->player->setUrl(clip(QStringLiteral("wmv"))); // paused below
    players[3]->player->setUrl(QStringLiteral("/nonexistent/clip.mp4")); // failing, its end pending
    // players[4] stays empty
    ASSERT_TRUE(players[0]->waitForState(PlayStatePlaying));
    ASSERT_TRUE(players[1]->waitForState(PlayStatePlaying));
    players[1]->player->pause();
    players[2]->player->setUrl(clip(QStringLiteral("mpeg"))); // still loading when it goes

    for (int index : GetParam()) {
        players[index].reset();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(MpvVideoPlayer::waitForTeardown(kWaitMs));
    EXPECT_EQ(MpvVideoPlayer::pendingTeardowns(), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, Teardown,
                         ::testing::Values(std::vector<int>{0, 1, 2, 3, 4}, std::vector<int>{4, 3, 2, 1, 0},
                                           std::vector<int>{2, 0, 4, 1, 3}));

TEST(Teardown, APlayerWaitingOnAPipeGoesCleanly)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    {
        Player p;
        p->setUrl(fifo);
        QCoreApplication::processEvents();
        // Destroyed while the engine waits for the pipe's writer.
    }
    // Should the engine's open still wait, give it a writer so its teardown can finish.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    EXPECT_TRUE(MpvVideoPlayer::waitForTeardown(kWaitMs));
}

// ---------------------------------------------------------------------------------------
// Quiet: nothing on stderr from the engine, with or without a sound device.

namespace {
// Qt's own messages (the offscreen platform has a few) are kept apart from what the engine
// and its libraries write straight to stderr; ours are counted.
QStringList videoMessages;
void keepMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category).startsWith("tessa.video"))
        videoMessages.append(message);
}


// What the process writes to stderr while `run` runs, and our own video messages meanwhile.
void captureStderr(const std::function<void()> &run, QByteArray *written)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("stderr.txt"));
    videoMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);
    run();
    MpvVideoPlayer::waitForTeardown(kWaitMs);
    fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    qInstallMessageHandler(previous);
    QFile output(log);
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    *written = output.readAll();
}
} // namespace

TEST(Quiet, PlayingAndFailingWriteNothingToStderr)
{
    QTemporaryDir dir;
    QByteArray written;
    captureStderr(
        [&] {
            // The built-in options alone: whatever sound device this machine has, or none.
            Player p(optionsWith({{"speed", "20"}}));
            p->setUrl(kClip);
            p.waitForState(PlayStateMediaEnded);
            p->setUrl(dir.filePath(QStringLiteral("missing.avi")));
            p.waitForStates(4);
        },
        &written);
    EXPECT_EQ(written, QByteArray());
    EXPECT_TRUE(videoMessages.isEmpty()) << videoMessages.join(QLatin1Char('\n')).toStdString();
}

class QuietGpu : public ::testing::TestWithParam<const char *>
{
};

// Each GPU decoder that a machine's devices may choose, forced where there is no such GPU (as
// here): the engine decodes in software instead, and nothing reaches stderr.
TEST_P(QuietGpu, AMissingGpuFallsBackToSoftwareSilently)
{
    QByteArray written;
    captureStderr(
        [&] {
            Player p(optionsWith({{"hwdec", GetParam()}}));
            p->setUrl(kClip);
            ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesRendered() >= 5; }, kWaitMs));
            EXPECT_EQ(p->engineProperty("hwdec"), GetParam());
            if (p->engineProperty("hwdec-current") != "no")
                GTEST_SKIP() << "this machine decodes with " << GetParam();
        },
        &written);
    EXPECT_EQ(written, QByteArray());
    EXPECT_TRUE(videoMessages.isEmpty()) << videoMessages.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Decoders, QuietGpu, ::testing::Values("vaapi-copy", "nvdec-copy"));

// ---------------------------------------------------------------------------------------
// The widget: the control bar drives the engine with the mouse; a click on the picture
// raises clicked(); "none" shows the picture alone.

TEST(Widget, ControlBarWorksWithTheMouse)
{
    Player p(optionsWith(), QSize(400, 300));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->widget()));
    p->setLoop(true);
    p->setUrl(kClip);
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));
    ControlBar *bar = p->controlBar();
    ASSERT_TRUE(bar->isVisible());
    auto child = [&](const char *name) { return bar->findChild<QWidget *>(QString::fromLatin1(name)); };

    QTest::mouseClick(child("playPause"), Qt::LeftButton);
    EXPECT_EQ(p->playState(), PlayStatePaused);
    QTest::mouseClick(child("playPause"), Qt::LeftButton);
    EXPECT_EQ(p->playState(), PlayStatePlaying);
    QTest::mouseClick(child("stop"), Qt::LeftButton);
    EXPECT_EQ(p->playState(), PlayStateStopped);
    EXPECT_EQ(bar->timeText(), QStringLiteral("0:00 / 0:03"));

    QWidget *seek = child("seek");
    QTest::mouseClick(seek, Qt::LeftButton, {}, QPoint(seek->width() * 3 / 4, seek->height() / 2));
    EXPECT_NEAR(p->currentPosition(), 2.25, 0.4);
    EXPECT_EQ(p->playState(), PlayStateStopped); // a seek changes no state
    EXPECT_EQ(bar->timeText(), QStringLiteral("0:02 / 0:03"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(p->engineProperty("time-pos").toDouble() - p->currentPosition()) < 0.1; }, kWaitMs));

    QTest::mouseClick(child("mute"), Qt::LeftButton);
    EXPECT_TRUE(p->mute());
    QWidget *volume = child("volume");
    QTest::mouseClick(volume, Qt::LeftButton, {}, QPoint(0, volume->height() / 2));
    EXPECT_EQ(p->volume(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->engineProperty("volume").toDouble() == 0; }, kWaitMs));
    // Sound turned on at volume 0 would stay silent: it comes back at the design volume.
    QTest::mouseClick(child("mute"), Qt::LeftButton);
    EXPECT_FALSE(p->mute());
    EXPECT_EQ(p->volume(), 50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->engineProperty("volume").toDouble() == 50; }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->engineProperty("mute") == "no"; }, kWaitMs));
    EXPECT_EQ(p.states, (States{9, 3, 2, 3, 1}));
}

TEST(Widget, ClickOnThePictureRaisesClickedButNotOnTheBar)
{
    Player p(optionsWith(), QSize(320, 270));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->widget()));
    QSignalSpy clicked(p.player.get(), &VideoPlayer::clicked);
    QTest::mouseClick(p->controlBar(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(p->videoView(), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0); // raised from the event loop, not inside the mouse event
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, kWaitMs));

    p->setUiMode(QStringLiteral("none"));
    EXPECT_EQ(p->uiMode(), QStringLiteral("none"));
    EXPECT_FALSE(p->controlBar()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->videoView()->size() == p->widget()->size(); }, kWaitMs));
    QTest::mouseClick(p->videoView(), Qt::LeftButton, {}, QPoint(300, 260));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 2; }, kWaitMs));

    p->setUiMode(QStringLiteral("full"));
    EXPECT_TRUE(p->controlBar()->isVisible());
}

TEST(Widget, AClickHandlerMayDestroyThePlayer)
{
    auto p = std::make_unique<Player>();
    p->player->setLoop(true);
    p->player->setUrl(kClip);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->player->widget()));
    bool handled = false;
    QObject::connect(p->player.get(), &VideoPlayer::clicked, [&] {
        handled = true;
        p.reset(); // what a window that closes on a click does
    });
    QTest::mouseClick(p->player->videoView(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, kWaitMs));
    EXPECT_FALSE(p);
    EXPECT_TRUE(MpvVideoPlayer::waitForTeardown(kWaitMs));
}

TEST(Widget, PicturesArePaintedAtTheViewsSize)
{
    Player p(optionsWith(), QSize(360, 200));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->widget()));
    p->setUiMode(QStringLiteral("none"));
    p->setLoop(true);
    p->setUrl(kClip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesShown() >= 5; }, kWaitMs));
    EXPECT_EQ(p->currentFrame().size(), p->videoView()->size() * p->videoView()->devicePixelRatio());
    p->widget()->resize(200, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->currentFrame().size() == QSize(200, 300); }, kWaitMs));
}

// ---------------------------------------------------------------------------------------
// What the picture shows: videos stored sideways upright, black for a file without a
// picture, and never more pixels than the screen shows of the view.

struct Turned
{
    const char *file;
    bool portrait;       // the picture is shown turned by a quarter
    const char *quarters; // what the four quarters show, upright, row by row
};

void PrintTo(const Turned &turned, std::ostream *out)
{
    *out << turned.file;
}

class Rotation : public ::testing::TestWithParam<Turned>
{
};

TEST_P(Rotation, TaggedVideosPlayUprightInTheViewsShape)
{
    // Phone videos are stored as landscape pictures with a tag that says how to turn them.
    const Turned turned = GetParam();
    Player p(optionsWith(), QSize(320, 240));
    p->setUiMode(QStringLiteral("none"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->widget()));
    p->setLoop(true);
    p->setUrl(oddClip(turned.file));
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesShown() >= 3; }, kWaitMs));
    const QImage frame = p->currentFrame();
    ASSERT_EQ(frame.size(), p->videoView()->size() * p->videoView()->devicePixelRatio());
    // A 16:9 picture, or 9:16 once turned, fitted whole into the view.
    const QRect picture = fittedPicture(frame.size(), turned.portrait ? 9.0 / 16.0 : 16.0 / 9.0);
    EXPECT_EQ(quarterColours(frame, picture).toStdString(), turned.quarters);
    if (turned.portrait) {
            EXPECT_EQ(tessa::testing::colourName(frame.pixelColor(picture.left() / 2, frame.height() / 2)).toStdString(), "black");
        EXPECT_EQ(tessa::testing::colourName(frame.pixelColor((picture.right() + frame.width()) / 2, frame.height() / 2)).toStdString(),
                  "black");
    }
    EXPECT_EQ(p.states, (States{PlayStateTransitioning, PlayStatePlaying}));
}

// As ffmpeg and mpv's own outputs show these files: ffmpeg's "rotate=90" tag turns the
// picture a quarter to the left.
INSTANTIATE_TEST_SUITE_P(Tags, Rotation,
                         ::testing::Values(Turned{"upright.mp4", false, "red green blue white"},
                                           Turned{"rotate-90.mp4", true, "green white red blue"},
                                           Turned{"rotate-180.mp4", false, "white blue green red"},
                                           Turned{"rotate-270.mp4", true, "blue red white green"}),
                         [](const ::testing::TestParamInfo<Turned> &info) {
                             return QString::fromLatin1(info.param.file).section('.', 0, 0).replace('-', '_').toStdString();
                         });

TEST(Pictures, ASoundOnlyFileAfterAVideoShowsBlackThenTheNextVideoShowsAgain)
{
    Player p(optionsWith(), QSize(320, 240));
    p->setUiMode(QStringLiteral("none"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->widget()));
    p->setLoop(true);
    p->setUrl(oddClip("upright.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesShown() >= 3; }, kWaitMs));

    QList<double> positions;
    QObject::connect(p.player.get(), &MpvVideoPlayer::positionChanged, [&](double s) { positions.append(s); });
    p->setUrl(oddClip("sound-only.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->playState() == PlayStatePlaying && !positions.isEmpty() && positions.last() > 0.3; }, kWaitMs));
    const QImage shown = p->videoView()->grab().toImage();
    QStringList colours;
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 4; ++x)
            colours.append(tessa::testing::colourName(shown.pixelColor(shown.width() * x / 4, shown.height() * y / 4)));
    EXPECT_EQ(colours.join(' ').toStdString(), QStringList(9, QStringLiteral("black")).join(' ').toStdString());

    const quint64 before = p->framesShown();
    p->setUrl(oddClip("rotate-180.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesShown() > before; }, kWaitMs));
    const QImage frame = p->currentFrame();
    EXPECT_EQ(quarterColours(frame, fittedPicture(frame.size(), 16.0 / 9.0)).toStdString(), "white blue green red");
}

// Under X, new pictures go into the view's own X window from the render thread, through the
// server's shared memory or through the connection: they reach the window while the GUI
// thread is busy. TESSA_DIRECT_VIDEO=0 keeps them on the GUI thread's painting.
struct DirectCase
{
    const char *name;
    const char *setting; // TESSA_DIRECT_VIDEO
    bool direct;
};

void PrintTo(const DirectCase &c, std::ostream *out)
{
    *out << c.setting;
}

class DirectPictures : public ::testing::TestWithParam<DirectCase>
{
};

TEST_P(DirectPictures, ReachTheWindowWithoutTheGuiThread)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    const DirectCase c = GetParam();
    const QByteArray saved = qgetenv("TESSA_DIRECT_VIDEO");
    const bool wasSet = qEnvironmentVariableIsSet("TESSA_DIRECT_VIDEO");
    qputenv("TESSA_DIRECT_VIDEO", c.setting);
    const auto restore = qScopeGuard([&] { wasSet ? qputenv("TESSA_DIRECT_VIDEO", saved) : qunsetenv("TESSA_DIRECT_VIDEO"); });

    Player p(optionsWith(), QSize(320, 240));
    p->setUiMode(QStringLiteral("none"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->widget()));
    p->setLoop(true);
    p->setUrl(oddClip("rotate-180.mp4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesShown() >= 3; }, kWaitMs));
    EXPECT_EQ(p->videoView()->showsDirectly(), c.direct);

    // No events are handled meanwhile: only the render thread can show pictures.
    const quint64 before = p->framesShown();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    if (c.direct)
        EXPECT_GT(p->framesShown(), before);
    else
        EXPECT_EQ(p->framesShown(), before);

    // What the X server holds in the view's window (not what painting the view would give).
    // Still without handling events: a picture that Qt's own connection drew late may cover
    // the newest one until the render thread puts the next.
    QImage shown;
    QString colours;
    QDeadlineTimer deadline(3000);
    do {
        if (!shown.isNull())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shown = p->videoView()->screen()->grabWindow(p->videoView()->winId()).toImage();
        colours = quarterColours(shown, fittedPicture(shown.size(), 16.0 / 9.0));
    } while (colours != QLatin1String("white blue green red") && !deadline.hasExpired());
    ASSERT_EQ(shown.size(), p->videoView()->size() * p->videoView()->devicePixelRatio());
    EXPECT_EQ(colours.toStdString(), "white blue green red");
}

INSTANTIATE_TEST_SUITE_P(Settings, DirectPictures,
                         ::testing::Values(DirectCase{"shared_memory", "1", true}, DirectCase{"through_the_connection", "noshm", true},
                                           DirectCase{"switched_off", "0", false}),
                         [](const ::testing::TestParamInfo<DirectCase> &info) { return std::string(info.param.name); });

TEST(Pictures, AViewTallerThanTheScreenIsDrawnNoLargerThanTheScreenShowsOfIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Player p(optionsWith(), QSize(300, 200));
    p->setUiMode(QStringLiteral("none"));
    p->widget()->move(screen.topLeft());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->widget()));
    p->setLoop(true);
    p->setUrl(kClip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesShown() >= 3; }, kWaitMs));

    // Thirty times the screen's height, as a height typed with a zero too many gives.
    const QSize tall(300, screen.height() * 30);
    p->widget()->resize(tall);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->videoView()->size() == tall; }, kWaitMs));
    const qreal ratio = p->videoView()->devicePixelRatio();
    const auto tallShape = [&](QSize size) {
        return !size.isEmpty() && std::abs(double(size.width()) / size.height() - 300.0 / tall.height()) <= 1.0 / size.height();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return tallShape(p->currentFrame().size()); }, kWaitMs))
        << "drawn at " << p->currentFrame().width() << "x" << p->currentFrame().height();
    EXPECT_EQ(p->currentFrame().height(), screen.height() * ratio);
    EXPECT_EQ(p->videoView()->visibleRect(), QRect(0, 0, 300, screen.height()));

    // Off the screen nothing is drawn; back on it, drawing goes on.
    QList<double> positions;
    QObject::connect(p.player.get(), &MpvVideoPlayer::positionChanged, [&](double s) { positions.append(s); });
    p->widget()->resize(300, 200);
    p->widget()->move(screen.right() + 100, screen.top());
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->videoView()->visibleRect().isEmpty(); }, kWaitMs));
    positions.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return positions.size() >= 3; }, kWaitMs)); // a picture on its way
    const quint64 rendered = p->framesRendered();
    positions.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return positions.size() >= 10; }, kWaitMs));
    EXPECT_EQ(p->framesRendered(), rendered);
    p->widget()->move(screen.topLeft());
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->framesRendered() > rendered + 2; }, kWaitMs));
    EXPECT_EQ(p->currentFrame().size(), QSize(300, 200) * ratio);
}

// ---------------------------------------------------------------------------------------
// What the window's keys and menu ask of the player.

namespace {

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column)
            count += x.pixel(column, row) != y.pixel(column, row);
    }
    return count;
}

int brightPixels(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int row = 0; row < rgb.height(); ++row) {
        for (int column = 0; column < rgb.width(); ++column)
            count += qGray(rgb.pixel(column, row)) > 200;
    }
    return count;
}

} // namespace

TEST(Extras, SpeedAndFrameStepsRaiseNoPlayState)
{
    Player p;
    p->setLoop(true);
    p->setUrl(kClip);
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));
    p->setSpeed(1.5);
    EXPECT_EQ(p->speed(), 1.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->engineProperty("speed").toDouble() == 1.5; }, kWaitMs));
    p->setSpeed(1000);
    EXPECT_EQ(p->speed(), 100.0) << "the engine's own limit";
    p->setSpeed(1);

    p->pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->engineProperty("pause") == "yes"; }, kWaitMs));
    p->setCurrentPosition(1.0);
    const auto enginePosition = [&] { return p->engineProperty("time-pos").toDouble(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(enginePosition() - 1.0) < 0.05; }, kWaitMs));
    // One picture at a time (the clip has 25 a second); a step asked while one runs is lost in
    // the engine, as a key held down would be.
    const auto stepFrom = [&](double from, bool back) {
        p->stepFrame(back);
        return QTest::qWaitFor([&] {
            const double now = p->engineProperty("time-pos").toDouble();
            return back ? now < from - 0.02 : now > from + 0.02;
        }, kWaitMs);
    };
    // (A step asked while the seek still runs is lost the same way.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->engineProperty("seeking") == "no"; }, kWaitMs));
    const double before = p->engineProperty("time-pos").toDouble();
    ASSERT_TRUE(stepFrom(before, false));
    const double once = p->engineProperty("time-pos").toDouble();
    EXPECT_NEAR(once, before + 0.04, 0.005);
    ASSERT_TRUE(stepFrom(once, false));
    const double forward = p->engineProperty("time-pos").toDouble();
    EXPECT_NEAR(forward, before + 0.08, 0.005);
    ASSERT_TRUE(stepFrom(forward, true));
    EXPECT_NEAR(p->engineProperty("time-pos").toDouble(), once, 0.005);
    EXPECT_EQ(p->engineProperty("pause"), "yes");
    EXPECT_EQ(p->playState(), PlayStatePaused);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.states, (States{9, 3, 2})) << "stepping raised no play state";
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(p->currentPosition() - enginePosition()) < 0.01; }, kWaitMs))
        << "the position follows the steps";
}

TEST(Extras, TextShowsOverThePictureForItsTimeAndNeverInAGrab)
{
    Player p(optionsWith(), QSize(360, 300));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->widget()));
    p->setUiMode(QStringLiteral("none"));
    p->setLoop(true);
    p->setUrl(kClip);
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));
    p->pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->engineProperty("pause") == "yes"; }, kWaitMs));
    // The last picture before the pause has been drawn once the renderer stays quiet a while.
    quint64 rendered = p->framesRendered();
    int quietPolls = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const quint64 now = p->framesRendered();
        quietPolls = now == rendered ? quietPolls + 1 : 0;
        rendered = now;
        return quietPolls >= 20;
    }, kWaitMs));
    const QImage plain = p->currentFrame();
    ASSERT_FALSE(plain.isNull());

    p->showText(QStringLiteral("Volume: 55%"), 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return differingPixels(p->currentFrame(), plain) > 100; }, kWaitMs))
        << "drawn by the engine while paused, although its own messages are off";

    QSignalSpy grabbed(p.player.get(), &VideoPlayer::pictureGrabbed);
    p->grabPicture();
    ASSERT_TRUE(grabbed.wait(kWaitMs));
    const QImage withText = grabbed.at(0).at(0).value<QImage>();
    EXPECT_EQ(withText.size(), QSize(320, 240)) << "the video's own size, not the view's";

    ASSERT_TRUE(QTest::qWaitFor([&] { return differingPixels(p->currentFrame(), plain) == 0; }, kWaitMs))
        << "the text goes after its time";
    p->grabPicture();
    ASSERT_TRUE(grabbed.wait(kWaitMs));
    EXPECT_EQ(differingPixels(grabbed.at(1).at(0).value<QImage>(), withText), 0) << "no text in a grab";
}

TEST(Extras, AGrabOfASidewaysVideoIsUprightAsShown)
{
    Player p;
    p->setLoop(true);
    p->setUrl(oddClip("rotate-90.mp4")); // stored 1280x720, shown a quarter turned
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->framesRendered() >= 2; }, kWaitMs));
    QSignalSpy grabbed(p.player.get(), &VideoPlayer::pictureGrabbed);
    p->grabPicture();
    ASSERT_TRUE(grabbed.wait(kWaitMs));
    EXPECT_EQ(grabbed.at(0).at(0).value<QImage>().size(), QSize(720, 1280));
}

TEST(Extras, GrabWithoutAPictureAnswersWithNone)
{
    Player p;
    QSignalSpy grabbed(p.player.get(), &VideoPlayer::pictureGrabbed);
    p->grabPicture();
    ASSERT_TRUE(grabbed.wait(kWaitMs));
    EXPECT_TRUE(grabbed.at(0).at(0).value<QImage>().isNull());
}

TEST(Extras, ANoticeIsDrawnOverTheBlackPicture)
{
    Player p(optionsWith(), QSize(360, 300));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p->widget()));
    p->setUiMode(QStringLiteral("none"));
    QTemporaryDir dir;
    p->setUrl(dir.filePath(QStringLiteral("missing.mp4")));
    ASSERT_TRUE(p.waitForState(PlayStateMediaEnded));
    EXPECT_EQ(brightPixels(p->videoView()->grab().toImage()), 0);
    p->setNotice(QStringLiteral("missing.mp4\nmissing"));
    EXPECT_EQ(p->notice(), QStringLiteral("missing.mp4\nmissing"));
    EXPECT_GT(brightPixels(p->videoView()->grab().toImage()), 50);
    p->setNotice(QString());
    EXPECT_EQ(brightPixels(p->videoView()->grab().toImage()), 0);
}
