/*
 * Drives one player window through its videos. Play-state events and Timer2 ticks both pass
 * through ReportGate before reaching their handlers. The state handler sets m_stopAt and enables
 * Timer2 when play length is limited, and Timer2_Timer stops the player at that position.
 * NextMedia picks the next path from the shared options and playlist and hands it to giveUrl,
 * which re-arms the length measurement.
 */
#include "mediasequencer.h"

#include "errorlocations.h"
#include "errortrap.h"
#include "numeric.h"
#include "randomsource.h"
#include "videoplayer.h"

#include <limits>

namespace tessa {

using namespace Qt::StringLiterals;

MediaSequencer::MediaSequencer(const PlaybackContext &context, VideoPlayer &player, QObject *parent)
    : QObject(parent), m_context(context), m_player(player), m_timer2(1000, this)
{
    // Both arrive queued on the UI thread; an open error report holds them (see ReportGate).
    connect(&m_player, &VideoPlayer::playStateChanged, this, [this](int newState) {
        ReportGate::instance().runWhenClear(this, [this, newState] {
            // The event may have been queued or held before retire(), so a closed window's rules
            // must not run.
            if (!m_retired)
                WindowsMediaPlayer1_PlayStateChange(newState);
        });
    });
    m_timer2.whenTicked(this, [this] {
        if (!m_retired)
            Timer2_Timer();
    });
}

void MediaSequencer::retire()
{
    m_retired = true;
    // Disabling raises the timer's disabling count, so ticks already held behind a report are
    // dropped as well.
    m_timer2.setEnabled(false);
}

void MediaSequencer::giveUrl(const QString &path)
{
    m_player.setUrl(path);
    // An empty path has nothing to measure, so the flag stays false.
    m_lengthFromStartPending = !path.isEmpty();
}

void MediaSequencer::showCaption()
{
    emit captionChanged(FileNameFromPath(m_player.url()));
}

void MediaSequencer::WindowsMediaPlayer1_PlayStateChange(int newState)
{
    Trap trap(location::playStateChange);
    const PlayOptionsSource &options = m_context.options;
    // A video that was stopped and plays again gets a fresh play length; a paused one does not.
    const bool playsAgainAfterStop = newState == PlayStatePlaying && m_lastEventState == PlayStateStopped;
    m_lastEventState = newState;

    if (trap.test(100, [&] { return !m_player.url().isEmpty(); })) {
        if (trap.test(102, [&] { return options.randomStart(); })) {
            double r = 0;
            trap.step(104, [&] { r = roundHalfEven(RandomPosition(m_player.duration())); });
            trap.step(106, [&] { m_player.setCurrentPosition(r); });
            if (trap.test(108, [&] { return options.limitPlayLength(); })) {
                m_lengthFromStartPending = false;
                // The stop position is the jump target plus the length, so a start at 30 with
                // length 10 stops at 40.
                trap.step(110, [&] { m_stopAt = toInt32(toDouble(options.playLengthSeconds()) + r); });
            }
        } else if (trap.test(112, [&] {
                       return options.limitPlayLength() && (m_lengthFromStartPending || playsAgainAfterStop);
                   })) {
            // Without a random start, each video plays the chosen length from where it began.
            m_lengthFromStartPending = false;
            trap.step(114, [&] {
                // Example: position 12.5 rounds half to even to 12, and with length 20 the stop is
                // at 32.
                m_stopAt = toInt32(roundHalfEven(m_player.currentPosition()) + toDouble(options.playLengthSeconds()));
            });
        }
        if (trap.test(116, [&] { return options.limitPlayLength(); }))
            trap.step(118, [&] { m_timer2.setEnabled(true); });
    }

    // With the play-only-count option off, the handler ends here, and the next-video and restart
    // rules below never run.
    if (trap.test(120, [&] { return !options.playOnlyCount(); }))
        return;

    if (trap.test(122, [&] {
            const int state = m_player.playState();
            return state == PlayStateMediaEnded || (options.limitPlayLength() && state == PlayStateStopped);
        }))
        trap.step(124, [&] { NextMedia(); });

    if (trap.test(126, [&] { return m_player.playState() > PlayStateMediaEnded && !m_player.url().isEmpty(); })) {
        trap.step(128, [&] { m_player.play(); });
        if (trap.test(130, [&] { return options.limitPlayLength(); }))
            trap.step(132, [&] { m_timer2.setEnabled(true); });
    }
}

void MediaSequencer::NextMedia()
{
    Trap trap(location::nextMedia);
    const PlayOptionsSource &options = m_context.options;
    const PlayListSource &playList = m_context.playList;
    std::int32_t &nextPlayVideo = m_context.nextPlayVideo;

    QString remembered;
    trap.step(100, [&] { m_player.setAutoStart(true); });
    trap.step(102, [&] { remembered = m_player.url(); });
    trap.step(104, [&] { m_player.close(); });

    // Every video already has a window of its own.
    if (trap.test(106, [&] { return toDouble(options.simultaneousCount()) >= playList.count(); })) {
        if (trap.test(108, [&] { return options.loopVideos(); })) {
            trap.step(110, [&] { giveUrl(remembered); });
            trap.step(112, [&] { showCaption(); });
        }
        return;
    }

    if (trap.test(114, [&] { return options.playRandomly(); })) {
        trap.step(116, [&] { giveUrl(playListItem(playList, RandomIndex(playList.count()))); });
        trap.step(118, [&] { showCaption(); });
        return;
    }

    if (trap.test(120, [&] { return options.playInOrder(); })) {
        trap.step(122, [&] {
            // Checked before incrementing so the shared 32-bit counter fails with Overflow instead
            // of wrapping.
            if (nextPlayVideo == std::numeric_limits<std::int32_t>::max())
                fail(failures::overflow());
            ++nextPlayVideo;
        });
        // nextPlayVideo is 1-based and shared by all windows. Past the end it returns to 1 when
        // looping; otherwise an empty path is given.
        if (trap.test(124, [&] { return playList.count() < nextPlayVideo; })) {
            if (trap.test(126, [&] { return options.loopVideos(); })) {
                trap.step(128, [&] { nextPlayVideo = 1; });
                trap.step(130, [&] { giveUrl(playListItem(playList, 1)); });
                trap.step(132, [&] { showCaption(); });
            } else {
                trap.step(134, [&] { giveUrl(QString()); });
            }
        } else {
            trap.step(136, [&] { giveUrl(playListItem(playList, nextPlayVideo)); });
            trap.step(138, [&] { showCaption(); });
        }
    }
}

void MediaSequencer::Timer2_Timer()
{
    // Polled at each tick; disabling after the stop keeps it from stopping again.
    if (m_player.currentPosition() >= m_stopAt) {
        m_player.stop();
        m_timer2.setEnabled(false);
    }
}

} // namespace tessa
