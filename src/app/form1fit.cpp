// "Fit": sizes for the player windows so that those of the next start fit the screen that the
// main window is on.
#include "form1.h"

#include "controlbar.h"
#include "fitrules.h"
#include "geometry.h"
#include "optionspanel.h"
#include "playbackcontroller.h"
#include "playlistrebuild.h"
#include "windowframe.h"

#include <QPushButton>
#include <QScreen>

namespace tessa {

namespace {

QMargins toTwips(const QMargins &pixels)
{
    return {pixelsToTwips(pixels.left()), pixelsToTwips(pixels.top()), pixelsToTwips(pixels.right()),
            pixelsToTwips(pixels.bottom())};
}

} // namespace

void Form1::connectFit()
{
    connect(options, &OptionsPanel::fitRequested, this, &Form1::fitWindowsToScreen);
    connect(m_rebuilder, &PlayListRebuilder::started, this, &Form1::updateFitButton);
    connect(m_rebuilder, &PlayListRebuilder::finished, this, &Form1::updateFitButton);
    connect(m_rebuilder, &PlayListRebuilder::idle, this, &Form1::updateFitButton);
    updateFitButton();
}

void Form1::updateFitButton()
{
    // The count that Fit works from is that of a finished PlayList.
    options->fitButton->setEnabled(!m_rebuilder->isRunning() && playList().count() > 0);
}

void Form1::fitWindowsToScreen()
{
    if (m_rebuilder->isRunning())
        return;
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    FitArea area;
    const QRect available = screen->availableGeometry();
    area.width = pixelsToTwips(available.width());
    area.height = pixelsToTwips(available.height());
    area.count = windowsForNextStart(*options, playList().count());
    // Until a player window has been decorated, the main window's frame stands in for its.
    FrameExtents::learnFrom(this);
    area.frame = toTwips(FrameExtents::cached());
    area.controlBarHeight = pixelsToTwips(ControlBar().sizeHint().height());
    if (const std::optional<FitSize> fit = fitWindowSize(area))
        options->fillSize(fit->height, fit->width);
}

} // namespace tessa
