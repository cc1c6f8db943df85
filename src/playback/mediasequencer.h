#pragma once

#include "formtimer.h"
#include "playbackcontext.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace tessa {

class VideoPlayer;

// The rules by which one player window moves through its videos: the play-state rule, the
// next-video rule (NextMedia) and the play-length rule of Timer2. Player events and timer ticks
// are held while an error report is open and run in order after it.
class MediaSequencer : public QObject
{
    Q_OBJECT

public:
    MediaSequencer(const PlaybackContext &context, VideoPlayer &player, QObject *parent = nullptr);

    // Every path the window gives its player goes through here, so that the play length can
    // be measured from where the new video starts.
    void giveUrl(const QString &path);

    // The window has closed: no rule runs for it any more (its deletion is deferred, and
    // events of its player may still be queued or held).
    void retire();

    void WindowsMediaPlayer1_PlayStateChange(int newState);
    void NextMedia();
    void Timer2_Timer();

    std::int32_t stopAt() const { return m_stopAt; }
    FormTimer &timer2() { return m_timer2; }

signals:
    // The window's caption, taken from the path the player reports.
    void captionChanged(const QString &caption);

private:
    void showCaption();

    PlaybackContext m_context;
    VideoPlayer &m_player;
    FormTimer m_timer2;
    std::int32_t m_stopAt = 0;
    // A path was given and the play length has not yet been measured from its start.
    bool m_lengthFromStartPending = false;
    int m_lastEventState = -1;
    bool m_retired = false;
};

} // namespace tessa
