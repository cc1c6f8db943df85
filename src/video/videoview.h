#pragma once

#include <QPointer>
#include <QWidget>

class QPainter;

namespace tessa {

class FrameRenderer;

// The picture: paints the renderer's newest picture, black where there is none, and raises
// clicked() for a press and release of the left button on it.
//
// Pictures are drawn and painted only where they can be seen: the renderer draws at most at
// the size that pictureTargetSize() allows for the part of the view on the screen (nothing for
// a view off the screen or minimised), and each new picture repaints only that part. A window
// given an absurd size therefore costs what one the size of the screen does.
class VideoView : public QWidget
{
    Q_OBJECT

public:
    explicit VideoView(QWidget *parent = nullptr);
    ~VideoView() override;

    // The renderer may be null (no engine); it must outlive this view or be unset first.
    void setRenderer(FrameRenderer *renderer);
    // Paints the newest picture now. A queued update() would fold several pictures into one
    // paint under X11, so each new picture is painted at once.
    void showNewFrame();
    // New pictures that reached the screen.
    quint64 framesPainted() const;
    // Whether new pictures go straight into the view's X window now.
    bool showsDirectly() const { return m_outputWindow != 0; }
    // The part of the view that lies on the screen, in the view's coordinates.
    QRect visibleRect() const;
    // A text of ours, drawn over the picture where there is none (black); empty: none.
    void setNotice(const QString &text);
    QString notice() const { return m_notice; }

signals:
    void clicked();
    void doubleClicked();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateTargetSize();
    void updateOutput();
    void setOutput(quint32 window, QSize size);
    void watchWindow();
    void drawNotice(QPainter &painter);

    FrameRenderer *m_renderer = nullptr;
    QPointer<QWidget> m_watchedWindow;
    QRect m_visible;
    QSize m_target;
    const bool m_direct;             // the renderer may put pictures into our X window
    QPointer<QWindow> m_watchedSurface; // our X window, whose end we must see coming
    quint32 m_outputWindow = 0;
    QSize m_outputSize;
    quint64 m_paintedSerial = 0;
    bool m_inShowNewFrame = false;
    bool m_pressed = false;
    QString m_notice;
};

} // namespace tessa
