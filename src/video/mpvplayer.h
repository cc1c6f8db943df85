#pragma once

#include "controlbar.h"
#include "mpvevents.h"
#include "mpvoptions.h"
#include "playstatemachine.h"
#include "videoplayer.h"
#include "videoview.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <optional>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;

namespace tessa {

class FrameRenderer;

// The video player over one libmpv core, drawn by mpv's software renderer into an image
// that our widget paints, with our own control bar under it in "full" mode.
//
// The play state is kept by a PlayStateMachine: this wrapper turns the engine's events into
// its inputs and carries out the commands it gives. The state is derived from the load
// reply, the end-file reason and eof-reached, never from core-idle, which flickers on seeks
// and loop wraps. Every engine event is drained on the GUI thread from a queued call that the
// wakeup callback posts; no getter waits on the engine.
//
// Destroying a player never blocks the GUI thread: the core is handed to a teardown thread.
// Before the process ends, call waitForTeardown() with a bounded time.
class MpvVideoPlayer final : public VideoPlayer, private PlayStateHost
{
    Q_OBJECT

public:
    explicit MpvVideoPlayer(QWidget *parent = nullptr, const MpvPlayerOptions &options = {});
    ~MpvVideoPlayer() override;

    QString url() const override { return m_machine.url(); }
    void setUrl(const QString &path) override;
    void close() override;
    int playState() const override { return m_machine.state(); }
    QString uiMode() const override { return m_uiMode; }
    void setUiMode(const QString &mode) override;
    bool autoStart() const override { return m_autoStart; }
    void setAutoStart(bool on) override { m_autoStart = on; }
    int volume() const override { return m_volume; }
    void setVolume(int volume) override;
    bool mute() const override { return m_mute; }
    void setMute(bool on) override;
    bool loop() const override { return m_loop; }
    void setLoop(bool on) override;
    void play() override;
    void pause() override;
    void stop() override;
    double currentPosition() const override { return m_machine.position(); }
    void setCurrentPosition(double seconds) override;
    double duration() const override { return m_machine.duration(); }
    QWidget *widget() override { return m_widget; }
    quint64 framesShown() const override;
    double speed() const override { return m_speed; }
    void setSpeed(double speed) override;
    void stepFrame(bool back) override;
    void showText(const QString &text, int ms) override;
    void grabPicture() override;
    bool failedToLoad() const override { return m_machine.failedToLoad(); }
    void setNotice(const QString &text) override;
    QString notice() const override;

    // New pictures drawn by the renderer (painted or not).
    quint64 framesRendered() const;
    // A copy of the newest picture; null before the first one.
    QImage currentFrame() const;
    // False when the engine could not be started; such a player fails every file.
    bool hasEngine() const { return engine() != nullptr; }
    // Reads an engine property directly (waits for the engine): for tests and diagnostics.
    QString engineProperty(const char *name) const;
    ControlBar *controlBar() const { return m_bar; }
    VideoView *videoView() const { return m_view; }

    // Waits up to `ms` milliseconds for destroyed players' engines to end; true when all did.
    static bool waitForTeardown(int ms);
    static int pendingTeardowns();

signals:
    // What the engine reports, from the event loop (our own writes raise nothing).
    void positionChanged(double seconds);
    void durationChanged(double seconds);

private:
    void createEngine(const MpvPlayerOptions &options);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Decoding as the file opens (the engine waits for it): the sound track, off while muted,
    // and whether the picture is small enough to skip the deblocking filter.
    void chooseDecoding();
    QByteArray soundTrack() const;
    QSize shownSize() const;
    // The view's size changed for good: decodes the picture with or without the deblocking
    // filter as the new size asks, reopening the video decoder when that changes.
    void viewResized();
    void chooseScaling();
    mpv_handle *engine() const { return m_engineLost ? nullptr : m_mpv; }
    static void onWakeup(void *self);
    void drainEvents();
    void handleEvent(const mpv_event &event);
    void onFrameReady();
    void holdPictures();
    void updateBar();

    // PlayStateHost: the machine's commands, carried out on the engine.
    bool loadFile(const QString &path, bool paused, quint64 load) override;
    void stopFile() override;
    void setPaused(bool paused) override;
    void seekTo(double seconds) override;
    void stepOneFrame(bool back) override;
    void askDuration(quint64 load) override;
    void askEnd(quint64 load) override;
    void startFailureTimer(int ms) override;
    void stopFailureTimer() override;
    void raiseState(int state) override;

    void setFlag(const char *name, bool on);
    void setNumber(const char *name, double value);
    void setText(const char *name, const char *value);
    int command(std::initializer_list<const char *> args, quint64 tag = 0);

    // What the seam reports beside the play state.
    QString m_uiMode = QStringLiteral("full");
    bool m_autoStart = true;
    int m_volume = kDesignVolume;
    bool m_mute = false;
    bool m_loop = false;
    double m_speed = 1;
    int m_pictureTurn = 0; // degrees clockwise that show the current video upright

    // Decoding: the sound and video tracks to play ("auto" unless the options say; sound only
    // while not muted), the deblocking choice the options fix (empty: ours), whether the options
    // fix how pictures are scaled, the current file's picture as it opened, whether its decoder
    // skips the deblocking filter, and whether the scaling set is the one for pictures drawn
    // smaller than the video (none set yet: the engine's own).
    QByteArray m_soundTrack;
    QByteArray m_videoTrack;
    QByteArray m_fixedLoopFilter;
    bool m_fixedScaling = false;
    mpvevents::FilePicture m_filePicture;
    bool m_skipsDeblocking = false;
    std::optional<bool> m_scaledDown;
    QTimer m_resizeSettle;

    PlayStateMachine m_machine{*this};
    QTimer m_failureTimer;

    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_renderContext = nullptr;
    bool m_engineLost = false;
    std::unique_ptr<FrameRenderer> m_renderer;
    std::atomic<bool> m_eventsPosted{false};
    std::atomic<bool> m_framePosted{false};

    QPointer<QWidget> m_widget;
    QPointer<VideoView> m_view;
    QPointer<ControlBar> m_bar;
};

// Makes real players (with the given options) for whoever creates player windows.
VideoPlayerFactory mpvVideoPlayerFactory(MpvPlayerOptions options = {});

} // namespace tessa
