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

#include <cmath>

namespace tessa {

namespace {

// Frame extents come in device pixels; twips count device-independent ones.
QMargins toTwips(const QMargins &devicePixels, double scale)
{
    const auto twips = [scale](int pixels) { return int(std::lround(pixels / scale * kTwipsPerPixel)); };
    return {twips(devicePixels.left()), twips(devicePixels.top()), twips(devicePixels.right()),
            twips(devicePixels.bottom())};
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
    // The count that Fit works from is that of a finished PlayList: none while the lists are
    // being changed (the busy periods cover the work before a rebuild).
    options->fitButton->setEnabled(!playListPending() && playList().count() > 0);
}

void Form1::fitWindowsToScreen()
{
    if (playListPending())
        return;
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    FitArea area;
    const QRect available = screen->availableGeometry();
    area.width = pixelsToTwips(available.width());
    area.height = pixelsToTwips(available.height());
    area.count = windowsForNextStart(*options, playList().count());
    // Until the window manager has told a player window's frame, the main window's stands in.
    FrameExtents &frames = FrameExtents::instance();
    if (!frames.isKnown(FrameKind::Resizable))
        frames.learnFrom(this);
    area.frame = toTwips(frames.of(FrameKind::Resizable), devicePixelRatioF());
    area.controlBarHeight = pixelsToTwips(ControlBar().sizeHint().height());
    if (const std::optional<FitSize> fit = fitWindowSize(area))
        options->fillSize(fit->height, fit->width);
}

} // namespace tessa
