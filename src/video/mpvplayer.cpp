#include "mpvplayer.h"

#include "controlbar.h"
#include "framerenderer.h"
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

#include <clocale>
#include <cmath>
#include <cstring>
#include <vector>

#include <malloc.h>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcVideo, "tessa.video", QtWarningMsg)

namespace tessa {

namespace {

// Replies to our asynchronous requests carry what they answer and the load they belong to.
enum class Reply : quint64 { None = 0, Load = 1, Duration = 2, EofCheck = 3, Picture = 4, Grab = 5 };
constexpr int kKindShift = 56;
constexpr quint64 kSeqMask = (quint64(1) << kKindShift) - 1;

quint64 tag(Reply kind, quint64 seq)
{
    return (static_cast<quint64>(kind) << kKindShift) | (seq & kSeqMask);
}

// Observed properties, told apart by their reply ids.
enum Observed : quint64 { ObservedEof = 1, ObservedTimePos, ObservedDuration };

// A file that cannot be played ends no sooner than this after its load began, so a window
// whose files all fail tries at most one per second.
constexpr int kFailureSpacingMs = 1000;

bool isLoadedState(int state)
{
    return state == PlayStatePlaying || state == PlayStatePaused || state == PlayStateReady;
}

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
    connect(m_bar, &ControlBar::playPauseClicked, this, [this] {
        const bool playing = m_state == PlayStatePlaying || (m_state == PlayStateTransitioning && m_playWhenLoaded);
        playing ? pause() : play();
    });
    connect(m_bar, &ControlBar::stopClicked, this, &MpvVideoPlayer::stop);
    connect(m_bar, &ControlBar::seekRequested, this, &MpvVideoPlayer::setCurrentPosition);
    connect(m_bar, &ControlBar::muteClicked, this, [this] { toggleSound(*this); });
    connect(m_bar, &ControlBar::volumeRequested, this, &MpvVideoPlayer::setVolume);

    m_failureTimer.setSingleShot(true);
    m_failureTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_failureTimer, &QTimer::timeout, this, &MpvVideoPlayer::onFailureDue);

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
    // libmpv refuses to start under a numeric locale other than "C".
    std::setlocale(LC_NUMERIC, "C");
    // Every engine runs several decoder threads, and glibc gives busy threads arenas of their own
    // (up to eight per core) from which freed memory is seldom returned: with 16 players moving
    // through 2-second clips the process grew by 13% in ten minutes while the memory in use
    // stayed flat. Two arenas keep it flat at the same frame rate (scripts/soak). Set before the
    // first engine starts its threads.
    static const bool fewArenas = ::mallopt(M_ARENA_MAX, 2) == 1;
    Q_UNUSED(fewArenas);

    mpv_handle *handle = mpv_create();
    if (!handle) {
        qCWarning(lcVideo) << "the video engine could not be created";
        return;
    }
    static const bool alsa = hasAlsaPlaybackDevice();
    QList<MpvOption> all = baseMpvOptions(alsa);
    all += options.extra;
    if (options.readEnvironment) {
        QStringList refused;
        all += parseMpvOptions(qEnvironmentVariable("TESSA_MPV_OPTIONS"), &refused);
        if (!refused.isEmpty())
            qCWarning(lcVideo) << "TESSA_MPV_OPTIONS: not taken:" << refused;
    }
    for (const MpvOption &option : std::as_const(all)) {
        const int rc = mpv_set_option_string(handle, option.name.constData(), option.value.constData());
        if (rc < 0)
            qCWarning(lcVideo) << "engine option" << option.name << "=" << option.value << ":" << mpv_error_string(rc);
    }
    if (mpv_initialize(handle) < 0) {
        qCWarning(lcVideo) << "the video engine could not be started";
        mpvteardown::dispose(nullptr, nullptr, handle);
        return;
    }
    mpv_observe_property(handle, ObservedEof, mpv::kEofReached, MPV_FORMAT_FLAG);
    mpv_observe_property(handle, ObservedTimePos, mpv::kTimePos, MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle, ObservedDuration, mpv::kDuration, MPV_FORMAT_DOUBLE);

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
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY:
        onReply(event);
        break;
    case MPV_EVENT_START_FILE:
        m_startedEntry = static_cast<mpv_event_start_file *>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED:
        onFileLoaded();
        break;
    case MPV_EVENT_END_FILE:
        onEndFile(*static_cast<mpv_event_end_file *>(event.data));
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        onPropertyChange(*static_cast<mpv_event_property *>(event.data));
        break;
    case MPV_EVENT_SHUTDOWN:
        // Nothing of ours asks the core to quit; should it end anyway, the player fails its
        // files from now on instead of waiting for events that never come.
        m_engineLost = true;
        if (m_state == PlayStateTransitioning)
            loadFailed();
        break;
    default:
        break;
    }
}

void MpvVideoPlayer::onReply(const mpv_event &event)
{
    const auto kind = static_cast<Reply>(event.reply_userdata >> kKindShift);
    if (kind == Reply::Grab) {
        onGrab(event); // asked for and answered whatever the load
        return;
    }
    if (kind == Reply::None || (event.reply_userdata & kSeqMask) != (m_loadSeq & kSeqMask))
        return;
    switch (kind) {
    case Reply::Load: {
        const auto *reply = static_cast<mpv_event_command *>(event.data);
        if (event.error < 0) {
            loadFailed();
            return;
        }
        if (reply->result.format == MPV_FORMAT_NODE_MAP) {
            const mpv_node_list *map = reply->result.u.list;
            for (int i = 0; i < map->num; ++i) {
                if (std::strcmp(map->keys[i], mpv::kPlaylistEntryId) == 0 && map->values[i].format == MPV_FORMAT_INT64)
                    m_entryId = map->values[i].u.int64;
            }
        }
        if (m_entryId < 0)
            loadFailed();
        break;
    }
    case Reply::Duration: {
        const auto *property = static_cast<mpv_event_property *>(event.data);
        const bool known = event.error >= 0 && property->format == MPV_FORMAT_DOUBLE;
        m_duration = known ? std::max(0.0, *static_cast<double *>(property->data)) : 0.0;
        m_durationKnown = true;
        if (m_state == PlayStateTransitioning)
            setState(m_playWhenLoaded ? PlayStatePlaying : PlayStateReady);
        // A short or truncated file can reach its end before this reply arrives; that
        // eof-reached was passed over above and will not change again, so ask about it now.
        if (m_eof && isLoadedState(m_state))
            requestEofCheck();
        updateBar();
        emit durationChanged(m_duration); // last: a receiver may destroy the player
        break;
    }
    case Reply::EofCheck: {
        m_eofCheckPending = false;
        const auto *property = static_cast<mpv_event_property *>(event.data);
        const bool eof = event.error >= 0 && property->format == MPV_FORMAT_FLAG && *static_cast<int *>(property->data) != 0;
        if (!eof || !m_loaded || !isLoadedState(m_state))
            return;
        if (m_actionSeq != m_eofCheckAction) {
            // We moved the playhead since asking; ask again.
            requestEofCheck();
            return;
        }
        m_eof = true;
        setState(PlayStateMediaEnded);
        break;
    }
    case Reply::Picture:
        onPictureInfo(event);
        break;
    case Reply::None:
    case Reply::Grab:
        break;
    }
}

void MpvVideoPlayer::onPictureInfo(const mpv_event &event)
{
    // No video track (sound alone): the picture stays black instead of keeping the last
    // file's.
    const auto *property = static_cast<mpv_event_property *>(event.data);
    if (event.error < 0 || property->format != MPV_FORMAT_NODE || !m_renderer)
        return;
    const auto *track = static_cast<mpv_node *>(property->data);
    double degrees = 0;
    if (track->format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list *map = track->u.list;
        for (int i = 0; i < map->num; ++i) {
            if (std::strcmp(map->keys[i], mpv::kDemuxRotation) == 0 && map->values[i].format == MPV_FORMAT_INT64)
                degrees = static_cast<double>(map->values[i].u.int64);
        }
    }
    m_pictureTurn = quarterTurnDegrees(degrees);
    m_renderer->showPictures(m_pictureTurn);
}

void MpvVideoPlayer::onFileLoaded()
{
    // FILE_LOADED names no entry; it belongs to the one that started last.
    if (m_entryId < 0 || m_startedEntry != m_entryId || m_failed)
        return;
    m_loaded = true;
    m_fileGone = false;
    m_eof = false;
    if (m_state == PlayStateStopped)
        m_pendingPosition = 0;
    if (m_pendingPosition) {
        seekTo(*m_pendingPosition);
        m_pendingPosition.reset();
    }
    if (mpv_handle *h = engine()) {
        mpv_get_property_async(h, tag(Reply::Duration, m_loadSeq), mpv::kDuration, MPV_FORMAT_DOUBLE);
        // The engine does not turn pictures (see baseMpvOptions()); the renderer does, by the
        // turn that the video track asks for.
        mpv_get_property_async(h, tag(Reply::Picture, m_loadSeq), mpv::kCurrentVideoTrack, MPV_FORMAT_NODE);
    }
}

void MpvVideoPlayer::onEndFile(const mpv_event_end_file &end)
{
    if (m_entryId < 0 || end.playlist_entry_id != m_entryId)
        return;
    switch (end.reason) {
    case MPV_END_FILE_REASON_STOP:
    case MPV_END_FILE_REASON_QUIT:
        // Our own replacement or stop of this file.
        return;
    case MPV_END_FILE_REASON_REDIRECT:
        // A playlist or a folder posing as a video: its entries are not ours to play.
        command({mpv::kStop});
        loadFailed();
        return;
    case MPV_END_FILE_REASON_EOF:
    case MPV_END_FILE_REASON_ERROR:
    default:
        break;
    }
    const bool wasPlaying = m_loaded && m_durationKnown && isLoadedState(m_state);
    m_loaded = false;
    m_fileGone = true;
    if (wasPlaying) {
        // Ended after it had played: an end like any other (a truncated file plays what it has).
        m_eof = true;
        setState(PlayStateMediaEnded);
    } else {
        loadFailed();
    }
}

void MpvVideoPlayer::onPropertyChange(const mpv_event_property &property)
{
    const bool isDouble = property.format == MPV_FORMAT_DOUBLE;
    if (std::strcmp(property.name, mpv::kEofReached) == 0) {
        m_eof = property.format == MPV_FORMAT_FLAG && *static_cast<int *>(property.data) != 0;
        if (m_eof && m_loaded && m_durationKnown && isLoadedState(m_state))
            requestEofCheck();
    } else if (std::strcmp(property.name, mpv::kTimePos) == 0) {
        if (isDouble && m_loaded && m_state != PlayStateStopped) {
            m_position = std::max(0.0, *static_cast<double *>(property.data));
            updateBar();
            emit positionChanged(m_position);
        }
    } else if (std::strcmp(property.name, mpv::kDuration) == 0) {
        if (isDouble && m_loaded && m_durationKnown) {
            const double duration = std::max(0.0, *static_cast<double *>(property.data));
            if (duration != m_duration) {
                m_duration = duration;
                updateBar();
                emit durationChanged(m_duration);
            }
        }
    }
}

void MpvVideoPlayer::requestEofCheck()
{
    // eof-reached arrives after the events queued with it and may predate our last seek or
    // stop; ask again behind our own commands before calling it an end.
    mpv_handle *h = engine();
    if (!h || m_eofCheckPending)
        return;
    m_eofCheckPending = true;
    m_eofCheckAction = m_actionSeq;
    mpv_get_property_async(h, tag(Reply::EofCheck, m_loadSeq), mpv::kEofReached, MPV_FORMAT_FLAG);
}

void MpvVideoPlayer::holdPictures()
{
    // Black until the new file's own pictures come.
    if (m_renderer)
        m_renderer->holdPictures();
    if (m_view)
        m_view->update();
}

void MpvVideoPlayer::onFrameReady()
{
    m_framePosted = false;
    if (m_view)
        m_view->showNewFrame();
}

void MpvVideoPlayer::setUrl(const QString &path)
{
    if (path.isEmpty()) {
        close();
        return;
    }
    m_url = path;
    startLoad(m_autoStart);
}

void MpvVideoPlayer::startLoad(bool playWhenLoaded)
{
    ++m_loadSeq;
    ++m_actionSeq;
    m_entryId = -1;
    m_loaded = false;
    m_durationKnown = false;
    m_failed = false;
    m_fileGone = true;
    m_eof = false;
    m_eofCheckPending = false;
    m_playWhenLoaded = playWhenLoaded;
    m_pendingPosition.reset();
    m_pictureTurn = 0;
    m_position = 0;
    m_duration = 0;
    m_failureTimer.stop();
    m_loadClock.start();
    holdPictures();

    setState(PlayStateTransitioning, true);
    if (isSpecialFile(m_url)) {
        // The engine would open a FIFO or a terminal and wait on it for ever, and read a device
        // such as /dev/zero without end: the window would never move on. Such a path fails like
        // a file that is not there.
        loadFailed();
    } else if (engine()) {
        // Absolute, so that no relative name is read as one of the engine's protocols.
        const QByteArray file = QFile::encodeName(QFileInfo(m_url).absoluteFilePath());
        command({mpv::kLoadFile, file.constData(), mpv::kReplace}, tag(Reply::Load, m_loadSeq));
        // With keep-open the engine pauses at the end of a file, and that pause carries over
        // into the next one. Written before the load, our pause could be overtaken by the
        // engine's own, taken a moment after it reported the end: the next file then sat
        // paused at 0:00 for good. Written after the load, it is the last word.
        setFlag(mpv::kPause, !playWhenLoaded);
    } else {
        loadFailed();
    }
}

void MpvVideoPlayer::loadFailed()
{
    if (m_failed)
        return;
    m_failed = true;
    m_loaded = false;
    m_fileGone = true;
    if (m_state != PlayStateTransitioning)
        return;
    const qint64 wait = kFailureSpacingMs - m_loadClock.elapsed();
    m_failureTimer.start(static_cast<int>(std::max<qint64>(0, wait + 1)));
}

void MpvVideoPlayer::onFailureDue()
{
    if (m_failed && m_state == PlayStateTransitioning)
        setState(PlayStateMediaEnded);
}

void MpvVideoPlayer::close()
{
    ++m_loadSeq;
    ++m_actionSeq;
    m_url.clear();
    m_entryId = -1;
    m_loaded = false;
    m_durationKnown = false;
    m_failed = false;
    m_fileGone = true;
    m_eof = false;
    m_pendingPosition.reset();
    m_failureTimer.stop();
    m_position = 0;
    m_duration = 0;
    command({mpv::kStop});
    holdPictures();
    setState(PlayStateEmpty);
}

void MpvVideoPlayer::play()
{
    switch (m_state) {
    case PlayStateEmpty:
    case PlayStatePlaying:
        return;
    case PlayStateTransitioning:
        m_playWhenLoaded = true;
        setFlag(mpv::kPause, false);
        updateBar();
        return;
    default:
        break;
    }
    if (m_fileGone) {
        // Nothing is open any more (the file failed or the engine let it go): open it again.
        startLoad(true);
        return;
    }
    ++m_actionSeq;
    if (m_state == PlayStateMediaEnded && m_eof) {
        seekTo(0);
        m_position = 0;
    }
    m_eof = false;
    setFlag(mpv::kPause, false);
    setState(PlayStatePlaying);
}

void MpvVideoPlayer::pause()
{
    if (m_state == PlayStateTransitioning) {
        m_playWhenLoaded = false;
        setFlag(mpv::kPause, true);
        updateBar();
    } else if (m_state == PlayStatePlaying) {
        ++m_actionSeq;
        setFlag(mpv::kPause, true);
        setState(PlayStatePaused);
    }
}

void MpvVideoPlayer::stop()
{
    if (m_url.isEmpty()) {
        setState(PlayStateEmpty);
        return;
    }
    ++m_actionSeq;
    m_playWhenLoaded = false;
    m_pendingPosition.reset();
    m_failureTimer.stop();
    if (!m_failed) {
        setFlag(mpv::kPause, true);
        if (m_loaded)
            seekTo(0);
        else
            m_pendingPosition = 0;
    }
    m_position = 0;
    m_eof = false;
    setState(PlayStateStopped);
}

void MpvVideoPlayer::setCurrentPosition(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    if (m_url.isEmpty())
        return;
    ++m_actionSeq;
    m_position = seconds;
    if (m_loaded)
        seekTo(seconds);
    else if (!m_failed)
        m_pendingPosition = seconds; // applied once the file has loaded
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

void MpvVideoPlayer::setMute(bool on)
{
    m_mute = on;
    setFlag(mpv::kMute, on);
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

void MpvVideoPlayer::setState(int state, bool evenIfSame)
{
    if (state != m_state || evenIfSame) {
        m_state = state;
        // Raised from the event loop, never from inside the call that caused it.
        QMetaObject::invokeMethod(this, [this, state] { emit playStateChanged(state); }, Qt::QueuedConnection);
    }
    updateBar();
}

void MpvVideoPlayer::updateBar()
{
    if (!m_bar)
        return;
    m_bar->setPlaying(m_state == PlayStatePlaying || (m_state == PlayStateTransitioning && m_playWhenLoaded));
    m_bar->setTimes(m_position, m_duration);
    m_bar->setMuted(m_mute);
    m_bar->setVolume(m_volume);
}

void MpvVideoPlayer::seekTo(double seconds)
{
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    command({mpv::kSeek, target.constData(), mpv::kAbsolute});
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

void MpvVideoPlayer::command(std::initializer_list<const char *> args, quint64 replyTag)
{
    mpv_handle *h = engine();
    if (!h)
        return;
    std::vector<const char *> argv(args);
    argv.push_back(nullptr);
    const int rc = mpv_command_async(h, replyTag, argv.data());
    if (rc < 0 && (replyTag >> kKindShift) == static_cast<quint64>(Reply::Load))
        loadFailed();
}

void MpvVideoPlayer::setSpeed(double speed)
{
    if (!std::isfinite(speed))
        return;
    // The engine's own range.
    m_speed = std::clamp(speed, 0.01, 100.0);
    setNumber(mpv::kSpeed, m_speed);
}

void MpvVideoPlayer::stepFrame(bool back)
{
    // Only while paused: on a playing video the engine would pause, behind the play state.
    if (m_state != PlayStatePaused || !m_loaded)
        return;
    ++m_actionSeq;
    command({back ? mpv::kFrameBackStep : mpv::kFrameStep});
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
    mpv_handle *h = engine();
    if (!h || !m_loaded) {
        QMetaObject::invokeMethod(this, [this] { emit pictureGrabbed(QImage()); }, Qt::QueuedConnection);
        return;
    }
    const char *args[] = {mpv::kScreenshotRaw, mpv::kVideoOnly, nullptr};
    if (mpv_command_async(h, tag(Reply::Grab, 0), args) < 0)
        QMetaObject::invokeMethod(this, [this] { emit pictureGrabbed(QImage()); }, Qt::QueuedConnection);
}

void MpvVideoPlayer::onGrab(const mpv_event &event)
{
    QImage picture;
    const auto *reply = static_cast<mpv_event_command *>(event.data);
    if (event.error >= 0 && reply->result.format == MPV_FORMAT_NODE_MAP) {
        qint64 width = 0, height = 0, stride = 0;
        QByteArray format;
        const mpv_byte_array *data = nullptr;
        const mpv_node_list *map = reply->result.u.list;
        for (int i = 0; i < map->num; ++i) {
            const mpv_node &value = map->values[i];
            const char *key = map->keys[i];
            if (value.format == MPV_FORMAT_INT64 && std::strcmp(key, mpv::kWidth) == 0)
                width = value.u.int64;
            else if (value.format == MPV_FORMAT_INT64 && std::strcmp(key, mpv::kHeight) == 0)
                height = value.u.int64;
            else if (value.format == MPV_FORMAT_INT64 && std::strcmp(key, mpv::kStride) == 0)
                stride = value.u.int64;
            else if (value.format == MPV_FORMAT_STRING && std::strcmp(key, mpv::kFormat) == 0)
                format = value.u.string;
            else if (value.format == MPV_FORMAT_BYTE_ARRAY && std::strcmp(key, mpv::kData) == 0)
                data = value.u.ba;
        }
        // "bgr0" and "bgra" are 32-bit pixels in memory order B, G, R, X: Qt's (A)RGB32 on a
        // little-endian machine.
        const bool known = format == "bgr0" || format == "bgra";
        if (known && data && width > 0 && height > 0 && stride >= width * 4 && data->size >= size_t(stride * height)) {
            const QImage view(static_cast<const uchar *>(data->data), int(width), int(height), int(stride),
                              format == "bgra" ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            // A copy: the engine frees its data after this event. Turned as it is shown.
            if (m_pictureTurn == 0) {
                picture = view.copy();
            } else {
                picture = QImage(turnedSize(view.size(), m_pictureTurn), view.format());
                turnPicture(view, picture, m_pictureTurn);
            }
        }
    }
    emit pictureGrabbed(picture);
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
