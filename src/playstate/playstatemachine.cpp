#include "playstatemachine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tessa {

namespace {

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

PlayStateMachine::PlayStateMachine(PlayStateHost &host, Clock clock)
    : m_host(host), m_clock(clock ? std::move(clock) : Clock(&steadyMs))
{
}

bool PlayStateMachine::isLoadedState() const
{
    return m_state == PlayStatePlaying || m_state == PlayStatePaused || m_state == PlayStateReady;
}

bool PlayStateMachine::playingOrAboutTo() const
{
    return m_state == PlayStatePlaying || (m_state == PlayStateTransitioning && m_playWhenLoaded);
}

// --- Our calls -----------------------------------------------------------------------------

void PlayStateMachine::setUrl(const QString &path, bool autoStart)
{
    if (path.isEmpty()) {
        close();
        return;
    }
    m_url = path;
    startLoad(autoStart);
}

void PlayStateMachine::forgetFile()
{
    // Replies still on their way name the old load and count for nothing.
    ++m_loadSeq;
    ++m_actionSeq;
    m_entryId = -1;
    m_loaded = false;
    m_durationKnown = false;
    m_failed = false;
    m_fileGone = true;
    m_eof = false;
    m_pendingPosition.reset();
    m_position = 0;
    m_duration = 0;
    m_host.stopFailureTimer();
}

void PlayStateMachine::startLoad(bool playWhenLoaded)
{
    forgetFile();
    m_endAsked = false;
    m_playWhenLoaded = playWhenLoaded;
    m_loadStartedMs = m_clock();

    setState(PlayStateTransitioning, true);
    if (!m_host.loadFile(m_url, !playWhenLoaded, m_loadSeq))
        loadFailed();
}

void PlayStateMachine::loadFailed()
{
    if (m_failed)
        return;
    m_failed = true;
    m_loaded = false;
    m_fileGone = true;
    if (m_state != PlayStateTransitioning)
        return;
    const qint64 wait = kFailureSpacingMs - (m_clock() - m_loadStartedMs);
    m_host.startFailureTimer(static_cast<int>(std::max<qint64>(0, wait + 1)));
}

void PlayStateMachine::failureDue()
{
    if (m_failed && m_state == PlayStateTransitioning)
        setState(PlayStateMediaEnded);
}

void PlayStateMachine::close()
{
    forgetFile();
    m_url.clear();
    m_host.stopFile();
    setState(PlayStateEmpty);
}

void PlayStateMachine::play()
{
    switch (m_state) {
    case PlayStateEmpty:
    case PlayStatePlaying:
        return;
    case PlayStateTransitioning:
        m_playWhenLoaded = true;
        m_host.setPaused(false);
        return;
    default:
        break;
    }
    if (m_fileGone) {
        // Nothing is open any more (the file failed or the engine let it go): open it again.
        startLoad(true);
        return;
    }
    ++m_actionSeq;
    if (m_state == PlayStateMediaEnded && m_eof) {
        m_host.seekTo(0);
        m_position = 0;
    }
    m_eof = false;
    m_host.setPaused(false);
    setState(PlayStatePlaying);
}

void PlayStateMachine::pause()
{
    if (m_state == PlayStateTransitioning) {
        m_playWhenLoaded = false;
        m_host.setPaused(true);
    } else if (m_state == PlayStatePlaying) {
        ++m_actionSeq;
        m_host.setPaused(true);
        setState(PlayStatePaused);
    }
}

void PlayStateMachine::stop()
{
    if (m_url.isEmpty()) {
        setState(PlayStateEmpty);
        return;
    }
    ++m_actionSeq;
    m_playWhenLoaded = false;
    m_pendingPosition.reset();
    m_host.stopFailureTimer();
    if (!m_failed) {
        m_host.setPaused(true);
        if (m_loaded)
            m_host.seekTo(0);
        else
            m_pendingPosition = 0;
    }
    m_position = 0;
    m_eof = false;
    setState(PlayStateStopped);
}

void PlayStateMachine::seek(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    if (m_url.isEmpty())
        return;
    ++m_actionSeq;
    m_position = seconds;
    if (m_loaded)
        m_host.seekTo(seconds);
    else if (!m_failed)
        m_pendingPosition = seconds; // applied once the file has loaded
}

void PlayStateMachine::stepFrame(bool back)
{
    if (m_state != PlayStatePaused || !m_loaded)
        return;
    ++m_actionSeq;
    m_host.stepOneFrame(back);
}

// --- What the engine reports -------------------------------------------------------------

void PlayStateMachine::loadReplied(quint64 load, std::optional<qint64> entry)
{
    if (load != m_loadSeq)
        return;
    if (entry)
        m_entryId = *entry;
    if (m_entryId < 0)
        loadFailed();
}

void PlayStateMachine::fileStarted(qint64 entry)
{
    m_startedEntry = entry;
}

void PlayStateMachine::fileLoaded()
{
    // The engine names no entry here; the file belongs to the one that started last.
    if (m_entryId < 0 || m_startedEntry != m_entryId || m_failed)
        return;
    m_loaded = true;
    m_fileGone = false;
    m_eof = false;
    if (m_state == PlayStateStopped)
        m_pendingPosition = 0;
    if (m_pendingPosition) {
        m_host.seekTo(*m_pendingPosition);
        m_pendingPosition.reset();
    }
    m_host.askDuration(m_loadSeq);
}

bool PlayStateMachine::durationReplied(quint64 load, std::optional<double> seconds)
{
    // A file can fail between our question and the answer (the engine let it go first): it
    // stays failed, with no length.
    if (load != m_loadSeq || m_failed)
        return false;
    m_duration = seconds ? std::max(0.0, *seconds) : 0.0;
    m_durationKnown = true;
    if (m_state == PlayStateTransitioning)
        setState(m_playWhenLoaded ? PlayStatePlaying : PlayStateReady);
    // A short or truncated file can reach its end before this reply arrives; that end was
    // passed over then and will not be reported again, so ask about it now.
    if (m_eof && isLoadedState())
        askEndAgain();
    return true;
}

void PlayStateMachine::endReplied(quint64 load, bool atEnd)
{
    if (load != m_loadSeq)
        return;
    m_endAsked = false;
    if (!atEnd || !m_loaded || !isLoadedState())
        return;
    if (m_actionSeq != m_endAskedAtAction) {
        // We moved the playhead since asking; ask again.
        askEndAgain();
        return;
    }
    m_eof = true;
    setState(PlayStateMediaEnded);
}

void PlayStateMachine::endReached(bool atEnd)
{
    m_eof = atEnd;
    if (m_eof && m_loaded && m_durationKnown && isLoadedState())
        askEndAgain();
}

void PlayStateMachine::askEndAgain()
{
    // The engine's end flag arrives after the events queued with it and may predate our last
    // seek or stop; ask again behind our own commands before calling it an end.
    if (m_endAsked)
        return;
    m_endAsked = true;
    m_endAskedAtAction = m_actionSeq;
    m_host.askEnd(m_loadSeq);
}

bool PlayStateMachine::positionReported(double seconds)
{
    if (!m_loaded || m_state == PlayStateStopped)
        return false;
    m_position = std::max(0.0, seconds);
    return true;
}

bool PlayStateMachine::durationReported(double seconds)
{
    if (!m_loaded || !m_durationKnown)
        return false;
    const double duration = std::max(0.0, seconds);
    if (duration == m_duration)
        return false;
    m_duration = duration;
    return true;
}

void PlayStateMachine::fileEnded(qint64 entry, EndReason reason)
{
    if (m_entryId < 0 || entry != m_entryId)
        return;
    switch (reason) {
    case EndReason::Stopped:
        return;
    case EndReason::Redirected:
        // A playlist or a folder posing as a video: its entries are not ours to play.
        m_host.stopFile();
        loadFailed();
        return;
    case EndReason::EndOfFile:
    case EndReason::Error:
        break;
    }
    const bool wasPlaying = m_loaded && m_durationKnown && isLoadedState();
    m_loaded = false;
    m_fileGone = true;
    if (wasPlaying) {
        // Ended after it had played: an end like any other (a truncated file plays what it has).
        m_eof = true;
        setState(PlayStateMediaEnded);
    } else {
        loadFailed();
    }
}

void PlayStateMachine::engineLost()
{
    if (m_state == PlayStateTransitioning)
        loadFailed();
}

void PlayStateMachine::setState(int state, bool evenIfSame)
{
    if (state == m_state && !evenIfSame)
        return;
    m_state = state;
    m_host.raiseState(state);
}

} // namespace tessa
