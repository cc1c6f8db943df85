#include "windowframe.h"

#include "geometry.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tessa {

namespace {

QMargins learned;
bool known = false;

// X11 keeps window sizes in 16 bits without sign and positions in 16 bits with sign; beyond
// those a value wraps around instead of being refused, so the limits are kept here.
constexpr int kMaxPixels = 32767;
constexpr int kMinPosition = -32768;

int toPixels(double twips, double lowest)
{
    if (std::isnan(twips))
        return 0;
    return twipsToPixels(std::clamp(twips, lowest * kTwipsPerPixel, double(kMaxPixels) * kTwipsPerPixel));
}

int sizeInPixels(double twips)
{
    return toPixels(twips, 0);
}

int positionInPixels(double twips)
{
    return toPixels(twips, kMinPosition);
}

} // namespace

QMargins FrameExtents::cached()
{
    return learned;
}

void FrameExtents::learnFrom(const QWidget *window)
{
    if (known || !window || !window->isWindow() || !window->isVisible()
        || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins extents(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    if (extents.isNull())
        return;
    learned = extents;
    known = true;
}

void FrameExtents::forget()
{
    learned = QMargins();
    known = false;
}

QMargins WindowFrame::extents() const
{
    return m_window->windowFlags().testFlag(Qt::FramelessWindowHint) ? QMargins() : FrameExtents::cached();
}

int WindowFrame::width() const
{
    const QMargins e = extents();
    return pixelsToTwips(m_window->width() + e.left() + e.right());
}

int WindowFrame::height() const
{
    const QMargins e = extents();
    return pixelsToTwips(m_window->height() + e.top() + e.bottom());
}

QPoint WindowFrame::outerPosition() const
{
    // A bare window's outer rectangle is its client area; Qt's frame position may still count
    // the frame it had until the window system has caught up.
    return borderStyle() == BorderNone ? m_window->geometry().topLeft() : m_window->pos();
}

int WindowFrame::left() const
{
    return pixelsToTwips(outerPosition().x());
}

int WindowFrame::top() const
{
    return pixelsToTwips(outerPosition().y());
}

void WindowFrame::setWidth(double twips)
{
    const QMargins e = extents();
    m_window->resize(std::max(1, sizeInPixels(twips) - e.left() - e.right()), m_window->height());
}

void WindowFrame::setHeight(double twips)
{
    const QMargins e = extents();
    m_window->resize(m_window->width(), std::max(1, sizeInPixels(twips) - e.top() - e.bottom()));
}

void WindowFrame::setLeft(double twips)
{
    move(twips, top());
}

void WindowFrame::setTop(double twips)
{
    move(left(), twips);
}

void WindowFrame::move(double left, double top)
{
    const QPoint position(positionInPixels(left), positionInPixels(top));
    if (borderStyle() == BorderNone)
        m_window->setGeometry(QRect(position, m_window->size()));
    else
        m_window->move(position);
}

int WindowFrame::state() const
{
    if (m_window->isMinimized())
        return WindowMinimized;
    if (m_window->isMaximized() || m_window->isFullScreen())
        return WindowMaximized;
    return WindowNormal;
}

void WindowFrame::setState(int state)
{
    Qt::WindowStates states = m_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == WindowMinimized)
        states |= Qt::WindowMinimized;
    else if (state == WindowMaximized)
        states |= Qt::WindowMaximized;
    m_window->setWindowState(states);
}

int WindowFrame::borderStyle() const
{
    return m_window->windowFlags().testFlag(Qt::FramelessWindowHint) ? BorderNone : BorderSizable;
}

void WindowFrame::setBorderStyle(int style)
{
    if (style == borderStyle())
        return;
    // The outer rectangle stays where it is and the client area grows or shrinks inside it,
    // the way a window behaves when its frame style changes.
    const QMargins before = extents();
    const QRect outer(outerPosition(), QSize(m_window->width() + before.left() + before.right(),
                                             m_window->height() + before.top() + before.bottom()));
    Qt::WindowFlags flags = m_window->windowFlags();
    flags.setFlag(Qt::FramelessWindowHint, style == BorderNone);
    if (QWindow *native = m_window->windowHandle()) {
        // Told straight to the native window: QWidget::setWindowFlags would unmap and map it
        // again, and a window manager may then place it anew and drop its state.
        m_window->overrideWindowFlags(flags);
        native->setFlags(flags);
    } else {
        m_window->setWindowFlags(flags);
    }
    // The client rectangle is set directly: Qt's own idea of the frame is stale until the
    // window manager has redecorated the window, so a frame-relative move would land wrong.
    const QMargins after = extents();
    QRect client = outer.marginsRemoved(after);
    client.setSize(client.size().expandedTo(QSize(1, 1)));
    m_window->setGeometry(client);
}

} // namespace tessa
