#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

class QWidget;

namespace tessa {

class VideoPlayer;

// A player window's full screen: a view of its own, apart from the window's classic states.
// Entering remembers where the window was and how; the picture then fills the screen (the
// player keeps the video's proportions), and the player's controls show while the pointer
// moves, as in other players. Leaving puts the window back exactly: its place and size, its
// maximised state, the player's controls as they were. The frame is never touched here, so a
// framed window gets its frame back and a bare one stays bare.
class FullScreenView : public QObject
{
    Q_OBJECT

public:
    FullScreenView(QWidget *window, VideoPlayer &player);

    bool isOn() const { return m_on; }
    // On, or not yet back from it.
    bool isActive() const { return m_on || m_leaving; }
    void enter();
    void leave();
    void toggle() { m_on ? leave() : enter(); }
    // The pointer moved over the window: the controls show for a moment.
    void pointerMoved();

signals:
    // After entering, and after leaving once the window has its place back.
    void changed(bool on);

private:
    void hideControls();

    QWidget *m_window;
    VideoPlayer &m_player;
    bool m_on = false;
    bool m_leaving = false;
    bool m_wasMaximised = false;
    QRect m_geometry; // the client area before entering
    QString m_uiMode;
    QTimer m_controlsTimer;
};

} // namespace tessa
