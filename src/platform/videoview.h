#pragma once

#include <QWidget>

#include <optional>

namespace tessa {

class FrameRenderer;

// The picture: paints the renderer's newest picture, black where there is none yet, and
// raises clicked() for a press and release of the left button on it.
class VideoView : public QWidget
{
    Q_OBJECT

public:
    explicit VideoView(QWidget *parent = nullptr);

    // The renderer may be null (no engine); it must outlive this view or be unset first.
    void setRenderer(FrameRenderer *renderer);
    // Paints the newest picture now. A queued update() would fold several pictures into one
    // paint under X11, so each new picture is painted at once.
    void showNewFrame();
    quint64 framesPainted() const { return m_framesPainted; }
    // Shows black until the renderer has a new picture (a new file or none).
    void blankUntilNextFrame();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateTargetSize();

    FrameRenderer *m_renderer = nullptr;
    quint64 m_lastSerial = 0;
    std::optional<quint64> m_blankSerial;
    quint64 m_framesPainted = 0;
    bool m_pressed = false;
};

} // namespace tessa
