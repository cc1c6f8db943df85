#include "fullscreenview.h"

#include "videoplayer.h"

#include <QWidget>

namespace tessa {

namespace {

// How long the controls stay after the pointer last moved.
constexpr int kControlsShowMs = 1000;

const QString kFull = QStringLiteral("full");
const QString kNone = QStringLiteral("none");

} // namespace

FullScreenView::FullScreenView(QWidget *window, VideoPlayer &player) : QObject(window), m_window(window), m_player(player)
{
    m_controlsTimer.setSingleShot(true);
    m_controlsTimer.setInterval(kControlsShowMs);
    connect(&m_controlsTimer, &QTimer::timeout, this, &FullScreenView::hideControls);
}

void FullScreenView::enter()
{
    if (m_on)
        return;
    m_on = true;
    m_wasMaximised = m_window->isMaximized();
    m_geometry = m_window->geometry();
    m_uiMode = m_player.uiMode();
    m_window->setWindowState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    hideControls();
    emit changed(true);
}

void FullScreenView::leave()
{
    if (!m_on)
        return;
    m_on = false;
    // Still active until the window has its place back: the window's own rules (refitting the
    // player to a new size) must not take the full screen's size meanwhile.
    m_leaving = true;
    m_controlsTimer.stop();
    m_window->unsetCursor();
    m_player.setUiMode(m_uiMode);
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowFullScreen);
    // The window manager restores a place of its own; ours is the one the window had. Qt takes
    // it at once, and the window system's later reports of the same move change nothing.
    if (!m_wasMaximised)
        m_window->setGeometry(m_geometry);
    m_leaving = false;
    emit changed(false);
}

void FullScreenView::pointerMoved()
{
    if (!m_on)
        return;
    if (m_player.uiMode() != kFull)
        m_player.setUiMode(kFull);
    m_window->unsetCursor();
    m_controlsTimer.start();
}

void FullScreenView::hideControls()
{
    if (!m_on)
        return;
    m_player.setUiMode(kNone);
    m_window->setCursor(Qt::BlankCursor);
}

} // namespace tessa
