#include "mpvplayer.h"

#include "controlbar.h"
#include "framerenderer.h"
#include "mpvevents.h"
#include "mpvnames.h"
#include "mpvteardown.h"
#include "picturetransform.h"
#include "videoview.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcVideo, "tessa.video", QtWarningMsg)

namespace tessa {

namespace {

using mpvevents::Reply;
using mpvevents::replyTag;

// Something other than a regular file (links followed): a folder, FIFO, device or socket.
// A path that cannot be looked at is left to the engine, which reports it.
bool isSpecialFile(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

} // namespace

MpvVideoPlayer::MpvVideoPlayer(QWidget *parent, const MpvPlayerOptions &options)
{
    // The picture paints all of its own area (black around and before the video), and the
    // control bar keeps the ordinary palette so its text stays readable.
    m_widget = new QWidget(parent);
    m_view = new VideoView(m_widget);
    m_bar = new ControlBar(m_widget);
    auto *layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_bar);

    // Queued like every other event of the player: a window that closes itself on a click
    // may then destroy the player right away, outside the mouse event.
    connect(m_view, &VideoView::clicked, this, &VideoPlayer::clicked, Qt::QueuedConnection);
    connect(m_view, &VideoView::doubleClicked, this, &VideoPlayer::doubleClicked, Qt::QueuedConnection);
    connect(m_bar, &ControlBar::playPauseClicked, this, [this] { m_machine.playingOrAboutTo() ? pause() : play(); });
    connect(m_bar, &ControlBar::stopClicked, this, &MpvVideoPlayer::stop);
    connect(m_bar, &ControlBar::seekRequested, this, &MpvVideoPlayer::setCurrentPosition);
    connect(m_bar, &ControlBar::muteClicked, this, [this] { toggleSound(*this); });
    connect(m_bar, &ControlBar::volumeRequested, this, &MpvVideoPlayer::setVolume);

    m_failureTimer.setSingleShot(true);
    m_failureTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_failureTimer, &QTimer::timeout, this, [this] {
        m_machine.failureDue();
        updateBar();
    });

    // A window dragged to a new size settles before the decoder is reopened for it.
    m_resizeSettle.setSingleShot(true);
    m_resizeSettle.setInterval(400);
    connect(&m_resizeSettle, &QTimer::timeout, this, &MpvVideoPlayer::viewResized);
    m_view->installEventFilter(this);

    createEngine(options);
    updateBar();
}

MpvVideoPlayer::~MpvVideoPlayer()
{
    // Cut every path from the engine's threads back to this object before it goes.
    if (m_mpv)
        mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    if (m_renderer)
        m_renderer->setFrameReady({});
    if (m_view)
        m_view->setRenderer(nullptr);
    delete m_widget.data();
    if (m_mpv || m_renderer)
        mpvteardown::dispose(std::move(m_renderer), m_renderContext, m_mpv);
}

void MpvVideoPlayer::createEngine(const MpvPlayerOptions &options)
{
    const QList<MpvOption> all = mpvOptionsFor(options);
    m_soundTrack = mpvOptionValue(all, mpv::kAid, mpv::kAuto);
    m_videoTrack = mpvOptionValue(all, mpv::kVid, mpv::kAuto);
    m_fixedLoopFilter = mpvOptionValue(all, mpv::kVdLavcSkipLoopFilter, {});
    for (const char *name : {mpv::kZimgScaler, mpv::kZimgDither, mpv::kZimgThreads, mpv::kSwsAllowZimg, mpv::kSwsScaler})
        m_fixedScaling = m_fixedScaling || !mpvOptionValue(all, name, {}).isEmpty();
    mpv_handle *handle = startMpvCore(all);
    if (!handle)
        return;
    mpvevents::observeProperties(handle);
    mpv_hook_add(handle, 0, mpv::kHookPreloaded, 0);

    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_create(&m_renderContext, handle, params) < 0) {
        qCWarning(lcVideo) << "the software renderer could not be started; video stays black";
        m_renderContext = nullptr;
    } else {
        m_renderer = std::make_unique<FrameRenderer>(m_renderContext);
        m_renderer->setFrameReady([this] {
            if (!m_framePosted.exchange(true))
                QMetaObject::invokeMethod(this, &MpvVideoPlayer::onFrameReady, Qt::QueuedConnection);
        });
        m_view->setRenderer(m_renderer.get());
    }
    m_mpv = handle;
    mpv_set_wakeup_callback(m_mpv, &MpvVideoPlayer::onWakeup, this);
    onWakeup(this); // events queued before the callback was set
}

void MpvVideoPlayer::onWakeup(void *self)
{
    // Runs on an engine thread: only post.
    auto *player = static_cast<MpvVideoPlayer *>(self);
    if (!player->m_eventsPosted.exchange(true))
        QMetaObject::invokeMethod(player, &MpvVideoPlayer::drainEvents, Qt::QueuedConnection);
}

void MpvVideoPlayer::drainEvents()
{
    // A receiver of positionChanged() may destroy the player: every handler emits last, and
    // the loop stops once the player is gone.
    m_eventsPosted = false;
    QPointer<MpvVideoPlayer> alive(this);
    while (alive && engine()) {
        mpv_event *event = mpv_wait_event(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvVideoPlayer::handleEvent(const mpv_event &event)
{
    if (event.event_id == MPV_EVENT_HOOK) {
        chooseDecoding();
        mpv_hook_continue(m_mpv, static_cast<mpv_event_hook *>(event.data)->id);
        return;
    }
    if (mpvevents::answersGrab(event)) {
        emit pictureGrabbed(mpvevents::grabbedPicture(event, m_pictureTurn)); // last, as below
        return;
    }
    if (event.event_id == MPV_EVENT_SHUTDOWN) {
        // Nothing of ours asks the core to quit; should it end anyway, the player fails its
        // files from now on instead of waiting for events that never come.
        m_engineLost = true;
    }
    const mpvevents::Reported reported = mpvevents::deliver(event, m_machine);
    if (reported.pictureTurn && m_renderer) {
        m_pictureTurn = quarterTurnDegrees(*reported.pictureTurn);
        m_renderer->showPictures(m_pictureTurn);
    }
    updateBar();
    // Last: a receiver may destroy the player.
    if (reported.duration)
        emit durationChanged(*reported.duration);
    else if (reported.position)
        emit positionChanged(*reported.position);
}

void MpvVideoPlayer::onFrameReady()
{
    m_framePosted = false;
    if (m_view)
        m_view->showNewFrame();
}

void MpvVideoPlayer::setUrl(const QString &path)
{
    m_machine.setUrl(path, m_autoStart);
    updateBar();
}

void MpvVideoPlayer::close()
{
    m_machine.close();
    holdPictures();
    updateBar();
}

void MpvVideoPlayer::play()
{
    m_machine.play();
    updateBar();
}

void MpvVideoPlayer::pause()
{
    m_machine.pause();
    updateBar();
}

void MpvVideoPlayer::stop()
{
    m_machine.stop();
    updateBar();
}

void MpvVideoPlayer::setCurrentPosition(double seconds)
{
    m_machine.seek(seconds);
    updateBar();
}

void MpvVideoPlayer::setUiMode(const QString &mode)
{
    m_uiMode = mode;
    if (m_bar)
        m_bar->setHidden(mode.compare(QLatin1String("full"), Qt::CaseInsensitive) != 0);
}

void MpvVideoPlayer::setVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 100);
    setNumber(mpv::kVolume, m_volume);
    updateBar();
}

void MpvVideoPlayer::setLoop(bool on)
{
    m_loop = on;
    setText(mpv::kLoopFile, on ? mpv::kLoopForever : mpv::kNo);
}

quint64 MpvVideoPlayer::framesShown() const
{
    return m_view ? m_view->framesPainted() : 0;
}

quint64 MpvVideoPlayer::framesRendered() const
{
    return m_renderer ? m_renderer->framesRendered() : 0;
}

QImage MpvVideoPlayer::currentFrame() const
{
    return m_renderer ? m_renderer->newestFrame() : QImage();
}

QString MpvVideoPlayer::engineProperty(const char *name) const
{
    mpv_handle *h = engine();
    if (!h)
        return {};
    char *value = mpv_get_property_string(h, name);
    const QString text = value ? QString::fromUtf8(value) : QString();
    mpv_free(value);
    return text;
}

bool MpvVideoPlayer::waitForTeardown(int ms)
{
    return mpvteardown::waitForAll(ms);
}

int MpvVideoPlayer::pendingTeardowns()
{
    return mpvteardown::pending();
}

void MpvVideoPlayer::updateBar()
{
    if (!m_bar)
        return;
    m_bar->setPlaying(m_machine.playingOrAboutTo());
    m_bar->setTimes(m_machine.position(), m_machine.duration());
    m_bar->setMuted(m_mute);
    m_bar->setVolume(m_volume);
}

void MpvVideoPlayer::holdPictures()
{
    // Black until the new file's own pictures come; a file without a picture stays black.
    if (m_renderer)
        m_renderer->holdPictures();
    if (m_view)
        m_view->update();
}

bool MpvVideoPlayer::loadFile(const QString &path, bool paused, quint64 load)
{
    m_pictureTurn = 0;
    holdPictures();
    // The engine would open a FIFO or a terminal and wait on it for ever, and read a device such
    // as /dev/zero without end: the window would never move on. Such a path fails like a file
    // that is not there.
    if (isSpecialFile(path) || !engine())
        return false;
    // Absolute, so that no relative name is read as one of the engine's protocols.
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const int rc = command({mpv::kLoadFile, file.constData(), mpv::kReplace}, replyTag(Reply::Load, load));
    // With keep-open the engine pauses at the end of a file, and that pause carries over into
    // the next one. Written before the load, our pause could be overtaken by the engine's own,
    // taken a moment after it reported the end: the next file then sat paused at 0:00 for
    // good. Written after the load, it is the last word.
    setFlag(mpv::kPause, paused);
    return rc >= 0;
}

void MpvVideoPlayer::stopFile()
{
    command({mpv::kStop});
}

void MpvVideoPlayer::setPaused(bool paused)
{
    setFlag(mpv::kPause, paused);
}

void MpvVideoPlayer::seekTo(double seconds)
{
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    command({mpv::kSeek, target.constData(), mpv::kAbsolute});
}

void MpvVideoPlayer::stepFrame(bool back)
{
    m_machine.stepFrame(back);
}

void MpvVideoPlayer::stepOneFrame(bool back)
{
    command({back ? mpv::kFrameBackStep : mpv::kFrameStep});
}

void MpvVideoPlayer::askDuration(quint64 load)
{
    if (mpv_handle *h = engine()) {
        mpv_get_property_async(h, replyTag(Reply::Duration, load), mpv::kDuration, MPV_FORMAT_DOUBLE);
        // Asked, like the length, once for every file that opens: the engine does not turn
        // pictures (see baseMpvOptions()); the renderer does, by the turn that the video track
        // asks for.
        mpv_get_property_async(h, replyTag(Reply::Picture, load), mpv::kCurrentVideoTrack, MPV_FORMAT_NODE);
    }
}

void MpvVideoPlayer::askEnd(quint64 load)
{
    if (mpv_handle *h = engine())
        mpv_get_property_async(h, replyTag(Reply::EofCheck, load), mpv::kEofReached, MPV_FORMAT_FLAG);
}

void MpvVideoPlayer::startFailureTimer(int ms)
{
    m_failureTimer.start(ms);
}

void MpvVideoPlayer::stopFailureTimer()
{
    m_failureTimer.stop();
}

void MpvVideoPlayer::raiseState(int state)
{
    // Raised from the event loop, never from inside the call that caused it.
    QMetaObject::invokeMethod(this, [this, state] { emit playStateChanged(state); }, Qt::QueuedConnection);
}

void MpvVideoPlayer::setFlag(const char *name, bool on)
{
    if (mpv_handle *h = engine()) {
        int flag = on ? 1 : 0;
        mpv_set_property_async(h, 0, name, MPV_FORMAT_FLAG, &flag);
    }
}

void MpvVideoPlayer::setNumber(const char *name, double value)
{
    if (mpv_handle *h = engine())
        mpv_set_property_async(h, 0, name, MPV_FORMAT_DOUBLE, &value);
}

void MpvVideoPlayer::setText(const char *name, const char *value)
{
    if (mpv_handle *h = engine())
        mpv_set_property_async(h, 0, name, MPV_FORMAT_STRING, &value);
}

int MpvVideoPlayer::command(std::initializer_list<const char *> args, quint64 replyTag)
{
    mpv_handle *h = engine();
    if (!h)
        return MPV_ERROR_UNINITIALIZED;
    std::vector<const char *> argv(args);
    argv.push_back(nullptr);
    return mpv_command_async(h, replyTag, argv.data());
}

void MpvVideoPlayer::setSpeed(double speed)
{
    if (!std::isfinite(speed))
        return;
    // The engine's own range.
    m_speed = std::clamp(speed, 0.01, 100.0);
    setNumber(mpv::kSpeed, m_speed);
}

void MpvVideoPlayer::showText(const QString &text, int ms)
{
    const QByteArray utf8 = text.toUtf8();
    const QByteArray duration = QByteArray::number(std::max(0, ms));
    // Level 0: shown although the engine's own OSD messages are off (osd-level=0).
    command({mpv::kShowText, utf8.constData(), duration.constData(), "0"});
}

void MpvVideoPlayer::grabPicture()
{
    if (!m_machine.fileOpen() || command({mpv::kScreenshotRaw, mpv::kVideoOnly}, replyTag(Reply::Grab, 0)) < 0)
        QMetaObject::invokeMethod(this, [this] { emit pictureGrabbed(QImage()); }, Qt::QueuedConnection);
}

void MpvVideoPlayer::setNotice(const QString &text)
{
    if (m_view)
        m_view->setNotice(text);
}

QString MpvVideoPlayer::notice() const
{
    return m_view ? m_view->notice() : QString();
}

VideoPlayerFactory mpvVideoPlayerFactory(MpvPlayerOptions options)
{
    return [options](QWidget *parent) -> std::unique_ptr<VideoPlayer> {
        return std::make_unique<MpvVideoPlayer>(parent, options);
    };
}

} // namespace tessa
