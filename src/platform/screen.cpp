/*
 * Reports the primary screen's full size in twips, or the sizes of a replacement installed by a
 * test.
 */
#include "screen.h"

#include "geometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace tessa {

namespace {

class PrimaryScreen final : public ScreenGeometry
{
public:
    int widthTwips() const override { return pixelsToTwips(size().width()); }
    int heightTwips() const override { return pixelsToTwips(size().height()); }

private:
    static QSize size()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        // Without a primary screen the size is an invalid QSize, -1 by -1, before conversion.
        return screen ? screen->geometry().size() : QSize();
    }
};

ScreenGeometry *installed = nullptr;

} // namespace

ScreenGeometry &screenGeometry()
{
    static PrimaryScreen primary;
    return installed ? *installed : primary;
}

void setScreenGeometry(ScreenGeometry *screen)
{
    installed = screen;
}

} // namespace tessa
