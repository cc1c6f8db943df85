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

    void PushButton2_Click();
    // Closes every open player window (the stop press, and the main window's closing).
    void closeAll();

    QList<Form2 *> windows() const;
    QString savedStartCaption() const { return m_savedStartCaption; }

private:
    void start();
    void openWindow(int index, RowPlacement &placement, Trap &trap);

    QPointer<QAbstractButton> m_button;
    PlaybackContext m_context;
    BusyPointer m_busy;
    VideoPlayerFactory m_makePlayer;
    QString m_savedStartCaption;
    QList<QPointer<Form2>> m_windows;
};

} // namespace tessa
