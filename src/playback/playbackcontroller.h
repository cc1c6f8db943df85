#pragma once

#include "playbackcontext.h"
#include "videoplayer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class QAbstractButton;

namespace tessa {

class Form2;
class RowPlacement;
class Trap;

// Start and stop on the main window's PushButton2: a press opens one player window per video
// that plays at the same time and lays them out in rows from the top-left corner of the
// screen; a press while the caption reads "Stop" closes them all. Whatever happens after the
// windows are open is their own business (Form2, MediaSequencer).
class PlaybackController : public QObject
{
    Q_OBJECT

public:
    struct BusyPointer
    {
        std::function<void()> begin; // the main window's hourglass, while windows are created
        std::function<void()> end;
    };

    // The button, options, PlayList and NextPlayVideo belong to the main window, which
    // outlives this controller and every player window.
    PlaybackController(QAbstractButton *button, const PlayOptionsSource &options, const PlayListSource &playList,
                       std::int32_t &nextPlayVideo, BusyPointer busy, VideoPlayerFactory makePlayer,
                       QObject *parent = nullptr);
    ~PlaybackController() override;

    // The PlayList may be about to change: a rebuild runs or is still to come. A start asked for
    // meanwhile waits for the new list; playListSettled() says when to look again.
    void setPlayListPending(std::function<bool()> pending) { m_playListPending = std::move(pending); }

    // The button's press: starts, or stops while the caption reads "Stop". A start while the
    // PlayList is pending shows "Stop" and the busy pointer at once and opens the windows once
    // the list has settled, with the options of that moment; a press meanwhile cancels it.
    void PushButton2_Click();
    // Starts as a press of "Start Playing" does (waiting for a pending PlayList alike), unless
    // the windows are open or a start already waits.
    void startWhenReady();
    // No rebuild is pending any more (or one has just ended): a waiting start goes ahead if
    // nothing else is pending by now.
    void playListSettled();
    // Closes every open player window (the stop press, and the main window's closing); a start
    // that still waits is called off.
    void closeAll();
    // Q in a player window, "Stop All": every window closes and the button's caption goes back,
    // whatever the PlayList holds.
    void stopAll();
    // Shift+S in a player window: a snapshot of every open one.
    void snapshotAll();

    QList<Form2 *> windows() const;
    QString savedStartCaption() const { return m_savedStartCaption; }
    bool isStartWaiting() const { return m_startWaiting; }

private:
    bool playListPending() const { return m_playListPending && m_playListPending(); }
    // The press's own steps; `waited`: the caption already reads "Stop" for a start that waited.
    void press(bool waited);
    void waitForPlayList();
    void cancelWaitingStart();
    void openWindow(int index, RowPlacement &placement, Trap &trap);

    QPointer<QAbstractButton> m_button;
    PlaybackContext m_context;
    BusyPointer m_busy;
    VideoPlayerFactory m_makePlayer;
    QString m_savedStartCaption;
    QList<QPointer<Form2>> m_windows;
    std::function<bool()> m_playListPending;
    bool m_startWaiting = false;
};

} // namespace tessa
