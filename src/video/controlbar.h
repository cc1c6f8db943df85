#pragma once

#include <QSlider>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace tessa {

// "0:03", "1:02:05": the position and the length as the control bar shows them.
QString formatPlayTime(double seconds);

// A slider that jumps straight to the point clicked, and reports only what the user does.
class SeekSlider : public QSlider
{
    Q_OBJECT

public:
    explicit SeekSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
    void userMoved(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int valueAt(const QPoint &point) const;
    bool m_dragging = false;
};

// The player's own controls under the picture: play/pause, stop, a seek bar with the time
// and the length, mute and volume. It shows what it is told and asks through signals.
class ControlBar : public QWidget
{
    Q_OBJECT

public:
    explicit ControlBar(QWidget *parent = nullptr);

    void setPlaying(bool playing);
    void setTimes(double position, double duration);
    void setMuted(bool muted);
    void setVolume(int volume);

    QString timeText() const;

signals:
    void playPauseClicked();
    void stopClicked();
    void seekRequested(double seconds);
    void muteClicked();
    void volumeRequested(int volume);

private:
    QToolButton *m_playPause;
    QToolButton *m_stop;
    SeekSlider *m_seek;
    QLabel *m_time;
    QToolButton *m_mute;
    SeekSlider *m_volume;
    bool m_playing = false;
    bool m_muted = false;
    double m_duration = 0;
};

} // namespace tessa
