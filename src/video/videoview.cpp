#include "videoview.h"

#include "framerenderer.h"
#include "picturetransform.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace tessa {

namespace {

bool directPicturesWanted()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && qgetenv("TESSA_DIRECT_VIDEO") != "0";
}

} // namespace

VideoView::VideoView(QWidget *parent) : QWidget(parent), m_direct(directPicturesWanted())
{
    if (m_direct) {
        // An X window for the pictures alone; the widgets around it stay as they are. Qt would
        // give every sibling of such a window one of its own too, for stacking siblings that
        // overlap; nothing overlaps a view (the control bar sits below it), and a window each
        // for the bars of 16 players starting at once only keeps the X server busy.
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_DontCreateNativeAncestors);
    }
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

VideoView::~VideoView()
{
    setOutput(0, {}); // before the X window goes
}

void VideoView::setRenderer(FrameRenderer *renderer)
{
    setOutput(0, {});
    m_renderer = renderer;
    updateTargetSize();
}

void VideoView::showNewFrame()
{
    if (m_visible.isEmpty())
        return;
    // Counted once repaint() has also sent the picture to the screen.
    m_inShowNewFrame = true;
    repaint(m_visible);
    m_inShowNewFrame = false;
    if (m_renderer && m_paintedSerial)
        m_renderer->noteShown(m_paintedSerial);
}

quint64 VideoView::framesPainted() const
{
    return m_renderer ? m_renderer->framesShown() : 0;
}

QRect VideoView::visibleRect() const
{
    if (!isVisible() || window()->isMinimized())
        return {};
    const QScreen *screen = this->screen();
    const QRect global(mapToGlobal(QPoint(0, 0)), size());
    const QRect onScreen = screen ? global & screen->virtualGeometry() : global;
    return onScreen.isEmpty() ? QRect() : onScreen.translated(-global.topLeft());
}

void VideoView::paintEvent(QPaintEvent *)
{
    // Qt clips the painting to the region asked for, which for a new picture is the part of
    // the view on the screen; the picture is scaled to the whole view under that clip.
    QPainter painter(this);
    bool drawn = false;
    if (m_renderer) {
        m_renderer->withNewestFrame([&](const QImage &image, quint64 serial) {
            if (image.isNull())
                return;
            painter.drawImage(rect(), image);
            drawn = true;
            m_paintedSerial = serial;
        });
        if (drawn && !m_inShowNewFrame)
            m_renderer->noteShown(m_paintedSerial);
    }
    if (!drawn) {
        painter.fillRect(rect(), Qt::black);
        if (!m_notice.isEmpty())
            drawNotice(painter);
    }
}

void VideoView::setNotice(const QString &text)
{
    if (text == m_notice)
        return;
    m_notice = text;
    update();
}

void VideoView::drawNotice(QPainter &painter)
{
    // Large enough to read across a room in a big window, never larger than a small one holds.
    QFont font = painter.font();
    font.setPixelSize(std::clamp(height() / 14, 10, 28));
    painter.setFont(font);
    painter.setPen(Qt::white);
    const int margin = std::max(4, width() / 20);
    painter.drawText(rect().adjusted(margin, margin, -margin, -margin), Qt::AlignCenter | Qt::TextWordWrap, m_notice);
}

void VideoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateTargetSize();
}

void VideoView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
    updateTargetSize();
}

void VideoView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTargetSize();
}

void VideoView::watchWindow()
{
    // Moving or minimising the window changes what can be seen of the view without any event
    // of the view's own.
    QWidget *top = window();
    if (top == m_watchedWindow || top == this)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    top->installEventFilter(this);
}

bool VideoView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedSurface && event->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        setOutput(0, {});
    }
    if (watched == m_watchedWindow) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::Hide:
            updateTargetSize();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool VideoView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WinIdChange:
        updateOutput();
        break;
    case QEvent::ParentAboutToChange:
        setOutput(0, {}); // the X window may be made anew
        break;
    case QEvent::ParentChange:
        watchWindow();
        updateTargetSize();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void VideoView::updateOutput()
{
    if (!m_direct || !m_renderer)
        return;
    QWindow *surface = windowHandle();
    if (surface != m_watchedSurface) {
        if (m_watchedSurface)
            m_watchedSurface->removeEventFilter(this);
        m_watchedSurface = surface;
        if (surface)
            surface->installEventFilter(this);
    }
    // Only pictures drawn at the view's own size go straight in; a view larger than the
    // screen has its smaller pictures scaled up by painting.
    const QSize device = size() * devicePixelRatio();
    const WId id = internalWinId();
    if (id && surface && surface->handle() && !m_visible.isEmpty() && m_target == device)
        setOutput(quint32(id), device);
    else
        setOutput(0, {});
}

void VideoView::setOutput(quint32 window, QSize size)
{
    if (window == m_outputWindow && size == m_outputSize)
        return;
    m_outputWindow = window;
    m_outputSize = size;
    if (m_renderer)
        m_renderer->setOutputWindow(window, size);
}

void VideoView::updateTargetSize()
{
    const QRect visible = visibleRect();
    if (visible != m_visible) {
        m_visible = visible;
        // What comes into sight has not been painted since it went out of it.
        if (!m_visible.isEmpty())
            update(m_visible);
    }
    if (!m_renderer)
        return;
    const qreal ratio = devicePixelRatio();
    const QScreen *screen = this->screen();
    const QSize desktop = screen ? screen->virtualSize() : size();
    m_target = pictureTargetSize(size() * ratio, m_visible.size() * ratio, desktop * ratio);
    m_renderer->setTargetSize(m_target);
    updateOutput();
}

void VideoView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void VideoView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double-click is still a press (and its release a click).
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void VideoView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

} // namespace tessa
