#pragma once

#include <QMargins>
#include <QPoint>

class QWidget;

namespace tessa {

// Frame extents (pixels) of a decorated top-level window, learned once from the first framed
// window that the window manager has decorated and used for every framed window after it, so
// that sizing and placement never wait for the window manager. Zero until then, and for good
// where no window manager runs.
class FrameExtents
{
public:
    static QMargins cached();
    // Takes the extents of `window` when none are known yet and it has a non-empty frame.
    static void learnFrom(const QWidget *window);
    // Forgets what was learned (tests).
    static void forget();
};

// Window states, numbered like the classic window state property.
enum WindowStateNumber : int { WindowNormal = 0, WindowMinimized = 1, WindowMaximized = 2 };

// Border styles: 2 a sizable frame with caption bar, 0 no frame at all.
enum BorderStyleNumber : int { BorderNone = 0, BorderSizable = 2 };

// A top-level widget seen as the classic window: Width, Height, Left and Top in twips of the
// outer frame (client plus frame extents), window state and border style. Values beyond what
// the window system holds are clamped here (X11 keeps 16-bit sizes and positions and would
// wrap them); refusing a value with an error report is the caller's business.
class WindowFrame
{
public:
    explicit WindowFrame(QWidget *window) : m_window(window) {}

    QMargins extents() const; // zero for a frameless window

    int width() const;
    int height() const;
    int left() const;
    int top() const;
    void setWidth(double twips);
    void setHeight(double twips);
    void setLeft(double twips);
    void setTop(double twips);
    void move(double left, double top);

    int state() const;
    void setState(int state); // WindowStateNumber

    int borderStyle() const;
    // Takes effect at once, without unmapping the window; the outer rectangle, the window
    // state and visibility are kept.
    void setBorderStyle(int style); // BorderStyleNumber; anything but 0 is sizable

private:
    QPoint outerPosition() const; // pixels

    QWidget *m_window;
};

} // namespace tessa
