#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QtGui/qwindowdefs.h>

#include <array>
#include <optional>

class QWidget;
class QWindow;

namespace tessa {

// Window managers decorate a window that the user may resize differently from a fixed-size one:
// openbox gives the first a bottom resize strip that the second lacks.
enum class FrameKind { Resizable, FixedSize };

// Frame extents of decorated top-level windows, in device pixels, per kind of window. They are
// learned ahead of need, so that sizing and placement never wait for the window manager: on an
// X server the window manager is asked for a resizable window's extents before any maps, and the
// extents it sets on our own windows are taken as they come. Until a kind's own extents are
// known the other kind's stand in for them; none at all where no window manager runs.
class FrameExtents : public QObject
{
    Q_OBJECT

public:
    static FrameExtents &instance();
    static FrameKind kindOf(const QWidget *window);

    QMargins of(FrameKind kind) const;
    bool isKnown(FrameKind kind) const;

    // Asks the window manager for the extents of a window of this kind (X11; elsewhere nothing).
    void ask(FrameKind kind);
    // Takes the extents of `window` when it is decorated, shown and neither minimised nor
    // maximised (a maximised window may lose its borders).
    void learnFrom(const QWidget *window);
    void learn(FrameKind kind, const QMargins &extents);
    // Forgets what was learned and asked (tests).
    void forget();

signals:
    // A kind's extents became known, or changed.
    void learned(tessa::FrameKind kind);

private:
    FrameExtents();
    void extentsChanged(WId window);

    std::array<std::optional<QMargins>, 2> m_known;
    QPointer<QWindow> m_probe;
    FrameKind m_probeKind = FrameKind::Resizable;
};

// Window states, numbered like the classic window state property.
enum WindowStateNumber : int { WindowNormal = 0, WindowMinimized = 1, WindowMaximized = 2 };

// Border styles: 2 a sizable frame with caption bar, 0 no frame at all.
enum BorderStyleNumber : int { BorderNone = 0, BorderSizable = 2 };

// A top-level widget seen as the classic window: Width, Height, Left and Top in twips of the
// outer frame (client plus frame extents), window state and border style. Twips map to device
// pixels (15 twips to a device-independent pixel), since frames are whole device pixels: on a
// scaled desktop the client area is a whole number of device-independent pixels and the outer
// size is what that makes of the asked one. Values beyond what the window system holds are
// clamped here (X11 keeps 16-bit sizes and positions and would wrap them); refusing a value
// with an error report is the caller's business.
class WindowFrame
{
public:
    explicit WindowFrame(QWidget *window) : m_window(window) {}

    QMargins extents() const; // device pixels; zero for a frameless window

    int width() const;
    int height() const;
    int left() const;
    int top() const;
    void setWidth(double twips);
    void setHeight(double twips);
    void setLeft(double twips);
    void setTop(double twips);
    void move(double left, double top);

    // Keeps the outer size that the window had with the extents `before`, now that extents()
    // tells otherwise.
    void keepOuterSize(const QMargins &before);

    int state() const;
    void setState(int state); // WindowStateNumber

    int borderStyle() const;
    // Takes effect at once, without unmapping the window; the outer rectangle, the window
    // state and visibility are kept.
    void setBorderStyle(int style); // BorderStyleNumber; anything but 0 is sizable

private:
    double scale() const; // device pixels per device-independent pixel
    int toTwips(double devicePixels) const;
    int deviceSize(double twips) const;
    int devicePosition(double twips) const;
    int clientPixels(int outerDevicePixels, int extentsDevicePixels) const;
    QSize clientDevicePixels() const;
    QPoint outerPosition() const; // device-independent pixels
    void resizeClient(QSize devicePixels);

    QWidget *m_window;
};

} // namespace tessa
