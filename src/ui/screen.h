#pragma once

#include <QPoint>

class QWidget;

namespace tessa {

// The screen as the playback logic sees it: the full geometry of the screen that the main
// window is on, in twips. Rows of player windows start at its top-left corner, and positions
// on it are taken from there (a second screen's corner is not at 0, 0 of the desktop).
class ScreenGeometry
{
public:
    virtual ~ScreenGeometry() = default;
    virtual int widthTwips() const = 0;
    virtual int heightTwips() const = 0;
    // The screen's top-left corner on the desktop.
    virtual QPoint originTwips() const = 0;
};

// The process-wide instance; the real screen unless a test installs its own.
ScreenGeometry &screenGeometry();
// Installs a replacement (not owned); nullptr restores the real screen.
void setScreenGeometry(ScreenGeometry *screen);
// The real screen is the one that this window (the main window) is on, wherever it is moved;
// the primary screen while there is none.
void setScreenWindow(const QWidget *window);

} // namespace tessa
