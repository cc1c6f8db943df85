// The play-state machine without an engine: our calls and the engine's reports fed in every
// order that matters, the rare ones real mpv seldom produces included, with the commands and
// the play states that come out.
#include "playstatemachine.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tessa {
namespace {

// Two different paths, so a second setUrl is a new load; the path text appears in the recorded
// "load" command, as the Commands tests check.
const QString kPath = QStringLiteral("/v/clip.mp4");
const QString kOther = QStringLiteral("/v/other.avi");

// The machine over a host that only records what it is asked, and a clock the test moves.
// The engine's reports are the test's to give; each load's entry is 100 + its number.
struct Rig : PlayStateHost
{
    // The clock lambda reads `now` each time it is called, so a test moves the machine's time by
    // changing `now`, as the failure-spacing test does.
    PlayStateMachine machine{*this, [this] { return now; }};
    qint64 now = 0;
    // Returned by loadFile; setting it false makes the host turn the load down, which the table
    // expects to end in a failure once the timer is due.
    bool engineTakesLoads = true;
    // The load number the machine passed to the last loadFile. The helpers report with it so their
    // reports belong to the current load; the stale steps subtract one from it to mimic the load
    // before.
    quint64 load = 0; // the load last given
    // One text line for each host call, in order. The Commands tests compare these lines, and
    // table rows print them when they fail.
    QStringList commands;
    // Every state passed to raiseState, in order; each table row compares this list.
    QList<int> raised;

    // For example, load 1 gives entry 101. The stale steps use entry() - 1 so that their entry
    // never matches the current one.
    qint64 entry() const { return 100 + static_cast<qint64>(load); }

    // --- the engine's side, for the load last given
    void replied() { machine.loadReplied(load, entry()); }
    // A file opening for the current load: the reply to the load, then the start of its entry,
    // then the loaded report. The test that checks opening's commands shows it makes the machine
    // ask the length.
    void opened()
    {
        replied();
        machine.fileStarted(entry());
        machine.fileLoaded();
    }
    // The answer to the machine's length question, tagged with the current load number.
    void lengthIs(double seconds) { machine.durationReplied(load, seconds); }
    void ended(EndReason reason) { machine.fileEnded(entry(), reason); }
    void endAnswer(bool atEnd) { machine.endReplied(load, atEnd); }

    // Keeps the number so later reports can name this load. The " paused" suffix is what
    // setUrl(path, false) produces, as the first Commands test shows.
    bool loadFile(const QString &path, bool paused, quint64 number) override
    {
        load = number;
        commands.append(QStringLiteral("load %1%2").arg(path, paused ? QStringLiteral(" paused") : QString()));
        return engineTakesLoads;
    }
    void stopFile() override { commands.append(QStringLiteral("stop")); }
    void setPaused(bool paused) override
    {
        commands.append(paused ? QStringLiteral("pause") : QStringLiteral("resume"));
    }
    void seekTo(double seconds) override { commands.append(QStringLiteral("seek %1").arg(seconds)); }
    void stepOneFrame(bool back) override
    {
        commands.append(back ? QStringLiteral("frame back") : QStringLiteral("frame"));
    }
    void askDuration(quint64 number) override { commands.append(QStringLiteral("ask duration #%1").arg(number)); }
    void askEnd(quint64 number) override { commands.append(QStringLiteral("ask end #%1").arg(number)); }
    // Records the milliseconds asked for, which the FailureSpacing cases check. No timer runs; the
    // test calls failureDue itself.
    void startFailureTimer(int ms) override { commands.append(QStringLiteral("failure timer %1").arg(ms)); }
    void stopFailureTimer() override { commands.append(QStringLiteral("failure timer off")); }
    // States arrive as plain ints; the table rows list the ints they expect.
    void raiseState(int state) override { raised.append(state); }
};

using Step = std::function<void(Rig &)>;

// Our calls.
const Step play = [](Rig &r) { r.machine.play(); };
const Step pause = [](Rig &r) { r.machine.pause(); };
const Step stop = [](Rig &r) { r.machine.stop(); };
const Step close = [](Rig &r) { r.machine.close(); };
// The second argument of setUrl decides whether the file plays once ready: rows using load end at
// 3, and the same row with loadPaused ends at 10.
const Step load = [](Rig &r) { r.machine.setUrl(kPath, true); };
const Step loadPaused = [](Rig &r) { r.machine.setUrl(kPath, false); };
const Step loadOther = [](Rig &r) { r.machine.setUrl(kOther, true); };
const Step frameBack = [](Rig &r) { r.machine.stepFrame(true); };
// Builds a step that captures the target by value, so a table row can hold seeks to different
// positions.
Step seek(double seconds)
{
    return [seconds](Rig &r) { r.machine.seek(seconds); };
}

// The engine's reports.
const Step replied = [](Rig &r) { r.replied(); };
// An empty entry in the load reply stands for the engine refusing the load; the failure shows only
// after timerDue.
const Step refused = [](Rig &r) { r.machine.loadReplied(r.load, std::nullopt); };
const Step opened = [](Rig &r) { r.opened(); };
const Step length3 = [](Rig &r) { r.lengthIs(3); };
// A duration reply with no value; the table shows the file still plays.
const Step noLength = [](Rig &r) { r.machine.durationReplied(r.load, std::nullopt); };
// Only makes the machine ask whether the end is real ("ask end #n"). An end state is raised only
// after endYes answers that question.
const Step atEnd = [](Rig &r) { r.machine.endReached(true); };
const Step notAtEnd = [](Rig &r) { r.machine.endReached(false); };
const Step endYes = [](Rig &r) { r.endAnswer(true); };
const Step endNo = [](Rig &r) { r.endAnswer(false); };
const Step endedEof = [](Rig &r) { r.ended(EndReason::EndOfFile); };
const Step endedError = [](Rig &r) { r.ended(EndReason::Error); };
const Step endedStopped = [](Rig &r) { r.ended(EndReason::Stopped); };
const Step redirected = [](Rig &r) { r.ended(EndReason::Redirected); };
const Step shutdown = [](Rig &r) { r.machine.engineLost(); };
// The failure timer running out. Failure states come only after this step, as the row with nothing
// before the timer runs out shows: it stays at 9.
const Step timerDue = [](Rig &r) { r.machine.failureDue(); };
// Reports that belong to the load before the current one.
const Step staleOpened = [](Rig &r) {
    // Reply, start and loaded reports for the previous load number and entry, which the machine
    // must pass over.
    r.machine.loadReplied(r.load - 1, r.entry() - 1);
    r.machine.fileStarted(r.entry() - 1);
    r.machine.fileLoaded();
};
const Step staleLength = [](Rig &r) { r.machine.durationReplied(r.load - 1, 7); };
const Step staleEnded = [](Rig &r) { r.machine.fileEnded(r.entry() - 1, EndReason::EndOfFile); };
const Step staleEndYes = [](Rig &r) { r.machine.endReplied(r.load - 1, true); };

// One table row: its name, the steps fed in order, the states expected to be raised, and the state
// expected at the end.
struct Order
{
    const char *name;
    std::vector<Step> steps;
    QList<int> raised;
    int finalState;
};

// Found by googletest through argument-dependent lookup. It prints only the row's name, so a
// failing parameter is named instead of dumped as bytes.
void PrintTo(const Order &order, std::ostream *os)
{
    *os << order.name;
}

// Empty fixture; it exists only so TEST_P can take an Order as its parameter.
class EventOrders : public ::testing::TestWithParam<Order>
{
};

TEST_P(EventOrders, RaiseTheTablesStates)
{
    // Each row gets a fresh Rig, so no row sees another's load numbers, time or recorded calls.
    Rig rig;
    for (const Step &step : GetParam().steps)
        step(rig);
    // On a mismatch the recorded commands are printed too, to show what the machine asked of the
    // engine.
    EXPECT_EQ(rig.raised, GetParam().raised) << rig.commands.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(rig.machine.state(), GetParam().finalState);
}

// Read a row as steps, then states: {load, opened, length3} raises 9 and then 3, and the machine
// ends in 3.
const Order kOrders[] = {
    // The usual ones.
    {"plays once its length is known", {load, opened, length3}, {9, 3}, 3},
    {"auto start off gets ready", {loadPaused, opened, length3}, {9, 10}, 10},
    {"a length the engine does not know still plays", {load, opened, noLength}, {9, 3}, 3},
    {"the end, confirmed", {load, opened, length3, atEnd, endYes}, {9, 3, 8}, 8},
    {"the end while paused", {load, opened, length3, pause, atEnd, endYes}, {9, 3, 2, 8}, 8},
    {"pause, resume, stop, play", {load, opened, length3, pause, play, stop, play}, {9, 3, 2, 3, 1, 3}, 3},
    {"play after the end plays again", {load, opened, length3, atEnd, endYes, play, atEnd, endYes}, {9, 3, 8, 3, 8}, 8},
    {"a seek raises nothing", {load, opened, length3, seek(1.5), seek(0)}, {9, 3}, 3},
    {"close", {load, opened, length3, close}, {9, 3, 0}, 0},
    {"stop when empty stays empty", {load, close, stop}, {9, 0}, 0},
    {"a new path while playing starts over without an end",
     {load, opened, length3, loadOther, opened, length3},
     {9, 3, 9, 3},
     3},
    {"two paths while loading raise 9 twice", {load, loadOther, opened, length3}, {9, 9, 3}, 3},

    // Ends that the engine reports late, early or twice.
    {"an end report from before a seek is asked again, and holds no more",
     {load, opened, length3, atEnd, seek(1), endYes, endNo},
     {9, 3},
     3},
    {"an end report from before a seek past the end, asked again, ends",
     {load, opened, length3, atEnd, seek(3.5), endYes, endYes},
     {9, 3, 8},
     8},
    {"an end report from before a frame step is asked again",
     {load, opened, length3, pause, atEnd, frameBack, endYes, endNo},
     {9, 3, 2},
     2},
    {"an end report from before a stop is passed over", {load, opened, length3, atEnd, stop, endYes}, {9, 3, 1}, 1},
    {"an end report from before a pause is asked again",
     {load, opened, length3, atEnd, pause, endYes, endYes},
     {9, 3, 2, 8},
     8},
    {"the end flag cleared before the answer: the answer decides",
     {load, opened, length3, atEnd, notAtEnd, endYes},
     {9, 3, 8},
     8},
    {"the end before the length is known ends once it is (a short or truncated file)",
     {load, opened, atEnd, length3, endYes},
     {9, 3, 8},
     8},
    {"an end answer for an earlier load is passed over",
     {load, opened, length3, loadOther, opened, length3, staleEndYes},
     {9, 3, 9, 3},
     3},
    {"a file the engine lets go after it played has ended", {load, opened, length3, endedEof}, {9, 3, 8}, 8},
    {"the engine lets the file go before its length is known: a failure",
     {load, opened, endedEof, timerDue},
     {9, 8},
     8},
    {"the length arriving after the engine let the file go still fails",
     {load, opened, endedEof, length3, timerDue},
     {9, 8},
     8},
    {"our own replacement of a file is no end", {load, opened, length3, endedStopped}, {9, 3}, 3},
    {"an earlier load's file let go is no end",
     {load, opened, length3, loadOther, staleEnded, opened, length3},
     {9, 3, 9, 3},
     3},

    // Failures while loading.
    {"the load refused", {load, refused, timerDue}, {9, 8}, 8},
    {"the engine not even asked (a pipe, a device, no engine)",
     {[](Rig &r) { r.engineTakesLoads = false; }, load, timerDue},
     {9, 8},
     8},
    {"an error before the file opened", {load, replied, endedError, timerDue}, {9, 8}, 8},
    {"a playlist posing as a video", {load, opened, redirected, timerDue}, {9, 8}, 8},
    {"the engine gone while loading", {load, shutdown, timerDue}, {9, 8}, 8},
    {"the engine gone while playing changes nothing", {load, opened, length3, shutdown}, {9, 3}, 3},
    {"nothing before the failure timer runs out", {load, endedError}, {9}, 9},
    {"a failed file opened late stays failed", {load, replied, endedError, opened, timerDue}, {9, 8}, 8},
    {"play after a failure loads again", {load, refused, timerDue, play, opened, length3}, {9, 8, 9, 3}, 3},
    {"stop while failing is a stop, and play loads again", {load, refused, stop, timerDue, play}, {9, 1, 9}, 9},
    {"a failure timer left over from an earlier load does nothing", {load, refused, loadOther, timerDue}, {9, 9}, 9},

    // Loads replaced or closed before the engine answers.
    {"close while loading, then the engine's late reports", {load, close, opened, length3}, {9, 0}, 0},
    {"the earlier load's reports after a new path", {load, loadOther, staleOpened, staleLength}, {9, 9}, 9},
    {"stop while loading stays stopped when the file opens", {load, stop, opened, length3}, {9, 1}, 1},
    {"pause while loading gets ready instead", {load, pause, opened, length3}, {9, 10}, 10},
    {"play while loading with auto start off plays", {loadPaused, play, opened, length3}, {9, 3}, 3},
    {"a file loaded for another entry is not ours",
     {load, [](Rig &r) {
          r.replied();
          // Entry 7 is not the current entry (101 for load 1), so this start belongs to another
          // file and nothing past 9 is raised.
          r.machine.fileStarted(7);
          r.machine.fileLoaded();
      }},
     {9},
     9},
};

// Runs RaiseTheTablesStates once per row of kOrders, under the prefix Table.
INSTANTIATE_TEST_SUITE_P(Table, EventOrders, ::testing::ValuesIn(kOrders));

// ---------------------------------------------------------------------------------------
// What the machine asks of the engine.

TEST(Commands, LoadsPausedOrNotAndAsksTheLengthOnceOpen)
{
    Rig rig;
    rig.machine.setUrl(kPath, false);
    EXPECT_EQ(rig.machine.state(), PlayStateTransitioning) << "at once";
    EXPECT_EQ(rig.machine.url(), kPath);
    rig.opened();
    rig.lengthIs(3);
    rig.machine.play();
    // "failure timer off" comes first even on the first load. Load numbers start at 1, so the
    // length question is #1. Because the file was loaded paused, play sends "resume".
    EXPECT_EQ(rig.commands, (QStringList{"failure timer off", "load /v/clip.mp4 paused", "ask duration #1", "resume"}));
    EXPECT_EQ(rig.machine.duration(), 3);
}

TEST(Commands, APositionWrittenWhileLoadingIsSoughtOnceTheFileOpens)
{
    Rig rig;
    rig.machine.setUrl(kPath, true);
    rig.machine.seek(2.5);
    EXPECT_EQ(rig.machine.position(), 2.5) << "at once";
    EXPECT_FALSE(rig.commands.contains("seek 2.5")) << "not before the file is open";
    rig.opened();
    // mid(2) skips the timer and load commands. The seek stored while loading is sent when the
    // file opens, before the length question.
    EXPECT_EQ(rig.commands.mid(2), (QStringList{"seek 2.5", "ask duration #1"}));
}

TEST(Commands, StopPausesAtTheStartAndKeepsThePath)
{
    // Once open: at once. While loading: as soon as the file opens.
    for (bool open : {true, false}) {
        Rig rig;
        rig.machine.setUrl(kPath, true);
        if (open) {
            rig.opened();
            rig.lengthIs(3);
            // True means the position was taken, here before stopping, so the reset to 0 is
            // observable.
            EXPECT_TRUE(rig.machine.positionReported(1.2));
        }
        rig.commands.clear();
        rig.machine.stop();
        EXPECT_EQ(rig.machine.position(), 0);
        EXPECT_EQ(rig.machine.url(), kPath);
        if (!open)
            rig.opened();
        // When not yet open, "failure timer off" is sent at stop, and the pause and seek to 0 are
        // sent only once the file opens. Both cases give the same first three commands.
        EXPECT_EQ(rig.commands.mid(0, 3), (QStringList{"failure timer off", "pause", "seek 0"})) << open;
    }
}

TEST(Commands, PlayAfterTheEndSeeksToTheStart)
{
    Rig rig;
    rig.machine.setUrl(kPath, true);
    rig.opened();
    rig.lengthIs(3);
    rig.machine.endReached(true);
    rig.endAnswer(true);
    rig.commands.clear();
    rig.machine.play();
    // The seek back to 0 comes before the resume, so playing after the end starts from the
    // beginning.
    EXPECT_EQ(rig.commands, (QStringList{"seek 0", "resume"}));
    EXPECT_EQ(rig.machine.position(), 0);
}

TEST(Commands, AnEndIsAskedOnceAtATimeAndAgainAfterOurOwnMoves)
{
    Rig rig;
    rig.machine.setUrl(kPath, true);
    rig.opened();
    rig.lengthIs(3);
    rig.commands.clear();
    rig.machine.endReached(true);
    // A second end report while the question is open sends nothing. The answer arriving after our
    // seek is from before it, so the same load's question #1 is asked again.
    rig.machine.endReached(true); // the question is still open
    rig.machine.seek(1);
    rig.endAnswer(true); // from before the seek: ask again
    EXPECT_EQ(rig.commands, (QStringList{"ask end #1", "seek 1", "ask end #1"}));
}

TEST(Commands, FramesAreSteppedOnlyWhilePaused)
{
    Rig rig;
    rig.machine.setUrl(kPath, false);
    rig.machine.stepFrame(false); // loading
    rig.opened();
    rig.lengthIs(3);
    rig.machine.stepFrame(false); // ready
    rig.machine.play();
    // Steps while loading, ready or playing send no command; only the two steps after pause below
    // show up.
    rig.machine.stepFrame(false); // playing: the engine would pause behind the play state
    rig.machine.pause();
    rig.commands.clear();
    rig.machine.stepFrame(false);
    rig.machine.stepFrame(true);
    EXPECT_EQ(rig.commands, (QStringList{"frame", "frame back"}));
    EXPECT_EQ(rig.machine.state(), PlayStatePaused);
    // The steps add no states: 9, 10, 3 and 2 come from the load, the ready state, play and pause.
    EXPECT_EQ(rig.raised, (QList<int>{9, 10, 3, 2})) << "a step raises nothing";
}

TEST(Commands, CloseAndARedirectLetTheFileGo)
{
    Rig rig;
    rig.machine.setUrl(kPath, true);
    rig.opened();
    rig.ended(EndReason::Redirected);
    EXPECT_TRUE(rig.commands.contains("stop"));
    rig.commands.clear();
    rig.machine.close();
    // Close stops the timer before letting the file go, and clears the path and the length.
    EXPECT_EQ(rig.commands, (QStringList{"failure timer off", "stop"}));
    EXPECT_TRUE(rig.machine.url().isEmpty());
    EXPECT_EQ(rig.machine.duration(), 0);
}

// ---------------------------------------------------------------------------------------
// A failed file ends no sooner than a second after its load began.

TEST(FailureSpacing, TheTimerRunsOutASecondAfterTheLoadBegan)
{
    const struct
    {
        qint64 failedAfterMs;
        int timerMs;
    } cases[] = {{0, 1001}, {30, 971}, {999, 2}, {1000, 1}, {1001, 0}, {5000, 0}};
    for (const auto &c : cases) {
        Rig rig;
        rig.machine.setUrl(kPath, true);
        rig.replied();
        // The load began at time 0, so time moves only between the reply and the error report.
        rig.now += c.failedAfterMs;
        rig.ended(EndReason::Error);
        EXPECT_EQ(rig.commands.last(), QStringLiteral("failure timer %1").arg(c.timerMs)) << c.failedAfterMs;
        // The failure waits for the timer; until it is due, the state stays as it was while
        // loading.
        EXPECT_EQ(rig.machine.state(), PlayStateTransitioning);
    }
}

TEST(FailureSpacing, ANewLoadOrAStopCancelsThePendingFailure)
{
    // Each of these three calls must cancel the pending failure before anything else it sends.
    for (const Step &step : {loadOther, stop, close}) {
        Rig rig;
        rig.machine.setUrl(kPath, true);
        rig.machine.loadReplied(rig.load, std::nullopt);
        rig.commands.clear();
        step(rig);
        // value(0) gives an empty string when nothing was sent, so the check fails cleanly instead
        // of reading past the end.
        EXPECT_EQ(rig.commands.value(0), QStringLiteral("failure timer off")) << rig.commands.join(", ").toStdString();
    }
}

// ---------------------------------------------------------------------------------------
// Position and length as the engine reports them.

TEST(Reports, ThePositionIsTakenOnlyWhileTheFileIsOpenAndNotStopped)
{
    Rig rig;
    rig.machine.setUrl(kPath, true);
    EXPECT_FALSE(rig.machine.positionReported(1)) << "not open yet";
    rig.opened();
    // A slightly negative report is taken (true) but stored as 0.
    EXPECT_TRUE(rig.machine.positionReported(-0.01));
    EXPECT_EQ(rig.machine.position(), 0) << "never below 0";
    EXPECT_TRUE(rig.machine.positionReported(1.25));
    EXPECT_EQ(rig.machine.position(), 1.25);
    rig.machine.stop();
    // After stop the position is 0, and a report still in flight is refused, so it cannot undo
    // that reset.
    EXPECT_FALSE(rig.machine.positionReported(1.3)) << "a late report from before the stop";
    EXPECT_EQ(rig.machine.position(), 0);
}

TEST(Reports, TheLengthChangesOnlyOnceKnownAndOnlyWhenItDiffers)
{
    Rig rig;
    rig.machine.setUrl(kPath, true);
    rig.opened();
    // A length report is ignored until the machine's own length question has been answered for
    // this load.
    EXPECT_FALSE(rig.machine.durationReported(2)) << "before the reply to our question";
    EXPECT_TRUE(rig.machine.durationReplied(rig.load, 3));
    // A report equal to the known length returns false; only a different value, as on the next
    // line, returns true.
    EXPECT_FALSE(rig.machine.durationReported(3));
    EXPECT_TRUE(rig.machine.durationReported(3.5));
    EXPECT_EQ(rig.machine.duration(), 3.5);
    EXPECT_FALSE(rig.machine.durationReplied(rig.load - 1, 9)) << "an earlier load's";
    // A negative length is taken but stored as 0.
    EXPECT_TRUE(rig.machine.durationReplied(rig.load, -1));
    EXPECT_EQ(rig.machine.duration(), 0) << "never below 0";
}

TEST(Reports, AFailedLoadShowsAtOnceAndUntilAnotherPathOrClose)
{
    Rig rig;
    rig.machine.setUrl(kPath, true);
    rig.machine.loadReplied(rig.load, std::nullopt);
    // The failure shows as soon as the load is refused, before failureDue raises anything.
    EXPECT_TRUE(rig.machine.failedToLoad()) << "before the end is raised";
    EXPECT_FALSE(rig.machine.fileOpen());
    rig.machine.failureDue();
    EXPECT_TRUE(rig.machine.failedToLoad());
    rig.machine.setUrl(kOther, true);
    // A new path clears the failure; the refusal and close below show that close clears it too.
    EXPECT_FALSE(rig.machine.failedToLoad());
    rig.machine.loadReplied(rig.load, std::nullopt);
    rig.machine.close();
    EXPECT_FALSE(rig.machine.failedToLoad());
}

TEST(Reports, ThePlayControlShowsPlayingWhilePlayingOrLoadingToPlay)
{
    Rig rig;
    EXPECT_FALSE(rig.machine.playingOrAboutTo());
    rig.machine.setUrl(kPath, true);
    EXPECT_TRUE(rig.machine.playingOrAboutTo());
    rig.machine.pause();
    // Pausing while loading switches the play control off before the file even opens.
    EXPECT_FALSE(rig.machine.playingOrAboutTo()) << "paused while loading";
    rig.opened();
    rig.lengthIs(3);
    EXPECT_EQ(rig.machine.state(), PlayStateReady);
    rig.machine.play();
    EXPECT_TRUE(rig.machine.playingOrAboutTo());
}

} // namespace
} // namespace tessa
