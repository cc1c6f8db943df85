/*
 * Paints the renderer's front picture under its frame lock and tells the renderer the widget's
 * size in device pixels whenever the renderer or the size changes. It also emits clicked for a
 * left press followed by a release inside the widget.
 */
#include "videoview.h"

#include "framerenderer.h"

#include <QMouseEvent>
#include <QPainter>

namespace tessa {

VideoView::VideoView(QWidget *parent) : QWidget(parent)
{
    // Every paint covers the whole widget, with the picture or with black, so Qt need not clear it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VideoView::setRenderer(FrameRenderer *renderer)
{
    m_renderer = renderer;
    updateTargetSize();
}

void VideoView::showNewFrame()
{
    // repaint() paints synchronously; hidden or empty views are skipped.
    if (isVisible() && !size().isEmpty())
        repaint();
}

void VideoView::blankUntilNextFrame()
{
    // Paints stay black while the renderer's serial still equals this one. The first new picture
    // clears the mark.
    m_blankSerial = m_renderer ? m_renderer->framesRendered() : 0;
    update();
}

void VideoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    bool drawn = false;
    if (m_renderer) {
        m_renderer->withNewestFrame([&](const QImage &image, quint64 serial) {
            if (image.isNull() || (m_blankSerial && *m_blankSerial == serial))
                return;
            m_blankSerial.reset();
            // The image is drawn at the view's size in device pixels; while a resize is in
            // flight it may differ, and is then scaled once.
            painter.drawImage(rect(), image);
            drawn = true;
            // Repaints of the same picture are not counted, only distinct serials.
            if (serial != m_lastSerial) {
                m_lastSerial = serial;
                ++m_framesPainted;
            }
        });
    }
    if (!drawn)
        painter.fillRect(rect(), Qt::black);
}

void VideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTargetSize();
}

void VideoView::updateTargetSize()
{
    // A 200 by 100 view at ratio 1.5 asks for pictures of 300 by 150.
    if (m_renderer)
        m_renderer->setTargetSize(size() * devicePixelRatio());
}

void VideoView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void VideoView::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the view before release is not a click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

} // namespace tessa
