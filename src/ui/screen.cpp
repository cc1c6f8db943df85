/*
 * Supplies the real screen geometry: the geometry of the screen holding the main window, in
 * pixels, converted to twips. A test replacement is returned instead when one is installed.
 */
#include "screen.h"

#include "geometry.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace tessa {

namespace {

class WindowScreen final : public ScreenGeometry
{
public:
    int widthTwips() const override { return pixelsToTwips(geometry().width()); }
    int heightTwips() const override { return pixelsToTwips(geometry().height()); }
    QPoint originTwips() const override
    {
        const QPoint corner = geometry().topLeft();
        return {pixelsToTwips(corner.x()), pixelsToTwips(corner.y())};
    }

    // A QPointer turns null when the window is destroyed, so geometry() falls back to the primary
    // screen instead of following a dangling pointer.
    QPointer<const QWidget> window;

private:
    QRect geometry() const
    {
        const QScreen *screen = window ? window->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // With no screen at all this is an empty QRect, a 0 by 0 rectangle.
        return screen ? screen->geometry() : QRect();
    }
};

// Kept apart from screenGeometry() so setScreenWindow always reaches the real screen, even while a
// replacement is installed.
WindowScreen &real()
{
    static WindowScreen screen;
    return screen;
}

ScreenGeometry *installed = nullptr;

} // namespace

ScreenGeometry &screenGeometry()
{
    return installed ? *installed : real();
}

void setScreenGeometry(ScreenGeometry *screen)
{
    installed = screen;
}

void setScreenWindow(const QWidget *window)
{
    real().window = window;
}

} // namespace tessa
