#pragma once

#include "formtimer.h"
#include "playbackcontext.h"
#include "videoplayer.h"
#include "windowframe.h"

#include <QList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QImage;
class QKeySequence;
class QMenu;

namespace tessa {

class FullScreenView;
class MediaSequencer;

// The player window: one video player filling a sizable window, a hiding timer (Timer1) that
// once removes the player's controls and the window's frame, and the sequencing rules that move
// it through the PlayList (MediaSequencer, which owns Timer2). It deletes itself when closed.
class Form2 : public QWidget
{
    Q_OBJECT

public:
    // Throws a Failure when no player can be made.
    Form2(const PlaybackContext &context, const VideoPlayerFactory &makePlayer);
    ~Form2() override;

    // Count of 50-twip steps by which the window moves left when its frame goes.
    std::int16_t MeCount = 0;

    // The window's number in the order its start opened the windows (names its snapshots).
    int windowNumber() const { return m_windowNumber; }
    void setWindowNumber(int number) { m_windowNumber = number; }

    VideoPlayer &player() { return *m_player; } // WindowsMediaPlayer1
    MediaSequencer &sequencer() { return *m_sequencer; }
    FormTimer &timer1() { return m_timer1; }
    FormTimer &timer2();
    WindowFrame frame() { return WindowFrame(this); }
    bool chromeHidden() const { return m_chromeHidden; }

    // The player's size inside the window, twips; its top-left corner is the client area's.
    int playerWidth() const { return m_playerWidth; }
    int playerHeight() const { return m_playerHeight; }
    void setPlayerWidth(double twips);
    void setPlayerHeight(double twips);

    // The window's outer size in twips; each change runs the resize rule.
    void setWindowWidth(double twips);
    void setWindowHeight(double twips);

    // Gives the player a path (through the sequencer, which measures play lengths from it).
    void setUrl(const QString &path);

    void Form_Load();
    void Form_Resize();
    void Timer1_Timer();

    // What the keys and the context menu do (form2actions.cpp).
    void togglePlay();
    void seekBy(double seconds);
    void toggleMute();
    void changeVolume(int step);
    void changeSpeed(int direction); // +1 faster, -1 slower, 0 normal
    void stepFrame(bool back);
    void nextVideo();
    // Saves this window's picture; the result shows in the window (never in a message box).
    void takeSnapshot();
    bool isFullScreenView() const;
    void setFullScreenView(bool on);
    // The context menu as it would show now (the caller owns it).
    QMenu *makeContextMenu();

signals:
    // Q, "Stop All": every player window closes and the start button reads as before.
    void stopAllRequested();
    // Shift+S, "Snapshot of All Windows".
    void snapshotAllRequested();
    // A snapshot went to `path`, or did not, for the reason given.
    void snapshotSaved(const QString &path, const QString &error);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct SnapshotRequest
    {
        QString path;
        double position = 0;
    };

    void onPlayerClick();
    void onTimer1Tick();
    void addKeys();
    void addKey(const QKeySequence &key, std::function<void()> action);
    void watchPicture();
    void onPictureGrabbed(const QImage &picture);
    void showFeedback(const QString &text);
    void updateNotice();
    void fullScreenChanged(bool on);
    void hideWhenFramed(int triesLeft);
    void fitPlayerWidget();
    void applyMinimumSize();
    void learnFrameExtents();
    void frameExtentsLearned();

    PlaybackContext m_context;
    std::unique_ptr<VideoPlayer> m_player;
    MediaSequencer *m_sequencer = nullptr;
    FormTimer m_timer1;
    bool m_chromeHidden = false;
    bool m_closed = false;
    // The frame extents that the window's outer size was last set with.
    std::optional<QMargins> m_sizedWith;
    FullScreenView *m_fullScreen = nullptr;
    bool m_hidingDue = false; // Timer1 fell due in full screen: the hiding runs on leaving it
    int m_windowNumber = 0;
    QList<SnapshotRequest> m_snapshots; // asked for, picture not yet come
    int m_playerWidth = 0;
    int m_playerHeight = 0;
};

} // namespace tessa
