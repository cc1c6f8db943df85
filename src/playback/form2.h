#pragma once

#include "formtimer.h"
#include "playbackcontext.h"
#include "videoplayer.h"
#include "windowframe.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace tessa {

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

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void onPlayerClick();
    void addKeys();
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
    int m_playerWidth = 0;
    int m_playerHeight = 0;
};

} // namespace tessa
