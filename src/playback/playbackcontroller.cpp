#include "playbackcontroller.h"

#include "errorlocations.h"
#include "errortrap.h"
#include "form2.h"
#include "geometryrules.h"
#include "messageboxes.h"
#include "numeric.h"
#include "programinfo.h"
#include "randomsource.h"
#include "screen.h"
#include "windowframe.h"

#include <QAbstractButton>

namespace tessa {

using namespace Qt::StringLiterals;

namespace {
const QString kStopCaption = u"Stop"_s;
} // namespace

PlaybackController::PlaybackController(QAbstractButton *button, const PlayOptionsSource &options,
                                       const PlayListSource &playList, std::int32_t &nextPlayVideo, BusyPointer busy,
                                       VideoPlayerFactory makePlayer, QObject *parent)
    : QObject(parent),
      m_button(button),
      m_context{options, playList, nextPlayVideo},
      m_busy(std::move(busy)),
      m_makePlayer(std::move(makePlayer))
{
    if (m_button) {
        connect(m_button, &QAbstractButton::clicked, this, &PlaybackController::PushButton2_Click);
        setScreenWindow(m_button->window());
    }
    // The answer is in long before the first press, so that no placement waits for it.
    FrameExtents::instance().ask(FrameKind::Resizable);
}

PlaybackController::~PlaybackController()
{
    // Player windows refer to the main window's options and PlayList: none may outlive them,
    // not even one whose deferred deletion has not run yet.
    for (const QPointer<Form2> &window : std::as_const(m_windows))
        delete window.data();
}

QList<Form2 *> PlaybackController::windows() const
{
    QList<Form2 *> open;
    for (const QPointer<Form2> &window : m_windows) {
        if (window && window->isVisible())
            open.append(window);
    }
    return open;
}

void PlaybackController::closeAll()
{
    if (m_startWaiting)
        cancelWaitingStart();
    for (const QPointer<Form2> &window : std::as_const(m_windows)) {
        if (window)
            window->close();
    }
}

void PlaybackController::stopAll()
{
    if (m_button && m_button->text() == kStopCaption)
        m_button->setText(m_savedStartCaption);
    closeAll();
}

void PlaybackController::snapshotAll()
{
    for (Form2 *window : windows())
        window->takeSnapshot();
}

void PlaybackController::PushButton2_Click()
{
    // "Stop" pressed before the windows of a waiting start have opened: the start is off.
    if (m_startWaiting) {
        cancelWaitingStart();
        return;
    }
    // A start on the list as it was would play what the user has just changed (a video just
    // removed, the old order, nothing at all while start-up's rebuild runs); it waits instead.
    if (m_button && m_button->text() != kStopCaption && playListPending()) {
        waitForPlayList();
        return;
    }
    press(false);
}

void PlaybackController::startWhenReady()
{
    if (m_startWaiting || (m_button && m_button->text() == kStopCaption))
        return;
    PushButton2_Click();
}

void PlaybackController::playListSettled()
{
    if (!m_startWaiting || playListPending())
        return;
    m_startWaiting = false;
    press(true);
}

void PlaybackController::waitForPlayList()
{
    // What the start's own steps 110 and 112 do, done now so that the press shows at once.
    Trap trap(location::startStop);
    trap.step(110, [&] { m_savedStartCaption = m_button->text(); });
    trap.step(112, [&] { m_button->setText(kStopCaption); });
    m_startWaiting = true;
    if (m_busy.begin)
        m_busy.begin();
}

void PlaybackController::cancelWaitingStart()
{
    m_startWaiting = false;
    if (m_button)
        m_button->setText(m_savedStartCaption);
    if (m_busy.end)
        m_busy.end();
}

void PlaybackController::press(bool waited)
{
    Trap trap(location::startStop);
    // With an empty PlayList the press does nothing else, even when the caption reads "Stop".
    if (trap.test(100, [&] { return m_context.playList.count() == 0; })) {
        // A start that waited for this list is over: no hourglass behind the box, and the
        // caption it took goes back.
        if (waited && m_busy.end)
            m_busy.end();
        trap.step(102, [&] { messageBoxes().inform(AppTitle(), u"No files added."_s); });
        if (waited && m_button)
            m_button->setText(m_savedStartCaption);
        return;
    }
    if (!waited) {
        if (trap.test(104, [&] { return m_button->text() == kStopCaption; })) {
            trap.step(106, [&] { m_button->setText(m_savedStartCaption); });
            trap.step(108, [&] { closeAll(); });
            return;
        }
        trap.step(110, [&] { m_savedStartCaption = m_button->text(); });
        trap.step(112, [&] { m_button->setText(kStopCaption); });
    }
    RowPlacement placement;

    const PlayOptionsSource &options = m_context.options;
    const PlayListSource &playList = m_context.playList;
    int count = 0;
    if (trap.test(114, [&] { return options.playAllVideos(); })) {
        trap.step(116, [&] { count = playList.count(); });
    } else if (trap.test(118, [&] { return options.playOnlyCount(); })) {
        if (trap.test(120, [&] { return toDouble(options.simultaneousCount()) >= playList.count(); }))
            trap.step(122, [&] { count = playList.count(); });
        else
            trap.step(124, [&] { count = toInt32(options.simultaneousCount()); });
        trap.step(126, [&] { m_context.nextPlayVideo = count; });
    }

    // The main window's frame stands in for a player window's until the window manager has
    // told that (the player windows then keep their outer size).
    if (m_button)
        FrameExtents::instance().learnFrom(m_button->window());
    // A start that waited has shown the busy pointer since its press.
    bool busyShown = waited;
    if (count > 0 && !busyShown && m_busy.begin) {
        m_busy.begin();
        busyShown = true;
    }
    for (int i = 1; i <= count; ++i)
        openWindow(i, placement, trap);
    if (busyShown && m_busy.end)
        m_busy.end();
}

void PlaybackController::openWindow(int index, RowPlacement &placement, Trap &trap)
{
    const PlayOptionsSource &options = m_context.options;
    const PlayListSource &playList = m_context.playList;

    Form2 *form = nullptr;
    m_windows.removeIf([](const QPointer<Form2> &window) { return window.isNull(); });
    trap.step(130, [&] {
        form = new Form2(m_context, m_makePlayer);
        m_windows.append(form);
        form->setWindowNumber(index);
        connect(form, &Form2::stopAllRequested, this, &PlaybackController::stopAll, Qt::QueuedConnection);
        connect(form, &Form2::snapshotAllRequested, this, &PlaybackController::snapshotAll);
        form->Form_Load();
    });
    if (!form)
        return;

    QString path;
    if (trap.test(132, [&] { return options.playRandomly(); }))
        trap.step(134, [&] { path = playListItem(playList, RandomIndex(playList.count())); });
    else if (trap.test(136, [&] { return options.playInOrder(); }))
        trap.step(138, [&] { path = playListItem(playList, index); });
    trap.step(140, [&] { form->setWindowTitle(FileNameFromPath(path)); });
    trap.step(142, [&] { form->setWindowHeight(windowSizeFromOption(options.playerHeight(), kFallbackWindowHeight)); });
    trap.step(144, [&] { form->setWindowWidth(windowSizeFromOption(options.playerWidth(), kFallbackWindowWidth)); });
    trap.step(146, [&] { form->setUrl(path); });

    if (trap.test(148, [&] { return options.hideChrome(); })) {
        trap.step(150, [&] {
            form->timer1().setInterval(hideChromeInterval(options.hideChromeSeconds()));
            form->timer1().setEnabled(true);
        });
        trap.step(152, [&] { form->MeCount = meCountFor(placement.rowCounter()); });
        trap.step(154, [&] { placement.advanceRowCounter(); });
    } else {
        trap.step(156, [&] {
            form->timer1().setEnabled(false);
            form->timer1().setInterval(0);
        });
    }

    VideoPlayer &player = form->player();
    if (trap.test(158, [&] { return options.playAllVideos(); }))
        trap.step(160, [&] { player.setLoop(options.loopVideos()); });
    else if (trap.test(162, [&] { return options.playOnlyCount(); }))
        trap.step(164, [&] { player.setLoop(false); });

    int volume = 0;
    trap.step(166, [&] { volume = player.volume(); });
    if (trap.test(168, [&] { return options.muteAudio(); })) {
        trap.step(170, [&] { player.setVolume(0); });
        trap.step(172, [&] { player.setMute(true); });
    } else {
        trap.step(174, [&] { player.setMute(false); });
        trap.step(176, [&] { player.setVolume(volume); });
    }

    // The size the window really has, which may be more than was asked. Rows start at the
    // top-left corner of the main window's screen.
    trap.step(178, [&] {
        WindowFrame frame = form->frame();
        const ScreenGeometry &screen = screenGeometry();
        const QPoint position = placement.place(frame.width(), frame.height(), screen.widthTwips());
        frame.move(screen.originTwips().x() + position.x(), screen.originTwips().y() + position.y());
    });
    // Shown once sized and placed: a window manager honours a position given before the window
    // maps, and nothing flickers across the screen.
    trap.step(180, [&] { form->show(); });
}

} // namespace tessa
