// What a player window offers beyond the classic form, as users of other players expect it:
// keys, a context menu, full screen, snapshots, short feedback over the picture, and a word on
// why a file does not play.
#include "form2.h"

#include "fullscreenview.h"
#include "mediasequencer.h"
#include "snapshotfiles.h"
#include "unplayable.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMenu>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tessa {

namespace {

constexpr double kSeekStepSeconds = 5;
constexpr int kVolumeStep = 5;
constexpr double kSpeedFactor = 1.1; // "10% faster", and back by the same factor
constexpr double kMinSpeed = 0.01;
constexpr double kMaxSpeed = 100;
constexpr int kFeedbackMs = 1000;
// How often and how long a window back from full screen is watched for its frame.
constexpr int kFrameBackPollMs = 50;
constexpr int kFrameBackTries = 40;

QString playTime(double seconds)
{
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? static_cast<qint64>(seconds) : 0;
    const QString minutesSeconds =
        QStringLiteral("%1:%2").arg(whole / 60 % 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
    if (whole < 3600)
        return minutesSeconds;
    return QStringLiteral("%1:%2").arg(whole / 3600).arg(minutesSeconds.rightJustified(5, QLatin1Char('0')));
}

} // namespace

// --- keys -----------------------------------------------------------------------------------------

void Form2::addKey(const QKeySequence &key, std::function<void()> action)
{
    auto *shortcut = new QAction(this);
    shortcut->setShortcut(key);
    shortcut->setShortcutContext(Qt::WindowShortcut);
    connect(shortcut, &QAction::triggered, this, std::move(action));
    QWidget::addAction(shortcut);
}

void Form2::addKeys()
{
    addKey(Qt::Key_Space, [this] { togglePlay(); });
    addKey(Qt::Key_Left, [this] { seekBy(-kSeekStepSeconds); });
    addKey(Qt::Key_Right, [this] { seekBy(kSeekStepSeconds); });
    addKey(Qt::Key_M, [this] { toggleMute(); });
    addKey(Qt::Key_N, [this] { nextVideo(); });
    addKey(Qt::CTRL | Qt::Key_W, [this] { close(); });
    addKey(Qt::Key_F, [this] { setFullScreenView(!isFullScreenView()); });
    addKey(Qt::Key_Escape, [this] { setFullScreenView(false); });
    // Up/Down and 0/9 alike: both pairs are in use in other players.
    addKey(Qt::Key_Up, [this] { changeVolume(kVolumeStep); });
    addKey(Qt::Key_0, [this] { changeVolume(kVolumeStep); });
    addKey(Qt::Key_Down, [this] { changeVolume(-kVolumeStep); });
    addKey(Qt::Key_9, [this] { changeVolume(-kVolumeStep); });
    addKey(Qt::Key_BracketRight, [this] { changeSpeed(1); });
    addKey(Qt::Key_BracketLeft, [this] { changeSpeed(-1); });
    addKey(Qt::Key_Backspace, [this] { changeSpeed(0); });
    addKey(Qt::Key_Period, [this] { stepFrame(false); });
    addKey(Qt::Key_Comma, [this] { stepFrame(true); });
    addKey(Qt::Key_Q, [this] { emit stopAllRequested(); });
    addKey(Qt::Key_S, [this] { takeSnapshot(); });
    addKey(Qt::SHIFT | Qt::Key_S, [this] { emit snapshotAllRequested(); });
}

void Form2::togglePlay()
{
    if (m_player->playState() == PlayStatePlaying)
        m_player->pause();
    else if (!m_player->url().isEmpty())
        m_player->play();
}

void Form2::seekBy(double seconds)
{
    if (m_player->url().isEmpty())
        return;
    double target = std::max(0.0, m_player->currentPosition() + seconds);
    if (m_player->duration() > 0)
        target = std::min(target, m_player->duration());
    m_player->setCurrentPosition(target);
    showFeedback(playTime(target) + QStringLiteral(" / ") + playTime(m_player->duration()));
}

void Form2::toggleMute()
{
    const bool turningOn = m_player->mute();
    toggleSound(*m_player);
    showFeedback(turningOn ? QStringLiteral("Sound on") : QStringLiteral("Sound off"));
}

void Form2::changeVolume(int step)
{
    if (step > 0 && m_player->mute()) {
        // Louder from silence turns the sound on, by the same rule as M.
        toggleSound(*m_player);
    } else {
        m_player->setVolume(std::clamp(m_player->volume() + step, 0, 100));
    }
    QString text = QStringLiteral("Volume: %1%").arg(m_player->volume());
    if (m_player->mute())
        text += QStringLiteral(" (sound off)");
    showFeedback(text);
}

void Form2::changeSpeed(int direction)
{
    double speed = 1;
    if (direction != 0) {
        speed = direction > 0 ? m_player->speed() * kSpeedFactor : m_player->speed() / kSpeedFactor;
        // Kept to four places, so that as many steps down as up come back to exactly 1.
        speed = std::clamp(std::round(speed * 10000) / 10000, kMinSpeed, kMaxSpeed);
    }
    m_player->setSpeed(speed);
    showFeedback(QStringLiteral("Speed: %1x").arg(speed, 0, 'f', 2));
}

void Form2::stepFrame(bool back)
{
    // Only while paused: stepping a playing video would pause it, a play-state change that the
    // sequencing rules would answer (a random start, say).
    if (m_player->playState() == PlayStatePaused)
        m_player->stepFrame(back);
}

void Form2::nextVideo()
{
    if (m_context.options.playOnlyCount())
        m_sequencer->NextMedia();
}

// --- snapshots -------------------------------------------------------------------------------------

void Form2::takeSnapshot()
{
    m_snapshots.append({m_player->url(), m_player->currentPosition()});
    m_player->grabPicture();
}

void Form2::onPictureGrabbed(const QImage &picture)
{
    if (m_snapshots.isEmpty())
        return;
    const SnapshotRequest request = m_snapshots.takeFirst();
    const int number = m_windowNumber;
    const QString folder = snapshotFolder();
    // PNG takes long enough for a large picture that it is written off the user-interface
    // thread; the window hears back if it is still there.
    QThreadPool::globalInstance()->start([window = QPointer<Form2>(this), picture, folder, request, number]() mutable {
        const SavedSnapshot saved = saveSnapshot(picture, folder, request.path, request.position, number);
        // Back on the user-interface thread, where the window may have gone meanwhile.
        QMetaObject::invokeMethod(
            qApp,
            [window = std::move(window), saved] {
                if (!window)
                    return;
                window->showFeedback(saved.error.isEmpty()
                                         ? QStringLiteral("Snapshot saved: ") + FileNameFromPath(saved.path)
                                         : QStringLiteral("Snapshot not saved: ") + saved.error);
                emit window->snapshotSaved(saved.path, saved.error);
            },
            Qt::QueuedConnection);
    });
}

// --- feedback and notices ---------------------------------------------------------------------------

void Form2::showFeedback(const QString &text)
{
    m_player->showText(text, kFeedbackMs);
}

void Form2::updateNotice()
{
    const QString text = m_player->failedToLoad() ? unplayableNotice(m_player->url()) : QString();
    if (text != m_player->notice())
        m_player->setNotice(text);
}

// --- full screen -------------------------------------------------------------------------------------

bool Form2::isFullScreenView() const
{
    return m_fullScreen && m_fullScreen->isOn();
}

void Form2::setFullScreenView(bool on)
{
    on ? m_fullScreen->enter() : m_fullScreen->leave();
}

void Form2::fullScreenChanged(bool on)
{
    fitPlayerWidget();
    if (!on && m_hidingDue)
        hideWhenFramed(kFrameBackTries);
}

void Form2::hideWhenFramed(int triesLeft)
{
    // The hiding reckons from the window's outer frame, which the window manager gives back a
    // moment after full screen; until then Qt takes the client area for the frame.
    if (m_closed || !m_hidingDue || isFullScreenView())
        return;
    const bool framed = frame().borderStyle() == BorderNone || frame().extents().isNull()
                        || frameGeometry() != geometry();
    if (!framed && triesLeft > 0) {
        QTimer::singleShot(kFrameBackPollMs, this, [this, triesLeft] { hideWhenFramed(triesLeft - 1); });
        return;
    }
    m_hidingDue = false;
    Timer1_Timer();
}

void Form2::onTimer1Tick()
{
    if (isFullScreenView()) {
        // Hiding would shrink and move a window that fills the screen: it waits until the
        // window is back where it was.
        m_hidingDue = true;
        m_timer1.setEnabled(false);
        return;
    }
    Timer1_Timer();
}

// --- pointer and menu -----------------------------------------------------------------------------

void Form2::watchPicture()
{
    QWidget *picture = m_player->widget();
    if (!picture)
        return;
    QList<QWidget *> all = picture->findChildren<QWidget *>();
    all.prepend(picture);
    for (QWidget *widget : std::as_const(all)) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
}

bool Form2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && event->spontaneous())
        m_fullScreen->pointerMoved();
    return QWidget::eventFilter(watched, event);
}

void Form2::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // A bare window can only be clicked to close it: keys go to the window under the pointer.
    if (frame().borderStyle() == BorderNone && !isActiveWindow())
        activateWindow();
}

void Form2::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

QMenu *Form2::makeContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("playerMenu"));
    const auto item = [menu, this](const QString &text, const QKeySequence &key, auto action) {
        QAction *entry = menu->addAction(text);
        entry->setShortcut(key); // shown beside the text; the window's own key does the work
        entry->setShortcutContext(Qt::WidgetShortcut);
        connect(entry, &QAction::triggered, this, action);
        return entry;
    };
    item(QStringLiteral("Play/Pause"), Qt::Key_Space, [this] { togglePlay(); })
        ->setEnabled(!m_player->url().isEmpty());
    QAction *mute = item(QStringLiteral("Mute"), Qt::Key_M, [this] { toggleMute(); });
    mute->setCheckable(true);
    mute->setChecked(m_player->mute());
    item(QStringLiteral("Next Video"), Qt::Key_N, [this] { nextVideo(); })
        ->setEnabled(m_context.options.playOnlyCount());
    QAction *fullScreen =
        item(QStringLiteral("Full Screen"), Qt::Key_F, [this] { setFullScreenView(!isFullScreenView()); });
    fullScreen->setCheckable(true);
    fullScreen->setChecked(isFullScreenView());
    menu->addSeparator();
    item(QStringLiteral("Snapshot"), Qt::Key_S, [this] { takeSnapshot(); });
    item(QStringLiteral("Snapshot of All Windows"), Qt::SHIFT | Qt::Key_S, [this] { emit snapshotAllRequested(); });
    menu->addSeparator();
    item(QStringLiteral("Close Window"), Qt::CTRL | Qt::Key_W, [this] { close(); });
    item(QStringLiteral("Stop All"), Qt::Key_Q, [this] { emit stopAllRequested(); });
    return menu;
}

} // namespace tessa
