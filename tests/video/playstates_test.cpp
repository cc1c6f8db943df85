// The play-state table that the player window and the sequencing rules rely on (the sequences
// in videoplayer.h), run on the real player over libmpv and on the fake player the playback
// tests use, so the two cannot drift apart. Event orders the real engine seldom produces are
// tested on the machine alone (tests/playstate).
#include "fakevideoplayer.h"
#include "mpvplayer.h"
#include "testpaths.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

using namespace tessa;
using tessa::testing::FakeVideoPlayer;

namespace {

// Every wait ends as soon as what it waits for is there; the deadline is for a machine that is
// slow, loaded or running under the sanitizers.
constexpr int kWaitMs = 60000;
using States = QList<int>;

// A player shown in a window of its own (where it has one), with every play-state change it
// raises.
struct Recorded
{
    explicit Recorded(std::unique_ptr<VideoPlayer> made) : player(std::move(made))
    {
        QObject::connect(player.get(), &VideoPlayer::playStateChanged, player.get(), [this](int state) {
            // The handler always reads the state afresh; record both to check they agree.
            states.append(state);
            statesRead.append(player->playState());
        });
        if (QWidget *widget = player->widget()) {
            widget->resize(320, 270);
            widget->show();
        }
    }
    // The recording refers to this object: made in place, never moved.
    Recorded(const Recorded &) = delete;
    Recorded &operator=(const Recorded &) = delete;

    bool waitForStates(int count) { return QTest::qWaitFor([&] { return states.size() >= count; }, kWaitMs); }
    bool waitForState(int state) { return QTest::qWaitFor([&] { return states.contains(state); }, kWaitMs); }
    VideoPlayer *operator->() const { return player.get(); }

    std::unique_ptr<VideoPlayer> player;
    States states;
    States statesRead;
};

// The real player on the committed clips (three seconds, 75 pictures).
struct RealPlayers
{
    static Recorded make(QList<MpvOption> extra = {})
    {
        MpvPlayerOptions options;
        options.readEnvironment = false;
        options.extra = std::move(extra);
        return Recorded(std::make_unique<MpvVideoPlayer>(nullptr, options));
    }
    static MpvVideoPlayer &real(Recorded &p) { return static_cast<MpvVideoPlayer &>(*p.player); }

    static QString playable(const char *extension = "mp4")
    {
        return QStringLiteral(TESSA_TEST_DATA_DIR "/clips/clip.") + QLatin1String(extension);
    }
    static QString unplayable(int n) { return QStringLiteral("/nonexistent/clip-%1.mp4").arg(n); }

    // Lets the video play on until its position is past `seconds`.
    static bool playsOnPast(Recorded &p, double seconds)
    {
        return QTest::qWaitFor([&] { return p->currentPosition() > seconds; }, kWaitMs);
    }
    // Lets the video play to its end; true once that end has been raised.
    static bool playsToTheEnd(Recorded &p)
    {
        const qsizetype ends = p.states.count(PlayStateMediaEnded);
        return QTest::qWaitFor([&] { return p.states.count(PlayStateMediaEnded) > ends; }, kWaitMs);
    }
    // Whether it played only from `seconds` on: from 2.5 s on only the last dozen or so pictures
    // are left.
    static bool startedFrom(Recorded &p, double seconds)
    {
        EXPECT_EQ(seconds, 2.5) << "the picture count below holds for 2.5 s only";
        return real(p).framesRendered() < 40u;
    }
    // What the engine holds now.
    static bool enginePaused(Recorded &p) { return real(p).engineProperty("pause") == "yes"; }
    static double enginePosition(Recorded &p) { return real(p).engineProperty("time-pos").toDouble(); }
    static QString enginePath(Recorded &p) { return real(p).engineProperty("path"); }
};

// The fake player, over its scripted engine: the test moves the video on and ends it.
struct FakePlayers
{
    static Recorded make(QList<MpvOption> = {})
    {
        auto fake = std::make_unique<FakeVideoPlayer>();
        for (const char *extension : {"mp4", "avi", "mov"})
            fake->durations.insert(playable(extension), 3.0);
        for (int n = 0; n < 10; ++n)
            fake->unplayable.insert(unplayable(n));
        return Recorded(std::move(fake));
    }
    static FakeVideoPlayer &fake(Recorded &p) { return static_cast<FakeVideoPlayer &>(*p.player); }

    static QString playable(const char *extension = "mp4")
    {
        return QStringLiteral("/v/clip.") + QLatin1String(extension);
    }
    static QString unplayable(int n) { return QStringLiteral("/nonexistent/clip-%1.mp4").arg(n); }

    static bool playsOnPast(Recorded &p, double seconds)
    {
        fake(p).playTo(seconds + 0.1);
        return p->currentPosition() > seconds;
    }
    static bool playsToTheEnd(Recorded &p)
    {
        const qsizetype ends = p.states.count(PlayStateMediaEnded);
        if (!QTest::qWaitFor([&] { return p->playState() == PlayStatePlaying; }, kWaitMs))
            return false;
        fake(p).finish();
        return QTest::qWaitFor([&] { return p.states.count(PlayStateMediaEnded) > ends; }, kWaitMs);
    }
    static bool startedFrom(Recorded &p, double seconds)
    {
        const QStringList seeks = fake(p).engineCommands.filter(QStringLiteral("seek"));
        return seeks.value(0) == QStringLiteral("seek %1").arg(seconds);
    }
    static bool enginePaused(Recorded &p) { return fake(p).enginePaused(); }
    static double enginePosition(Recorded &p) { return fake(p).enginePosition(); }
    static QString enginePath(Recorded &p) { return fake(p).enginePath(); }
};

template <typename Players>
class PlayStateTable : public ::testing::Test
{
protected:
    using P = Players;
};

class PlayerNames
{
public:
    template <typename T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, RealPlayers> ? "Real" : "Fake";
    }
};

using PlayerKinds = ::testing::Types<FakePlayers, RealPlayers>;
TYPED_TEST_SUITE(PlayStateTable, PlayerKinds, PlayerNames);

} // namespace

TYPED_TEST(PlayStateTable, AWrittenPathIsTransitioningAtOnceThenPlaysAndEachChangeIsRaisedLater)
{
    using P = typename TestFixture::P;
    Recorded p = P::make();
    QSignalSpy raised(p.player.get(), &VideoPlayer::playStateChanged);
    p->setLoop(true);
    p->setUrl(P::playable());
    EXPECT_EQ(p->playState(), PlayStateTransitioning);
    EXPECT_EQ(raised.count(), 0) << "raised from the event loop, never inside the call";
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));
    EXPECT_EQ(p.states, (States{PlayStateTransitioning, PlayStatePlaying}));
    EXPECT_EQ(p.statesRead, p.states);
    EXPECT_EQ(p->url(), P::playable());
    EXPECT_GT(p->duration(), 2.5);
    EXPECT_LT(p->duration(), 3.5);

    p->pause();
    EXPECT_EQ(p->playState(), PlayStatePaused);
    EXPECT_EQ(raised.count(), 2) << "the pause is raised later too";
    ASSERT_TRUE(p.waitForStates(3));
    EXPECT_EQ(p.statesRead, p.states);
}

TYPED_TEST(PlayStateTable, PauseResumeStopAndPlayAgain)
{
    using P = typename TestFixture::P;
    Recorded p = P::make();
    p->setLoop(true);
    p->setUrl(P::playable());
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));

    p->pause();
    EXPECT_EQ(p->playState(), PlayStatePaused);
    p->play();
    EXPECT_EQ(p->playState(), PlayStatePlaying);
    ASSERT_TRUE(P::playsOnPast(p, 0.3));
    p->stop();
    EXPECT_EQ(p->playState(), PlayStateStopped);
    EXPECT_EQ(p->currentPosition(), 0.0);
    EXPECT_EQ(p->url(), P::playable());
    EXPECT_TRUE(QTest::qWaitFor([&] { return P::enginePaused(p); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return P::enginePosition(p) < 0.1; }, kWaitMs));
    EXPECT_EQ(p->currentPosition(), 0.0);

    p->play();
    ASSERT_TRUE(p.waitForStates(6));
    EXPECT_EQ(p.states, (States{9, 3, 2, 3, 1, 3}));
    EXPECT_TRUE(P::playsOnPast(p, 0.2));
}

TYPED_TEST(PlayStateTable, AutoStartOffGivesReadyThenPlaysOnRequest)
{
    using P = typename TestFixture::P;
    Recorded p = P::make();
    p->setAutoStart(false);
    p->setUrl(P::playable());
    ASSERT_TRUE(p.waitForState(PlayStateReady));
    EXPECT_EQ(p.states, (States{PlayStateTransitioning, PlayStateReady}));
    EXPECT_TRUE(P::enginePaused(p));
    p->play();
    ASSERT_TRUE(P::playsToTheEnd(p));
    EXPECT_EQ(p.states, (States{9, 10, 3, 8}));
}

TYPED_TEST(PlayStateTable, ASeekRaisesNothingAndReadsBackAtOnce)
{
    using P = typename TestFixture::P;
    Recorded p = P::make();
    p->setLoop(true);
    p->setUrl(P::playable());
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));
    p->setCurrentPosition(1.5);
    EXPECT_EQ(p->currentPosition(), 1.5);
    ASSERT_TRUE(P::playsOnPast(p, 1.7));
    p->setCurrentPosition(0.5);
    EXPECT_EQ(p->currentPosition(), 0.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return P::enginePosition(p) < 1.5; }, kWaitMs));
    EXPECT_EQ(p.states, (States{9, 3}));
    EXPECT_EQ(p->playState(), PlayStatePlaying);
}

TYPED_TEST(PlayStateTable, PlayAfterTheEndStartsAgainFromTheStart)
{
    using P = typename TestFixture::P;
    Recorded p = P::make({{"speed", "10"}});
    p->setUrl(P::playable());
    ASSERT_TRUE(P::playsToTheEnd(p));
    p->play();
    EXPECT_EQ(p->playState(), PlayStatePlaying);
    EXPECT_EQ(p->currentPosition(), 0.0);
    ASSERT_TRUE(P::playsToTheEnd(p));
    ASSERT_TRUE(p.waitForStates(5));
    EXPECT_EQ(p.states, (States{9, 3, 8, 3, 8}));
}

TYPED_TEST(PlayStateTable, ClosingEmptyPathAndStopWhenEmptyGiveEmpty)
{
    using P = typename TestFixture::P;
    enum Way { Close, EmptyPath };
    for (Way way : {Close, EmptyPath}) {
        Recorded p = P::make();
        p->setLoop(true);
        p->setUrl(P::playable());
        ASSERT_TRUE(p.waitForState(PlayStatePlaying));
        way == Close ? p->close() : p->setUrl(QString());
        EXPECT_EQ(p->playState(), PlayStateEmpty);
        EXPECT_TRUE(p->url().isEmpty());
        EXPECT_EQ(p->duration(), 0.0);
        ASSERT_TRUE(p.waitForStates(3));

        // Stopping an empty player leaves it empty: no stopped, no ended.
        p->stop();
        EXPECT_EQ(p->playState(), PlayStateEmpty);
        // A later load shows the empty player took nothing else in between.
        p->setUrl(P::playable());
        ASSERT_TRUE(p.waitForStates(5));
        EXPECT_EQ(p.states, (States{9, 3, 0, 9, 3})) << "way " << way;
    }
}

TYPED_TEST(PlayStateTable, APositionWrittenWhileLoadingIsAppliedOnceLoaded)
{
    using P = typename TestFixture::P;
    Recorded p = P::make();
    p->setUrl(P::playable());
    p->setCurrentPosition(2.5);
    EXPECT_EQ(p->currentPosition(), 2.5);
    ASSERT_TRUE(P::playsToTheEnd(p));
    EXPECT_TRUE(P::startedFrom(p, 2.5));
    EXPECT_EQ(p.states, (States{9, 3, 8}));
}

TYPED_TEST(PlayStateTable, ANewPathWhilePlayingStartsOverWithoutAnEnd)
{
    using P = typename TestFixture::P;
    Recorded p = P::make();
    p->setLoop(true);
    p->setUrl(P::playable());
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));
    p->setUrl(P::playable("avi"));
    p->setUrl(P::playable("mov"));
    ASSERT_TRUE(p.waitForStates(4));
    EXPECT_EQ(p.states, (States{9, 3, 9, 9}));
    ASSERT_TRUE(p.waitForStates(5));
    EXPECT_EQ(p.states, (States{9, 3, 9, 9, 3}));
    EXPECT_EQ(p->url(), P::playable("mov"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return P::enginePath(p).endsWith("clip.mov"); }, kWaitMs));
}

TYPED_TEST(PlayStateTable, AFileThatCannotBePlayedEndsAfterASecondAndThenAGoodOnePlays)
{
    using P = typename TestFixture::P;
    Recorded p = P::make();
    QElapsedTimer clock;
    clock.start();
    p->setUrl(P::unplayable(0));
    EXPECT_EQ(p->playState(), PlayStateTransitioning);
    ASSERT_TRUE(p.waitForState(PlayStateMediaEnded));
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_EQ(p.states, (States{PlayStateTransitioning, PlayStateMediaEnded}));
    EXPECT_EQ(p->url(), P::unplayable(0));
    EXPECT_EQ(p->duration(), 0.0);

    p->setUrl(P::playable());
    ASSERT_TRUE(p.waitForState(PlayStatePlaying));
    EXPECT_EQ(p.states, (States{9, 8, 9, 3}));
}

TYPED_TEST(PlayStateTable, AWindowWhoseFilesAllFailTriesAtMostOncePerSecond)
{
    using P = typename TestFixture::P;
    Recorded p = P::make();
    QList<qint64> loads;
    QElapsedTimer clock;
    clock.start();
    // Like a window with a queue: every end loads the next (missing) file at once.
    QObject::connect(p.player.get(), &VideoPlayer::playStateChanged, p.player.get(), [&](int) {
        if (p->playState() == PlayStateMediaEnded && loads.size() < 3) {
            loads.append(clock.elapsed());
            p->setUrl(P::unplayable(static_cast<int>(loads.size())));
        }
    });
    loads.append(0);
    p->setUrl(P::unplayable(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.states.count(PlayStateMediaEnded) >= 3; }, kWaitMs));
    ASSERT_EQ(loads.size(), 3);
    for (int i = 1; i < loads.size(); ++i)
        EXPECT_GE(loads[i] - loads[i - 1], 1000) << i;
}
