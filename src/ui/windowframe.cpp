#include "windowframe.h"

#include "geometry.h"
#include "x11window.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tessa {

namespace {

// X11 keeps window sizes in 16 bits without sign and positions in 16 bits with sign; beyond
// those a value wraps around instead of being refused, so the limits are kept here.
constexpr int kMaxPixels = 32767;
constexpr int kMinPosition = -32768;

int index(FrameKind kind)
{
    return kind == FrameKind::Resizable ? 0 : 1;
}

FrameKind other(FrameKind kind)
{
    return kind == FrameKind::Resizable ? FrameKind::FixedSize : FrameKind::Resizable;
}

} // namespace

FrameExtents &FrameExtents::instance()
{
    static FrameExtents *extents = new FrameExtents; // lives as long as the process
    return *extents;
}

FrameExtents::FrameExtents()
{
    x11::watchFrameExtents([this](WId window) { extentsChanged(window); });
    // A probe that no window manager answered goes before the window system does.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delete m_probe.data(); });
}

FrameKind FrameExtents::kindOf(const QWidget *window)
{
    return window->minimumSize() == window->maximumSize() ? FrameKind::FixedSize : FrameKind::Resizable;
}

QMargins FrameExtents::of(FrameKind kind) const
{
    if (const auto &own = m_known[index(kind)])
        return *own;
    return m_known[index(other(kind))].value_or(QMargins());
}

bool FrameExtents::isKnown(FrameKind kind) const
{
    return m_known[index(kind)].has_value();
}

void FrameExtents::ask(FrameKind kind)
{
    if (isKnown(kind) || m_probe || !x11::available())
        return;
    // A window of the kind that never maps: the window manager answers for it as it would
    // decorate a real one.
    auto *probe = new QWindow;
    probe->setFlags(Qt::Window);
    if (kind == FrameKind::FixedSize) {
        probe->setMinimumSize(QSize(100, 100));
        probe->setMaximumSize(QSize(100, 100));
    }
    probe->create();
    m_probe = probe;
    m_probeKind = kind;
    x11::requestFrameExtents(probe->winId());
}

void FrameExtents::learnFrom(const QWidget *window)
{
    if (!window || !window->isWindow() || !window->isVisible()
        || window->windowFlags().testFlag(Qt::FramelessWindowHint)
        || (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    QMargins extents;
    if (x11::available()) {
        if (!window->internalWinId())
            return;
        extents = x11::frameExtents(window->internalWinId()).value_or(QMargins());
    } else {
        const QRect frame = window->frameGeometry();
        const QRect client = window->geometry();
        const double scale = window->devicePixelRatioF();
        const auto device = [scale](int pixels) { return int(std::lround(pixels * scale)); };
        extents = QMargins(device(client.left() - frame.left()), device(client.top() - frame.top()),
                           device(frame.right() - client.right()), device(frame.bottom() - client.bottom()));
    }
    if (!extents.isNull())
        learn(kindOf(window), extents);
}

void FrameExtents::learn(FrameKind kind, const QMargins &extents)
{
    std::optional<QMargins> &known = m_known[index(kind)];
    if (known == extents)
        return;
    known = extents;
    emit learned(kind);
}

void FrameExtents::forget()
{
    m_known = {};
    delete m_probe.data();
}

void FrameExtents::extentsChanged(WId window)
{
    if (m_probe && m_probe->winId() == window) {
        const std::optional<QMargins> extents = x11::frameExtents(window);
        const FrameKind kind = m_probeKind;
        m_probe->deleteLater();
        m_probe = nullptr;
        if (extents && !extents->isNull())
            learn(kind, *extents);
        return;
    }
    for (const QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->internalWinId() == window) {
            learnFrom(widget);
            return;
        }
    }
}

double WindowFrame::scale() const
{
    return m_window->devicePixelRatioF();
}

int WindowFrame::toTwips(double devicePixels) const
{
    return int(std::lround(devicePixels * kTwipsPerPixel / scale()));
}

int WindowFrame::deviceSize(double twips) const
{
    if (std::isnan(twips))
        return 0;
    const double pixels = twips * scale() / kTwipsPerPixel;
    return int(std::lround(std::clamp(pixels, 0.0, double(kMaxPixels))));
}

int WindowFrame::devicePosition(double twips) const
{
    if (std::isnan(twips))
        return 0;
    const double pixels = twips * scale() / kTwipsPerPixel;
    return int(std::lround(std::clamp(pixels, double(kMinPosition), double(kMaxPixels))));
}

int WindowFrame::clientPixels(int outerDevicePixels, int extentsDevicePixels) const
{
    // Half a device-independent pixel goes up, as a window system enlarges what it cannot give.
    return std::max(1, int(std::lround((outerDevicePixels - extentsDevicePixels) / scale())));
}

QMargins WindowFrame::extents() const
{
    if (m_window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return QMargins();
    return FrameExtents::instance().of(FrameExtents::kindOf(m_window));
}

QSize WindowFrame::clientDevicePixels() const
{
    return QSize(int(std::lround(m_window->width() * scale())), int(std::lround(m_window->height() * scale())));
}

int WindowFrame::width() const
{
    const QMargins e = extents();
    return toTwips(clientDevicePixels().width() + e.left() + e.right());
}

int WindowFrame::height() const
{
    const QMargins e = extents();
    return toTwips(clientDevicePixels().height() + e.top() + e.bottom());
}

QPoint WindowFrame::outerPosition() const
{
    // A bare window's outer rectangle is its client area; Qt's frame position may still count
    // the frame it had until the window system has caught up.
    return borderStyle() == BorderNone ? m_window->geometry().topLeft() : m_window->pos();
}

int WindowFrame::left() const
{
    return toTwips(outerPosition().x() * scale());
}

int WindowFrame::top() const
{
    return toTwips(outerPosition().y() * scale());
}

void WindowFrame::setWidth(double twips)
{
    const QMargins e = extents();
    m_window->resize(clientPixels(deviceSize(twips), e.left() + e.right()), m_window->height());
}

void WindowFrame::setHeight(double twips)
{
    const QMargins e = extents();
    m_window->resize(m_window->width(), clientPixels(deviceSize(twips), e.top() + e.bottom()));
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
    const double s = scale();
    const QPoint device(devicePosition(left), devicePosition(top));
    const QPoint position(int(std::lround(device.x() / s)), int(std::lround(device.y() / s)));
    if (borderStyle() == BorderNone)
        m_window->setGeometry(QRect(position, m_window->size()));
    else
        m_window->move(position);
    // Qt places whole device-independent pixels; on a scaled desktop a frame an odd number of
    // device pixels high (openbox's is 25 at any scale) would then leave a pixel between rows or
    // cover one. Before the window maps, the exact device position is set underneath.
    if (position * s != device && !m_window->isVisible() && x11::available())
        x11::moveUnmapped(m_window->winId(), device);
}

void WindowFrame::resizeClient(QSize devicePixels)
{
    const double s = scale();
    // Qt's resize of a mapped window also sends its idea of the position, which is stale until
    // Qt has heard where the window manager put the frame (the window then jumps by the frame's
    // extents), and on a scaled desktop rounded to a device-independent pixel.
    if (m_window->isVisible() && x11::available()) {
        x11::resizeClient(m_window->winId(), devicePixels);
        return;
    }
    m_window->resize(std::max(1, int(std::lround(devicePixels.width() / s))),
                     std::max(1, int(std::lround(devicePixels.height() / s))));
}

void WindowFrame::keepOuterSize(const QMargins &before)
{
    const QMargins after = extents();
    resizeClient(clientDevicePixels()
                 + QSize(before.left() + before.right() - after.left() - after.right(),
                         before.top() + before.bottom() - after.top() - after.bottom()));
}

int WindowFrame::state() const
{
    if (m_window->isMinimized())
        return WindowMinimized;
    // Full screen is a view of its own, not a classic window state.
    if (m_window->isMaximized() && !m_window->isFullScreen())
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
    const double s = scale();
    const QMargins before = extents();
    const QSize outer = clientDevicePixels() + QSize(before.left() + before.right(), before.top() + before.bottom());
    const QPoint outerAt = outerPosition();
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
    const QMargins after = extents();
    const QSize client(std::max(1, outer.width() - after.left() - after.right()),
                       std::max(1, outer.height() - after.top() - after.bottom()));
    if (m_window->isMinimized() && m_window->windowHandle() && x11::available()) {
        // A geometry change through Qt brings a minimised window back. The window manager
        // keeps the frame's top-left corner where it was (Qt asks for north-west gravity), so
        // the size alone is set, underneath Qt.
        x11::resizeClient(m_window->winId(), client);
        return;
    }
    // The client rectangle is set directly: Qt's own idea of the frame is stale until the
    // window manager has redecorated the window, so a frame-relative move would land wrong.
    const QPoint clientAt = outerAt + QPoint(int(std::lround(after.left() / s)), int(std::lround(after.top() / s)));
    m_window->setGeometry(QRect(clientAt, QSize(std::max(1, int(std::lround(client.width() / s))),
                                                std::max(1, int(std::lround(client.height() / s))))));
}

} // namespace tessa
