#include "form2.h"

#include "errorlocations.h"
#include "errortrap.h"
#include "fullscreenview.h"
#include "geometry.h"
#include "geometryrules.h"
#include "mediasequencer.h"
#include "screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace tessa {

using namespace Qt::StringLiterals;

namespace {

// The window's background takes the system colour of button faces; the player window has no
// option buttons, check boxes, frames or labels of its own to colour.
void applyFaceColour(QWidget *window)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

} // namespace

Form2::Form2(const PlaybackContext &context, const VideoPlayerFactory &makePlayer)
    : QWidget(nullptr), m_context(context), m_timer1(0, this)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    m_player = makePlayer ? makePlayer(this) : nullptr;
    if (!m_player)
        fail(u"Unable to create the video player"_s);
    m_player->setParent(nullptr); // owned here, deleted before the widgets it draws into
    if (QWidget *picture = m_player->widget()) {
        if (picture->parentWidget() != this) {
            picture->setParent(this);
            picture->show();
        }
        picture->move(0, 0);
    }
    m_sequencer = new MediaSequencer(m_context, *m_player, this);
    connect(m_sequencer, &MediaSequencer::captionChanged, this, &QWidget::setWindowTitle);
    // A closed window waits for its deferred deletion; nothing of it runs any more, not even
    // what an error report held back.
    connect(m_player.get(), &VideoPlayer::clicked, this, [this] {
        ReportGate::instance().runWhenClear(this, [this] {
            if (!m_closed)
                onPlayerClick();
        });
    });
    m_timer1.whenTicked(this, [this] {
        if (!m_closed)
            onTimer1Tick();
    });
    connect(&FrameExtents::instance(), &FrameExtents::learned, this, &Form2::frameExtentsLearned);
    connect(m_player.get(), &VideoPlayer::doubleClicked, this, [this] {
        // While HideChrome is on, the first click of the two has closed the window already.
        if (!m_closed && !m_context.options.hideChrome())
            setFullScreenView(!isFullScreenView());
    });
    connect(m_player.get(), &VideoPlayer::pictureGrabbed, this, &Form2::onPictureGrabbed);
    connect(m_player.get(), &VideoPlayer::playStateChanged, this, &Form2::updateNotice);
    m_fullScreen = new FullScreenView(this, *m_player);
    connect(m_fullScreen, &FullScreenView::changed, this, &Form2::fullScreenChanged);
    addKeys();
    watchPicture();
}

Form2::~Form2()
{
    // The sequencer refers to the player: it goes first, then the player, then the widgets.
    delete m_sequencer;
    m_sequencer = nullptr;
    m_player.reset();
}

FormTimer &Form2::timer2()
{
    return m_sequencer->timer2();
}

void Form2::setPlayerWidth(double twips)
{
    m_playerWidth = static_cast<int>(std::lround(checkedSize(twips)));
    fitPlayerWidget();
}

void Form2::setPlayerHeight(double twips)
{
    m_playerHeight = static_cast<int>(std::lround(checkedSize(twips)));
    fitPlayerWidget();
}

void Form2::fitPlayerWidget()
{
    // The player may be larger than the client area (the allowances are fixed twips, not the
    // real frame); it is clipped to it.
    if (QWidget *picture = m_player->widget()) {
        if (isFullScreenView())
            picture->setGeometry(rect()); // the player keeps the video's proportions in it
        else
            picture->setGeometry(0, 0, twipsToPixels(m_playerWidth), twipsToPixels(m_playerHeight));
    }
}

void Form2::applyMinimumSize()
{
    // Like any window system, ours keeps a framed window from getting smaller than what its
    // parts need: here, room for the player's fixed allowances in whole pixels, so that the
    // resize rule never asks for a negative player. A bare window has no such floor.
    if (frame().borderStyle() == BorderNone) {
        setMinimumSize(0, 0);
        return;
    }
    // Extents are device pixels; a part of a device-independent pixel left over counts as room.
    const QMargins e = frame().extents();
    const double scale = devicePixelRatioF();
    const auto inPixels = [scale](int devicePixels) { return int(std::floor(devicePixels / scale)); };
    const int minWidth = (kPlayerWidthAllowance + kTwipsPerPixel - 1) / kTwipsPerPixel;
    const int minHeight = (kPlayerHeightAllowance + kTwipsPerPixel - 1) / kTwipsPerPixel;
    setMinimumSize(std::max(1, minWidth - inPixels(e.left() + e.right())),
                   std::max(1, minHeight - inPixels(e.top() + e.bottom())));
}

void Form2::setWindowWidth(double twips)
{
    frame().setWidth(checkedSize(twips));
    m_sizedWith = frame().extents();
    Form_Resize();
}

void Form2::setWindowHeight(double twips)
{
    frame().setHeight(checkedSize(twips));
    m_sizedWith = frame().extents();
    Form_Resize();
}

void Form2::frameExtentsLearned()
{
    // The window was sized with the extents known then (those of the main window, when the
    // window manager had not yet answered for a resizable one): it keeps the outer size asked.
    if (m_closed || m_chromeHidden || !m_sizedWith || frame().borderStyle() == BorderNone
        || frame().state() != WindowNormal || isFullScreenView())
        return;
    applyMinimumSize();
    const QMargins now = frame().extents();
    if (now == *m_sizedWith)
        return;
    frame().keepOuterSize(*m_sizedWith);
    m_sizedWith = now;
    Form_Resize();
}

void Form2::setUrl(const QString &path)
{
    m_sequencer->giveUrl(path);
}

void Form2::Form_Load()
{
    Trap trap(location::playerLoad);
    trap.step(100, [&] { applyFaceColour(this); });
    trap.step(102, [&] { setWindowIcon(QApplication::windowIcon()); });
    trap.step(104, [&] { m_player->setUiMode(u"full"_s); });
    trap.step(106, [&] {
        frame().setBorderStyle(BorderSizable);
        applyMinimumSize();
    });
    trap.step(108, [&] { setWindowTitle(windowTitle()); });
    trap.step(110, [&] { m_chromeHidden = false; });
}

void Form2::Form_Resize()
{
    // Full screen is a view apart: the player keeps the size the window gives it, and gets it
    // back with the window's own size on leaving.
    if (m_fullScreen && m_fullScreen->isActive())
        return;
    Trap trap(location::playerResize);
    if (trap.test(100, [&] { return frame().state() == WindowMinimized; }))
        return;
    if (trap.test(102, [&] { return m_chromeHidden; }))
        return;
    trap.step(104, [&] { setPlayerWidth(playerWidthFor(frame().width())); });
    trap.step(106, [&] { setPlayerHeight(playerHeightFor(frame().height())); });
}

void Form2::Timer1_Timer()
{
    Trap trap(location::playerTimer);
    trap.step(100, [&] { m_chromeHidden = true; });
    trap.step(102, [&] { m_player->setUiMode(u"none"_s); });
    // A minimised window only loses its frame; it keeps its size and place.
    const bool minimised = trap.test(104, [&] { return frame().state() == WindowMinimized; });
    if (!minimised) {
        if (trap.test(106, [&] { return frame().state() == WindowMaximized; })) {
            trap.step(108, [&] { frame().setState(WindowNormal); });
            trap.step(110, [&] {
                setPlayerWidth(screenGeometry().widthTwips());
                setPlayerHeight(screenGeometry().heightTwips());
            });
            trap.step(112, [&] { setWindowWidth(m_playerWidth); });
            trap.step(114, [&] { setWindowHeight(m_playerHeight); });
        } else {
            int w = 0;
            int h = 0;
            trap.step(116, [&] {
                w = frame().width();
                h = frame().height();
            });
            trap.step(118, [&] { setWindowWidth(m_playerWidth); });
            trap.step(120, [&] { setWindowHeight(m_playerHeight); });
            // "Not 0" means not at the screen's own left or top edge, whichever screen it is.
            const QPoint origin = screenGeometry().originTwips();
            if (trap.test(122, [&] { return frame().left() != origin.x(); })) {
                trap.step(124, [&] {
                    frame().setLeft(origin.x() + bareLeft(frame().left() - origin.x(), w, m_playerWidth, MeCount));
                });
            }
            if (trap.test(126, [&] { return frame().top() != origin.y(); })) {
                trap.step(128, [&] {
                    frame().setTop(origin.y() + bareTop(frame().top() - origin.y(), h, m_playerHeight));
                });
            }
        }
    }
    trap.step(130, [&] {
        frame().setBorderStyle(BorderNone);
        applyMinimumSize();
    });
    trap.step(132, [&] { setWindowTitle(windowTitle()); });
    trap.step(134, [&] {
        m_timer1.setEnabled(false);
        m_timer1.setInterval(0);
    });
}

void Form2::onPlayerClick()
{
    if (m_context.options.hideChrome())
        close();
}

void Form2::learnFrameExtents()
{
    // Where the window manager says nothing of its own (no X11 frame extents), the first
    // decorated player window is measured.
    if (!FrameExtents::instance().isKnown(FrameExtents::kindOf(this)))
        FrameExtents::instance().learnFrom(this);
}

void Form2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isFullScreenView())
        fitPlayerWidget();
    learnFrameExtents();
    // Our own size changes run the resize rule themselves; this catches the user's and the
    // window manager's.
    if (event->spontaneous())
        Form_Resize();
}

void Form2::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    learnFrameExtents();
}

void Form2::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    learnFrameExtents();
}

void Form2::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void Form2::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    m_closed = true;
    m_timer1.setEnabled(false);
    m_sequencer->retire();
}

void Form2::mouseMoveEvent(QMouseEvent *event)
{
    if (cursor().shape() != Qt::WaitCursor)
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

} // namespace tessa
