#pragma once

#include "playstate.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace tessa {

// Why the engine let a file go.
enum class EndReason {
    EndOfFile,
    Error,
    Stopped,    // our own stop, or the file replaced by our next load
    Redirected, // a playlist or folder that would have the engine open other entries
};

// What the play-state machine asks of whoever runs it: the engine wrapper, or a fake.
// Every call comes from inside one of the machine's inputs.
class PlayStateHost
{
public:
    virtual ~PlayStateHost() = default;

    // --- Engine commands. Replies name the load they answer, so late ones can be told apart.
    // Opens `path` in place of whatever is open. False when the engine could not even be
    // asked (there is none, or the path is one it must not be given): the load has failed.
    virtual bool loadFile(const QString &path, bool paused, quint64 load) = 0;
    // Lets the engine's current file go.
    virtual void stopFile() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void seekTo(double seconds) = 0;
    // One picture forward or back.
    virtual void stepOneFrame(bool back) = 0;
    // Asks for the length of the file of `load`; answered by durationReplied().
    virtual void askDuration(quint64 load) = 0;
    // Asks whether the playhead is at the end now; answered by endReplied().
    virtual void askEnd(quint64 load) = 0;

    // --- A single-shot timer that calls failureDue() after `ms` milliseconds; starting it
    // again replaces the earlier start.
    virtual void startFailureTimer(int ms) = 0;
    virtual void stopFailureTimer() = 0;

    // --- A play state to raise: queued, never from inside the call that caused it. A new
    // path raises 9 even when the player was already loading one.
    virtual void raiseState(int state) = 0;
};

// The player's play state and the bookkeeping behind it, driven by our own calls and by
// what the engine reports, with no engine and no widgets of its own.
//
// Our calls set the state at once (playState() right after setUrl() says 9); the engine's
// reports move it on. The end of a video is taken only from the engine's end report, asked
// again behind our own seeks and stops, since a report of the end may predate them. A file
// that cannot be played ends (8) no sooner than a second after its load began, so a window
// whose files all fail tries at most one per second.
class PlayStateMachine
{
public:
    // Monotonic milliseconds; the failure spacing is measured on it.
    using Clock = std::function<qint64()>;
    static constexpr int kFailureSpacingMs = 1000;

    explicit PlayStateMachine(PlayStateHost &host, Clock clock = {});

    // --- What the player reports.
    int state() const { return m_state; }
    QString url() const { return m_url; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    // Playing, or loading in order to play: what a play/pause control offers to undo.
    bool playingOrAboutTo() const;
    // The number that the engine's replies about the current load carry.
    quint64 currentLoad() const { return m_loadSeq; }
    // The engine has the current file open.
    bool fileOpen() const { return m_loaded; }
    // The current path turned out not to play, until another path is given or the player closes.
    bool failedToLoad() const { return m_failed && !m_url.isEmpty(); }

    // --- Our calls.
    // An empty path closes.
    void setUrl(const QString &path, bool autoStart);
    void close();
    void play();
    void pause();
    void stop();
    void seek(double seconds);
    // One picture forward or back, only while paused (on a playing video the engine would
    // pause behind the play state); raises nothing.
    void stepFrame(bool back);

    // --- What the engine reports. Entries are the engine's numbers for the files it opens.
    // The reply to loadFile(): the entry that the engine made for the file, or none when it refused.
    void loadReplied(quint64 load, std::optional<qint64> entry);
    void fileStarted(qint64 entry);
    // The file that started last has been opened.
    void fileLoaded();
    // The reply to askDuration(): the length, or none when the engine knows none. True when it
    // belonged to the current load (the length is then news for whoever shows it).
    bool durationReplied(quint64 load, std::optional<double> seconds);
    // The reply to askEnd().
    void endReplied(quint64 load, bool atEnd);
    // The engine's "at the end" flag changed (it may lag behind our own seeks and stops).
    void endReached(bool atEnd);
    // The playhead moved; true when taken (it is ignored while stopped or not loaded).
    bool positionReported(double seconds);
    // The length changed while playing; true when taken.
    bool durationReported(double seconds);
    void fileEnded(qint64 entry, EndReason reason);
    // The engine ended by itself: nothing more will come from it.
    void engineLost();
    // The failure timer ran out.
    void failureDue();

private:
    // Drops what is known of the current file, as a new load or a close does.
    void forgetFile();
    void startLoad(bool playWhenLoaded);
    void loadFailed();
    void askEndAgain();
    void setState(int state, bool evenIfSame = false);
    bool isLoadedState() const;

    PlayStateHost &m_host;
    Clock m_clock;

    QString m_url;
    int m_state = PlayStateEmpty;
    double m_position = 0;
    double m_duration = 0;

    // The current load: replies and events of older ones are recognised by these and ignored.
    quint64 m_loadSeq = 0;
    qint64 m_entryId = -1;      // the engine's entry for the current load, once known
    qint64 m_startedEntry = -1; // the entry the engine announced last
    bool m_loaded = false;      // the engine has the file open
    bool m_durationKnown = false;
    bool m_failed = false;   // the file could not be played
    bool m_fileGone = true;  // the engine holds no file for the current path
    bool m_playWhenLoaded = true;
    bool m_eof = false;
    std::optional<double> m_pendingPosition;
    qint64 m_loadStartedMs = 0;
    // Counts our own calls that move the playhead, so a stale end report is not taken for a
    // real one.
    quint64 m_actionSeq = 0;
    quint64 m_endAskedAtAction = 0;
    bool m_endAsked = false;
};

} // namespace tessa
