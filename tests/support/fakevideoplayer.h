#pragma once

#include "videoplayer.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace tessa::testing {

// A scripted VideoPlayer. It records every call, and raises play-state changes queued on the
// event loop in the sequences that videoplayer.h lays down for the real one:
//   setUrl(path) ............ 9 at once, then (when the "file" loads) 3, or 10 with auto start off
//   a path in `unplayable` .. 9, then 8
//   pause / play ............ 2 / 3;  stop: 1 at position 0, path kept (0 when empty)
//   finish() ................ 8 only (the end of the video, driven by the test)
//   close / empty path ...... 0
// Loading completes by itself unless `holdLoads` is set (then call completeLoad()).
class FakeVideoPlayer final : public VideoPlayer
{
public:
    explicit FakeVideoPlayer(QWidget *parent = nullptr)
    {
        if (parent)
            m_widget = new QWidget(parent);
    }
    ~FakeVideoPlayer() override { delete m_widget.data(); }

    // --- the seam
    QString url() const override { return m_url; }
    void setUrl(const QString &path) override
    {
        record(QStringLiteral("setUrl ") + path);
        if (path.isEmpty()) {
            becomeEmpty();
            return;
        }
        m_url = path;
        m_position = 0;
        m_duration = 0;
        m_failed = false;
        ++m_loadSerial;
        changeState(PlayStateTransitioning);
        if (!holdLoads)
            queue([this, serial = m_loadSerial] { finishLoad(serial); });
    }
    void close() override
    {
        record(QStringLiteral("close"));
        becomeEmpty();
    }
    int playState() const override { return m_state; }
    QString uiMode() const override { return m_uiMode; }
    void setUiMode(const QString &mode) override
    {
        record(QStringLiteral("setUiMode ") + mode);
        m_uiMode = mode;
    }
    bool autoStart() const override { return m_autoStart; }
    void setAutoStart(bool on) override
    {
        record(QStringLiteral("setAutoStart %1").arg(on));
        m_autoStart = on;
    }
    int volume() const override { return m_volume; }
    void setVolume(int volume) override
    {
        record(QStringLiteral("setVolume %1").arg(volume));
        m_volume = volume;
    }
    bool mute() const override { return m_mute; }
    void setMute(bool on) override
    {
        record(QStringLiteral("setMute %1").arg(on));
        m_mute = on;
    }
    bool loop() const override { return m_loop; }
    void setLoop(bool on) override
    {
        record(QStringLiteral("setLoop %1").arg(on));
        m_loop = on;
    }
    void play() override
    {
        record(QStringLiteral("play"));
        if (m_url.isEmpty())
            return;
        if (m_state == PlayStateTransitioning) {
            m_playWhenLoaded = true; // it starts once it has loaded
            return;
        }
        if (m_state == PlayStateMediaEnded)
            m_position = 0;
        if (m_state != PlayStatePlaying)
            changeState(PlayStatePlaying);
    }
    void pause() override
    {
        record(QStringLiteral("pause"));
        if (m_state == PlayStatePlaying)
            changeState(PlayStatePaused);
    }
    void stop() override
    {
        record(QStringLiteral("stop"));
        if (m_url.isEmpty()) {
            becomeEmpty();
            return;
        }
        m_position = 0;
        changeState(PlayStateStopped);
    }
    double currentPosition() const override { return m_position; }
    void setCurrentPosition(double seconds) override
    {
        record(QStringLiteral("setCurrentPosition %1").arg(seconds));
        m_position = seconds;
    }
    double duration() const override { return m_duration; }
    QWidget *widget() override { return m_widget; }
    double speed() const override { return m_speed; }
    void setSpeed(double speed) override
    {
        record(QStringLiteral("setSpeed %1").arg(speed));
        m_speed = speed;
    }
    void stepFrame(bool back) override
    {
        record(back ? QStringLiteral("stepFrame back") : QStringLiteral("stepFrame"));
        if (m_state == PlayStatePaused)
            m_position = std::max(0.0, m_position + (back ? -1.0 : 1.0) / 25);
    }
    void showText(const QString &text, int ms) override
    {
        record(QStringLiteral("showText %1 %2").arg(text).arg(ms));
        shownTexts.append(text);
    }
    void grabPicture() override
    {
        record(QStringLiteral("grabPicture"));
        const bool hasPicture = isLoaded() && !pictureSize.isEmpty();
        queue([this, hasPicture] {
            QImage picture;
            if (hasPicture) {
                picture = QImage(pictureSize, QImage::Format_RGB32);
                picture.fill(Qt::darkGreen);
            }
            emit pictureGrabbed(picture);
        });
    }
    bool failedToLoad() const override { return m_failed; }
    void setNotice(const QString &text) override
    {
        record(QStringLiteral("setNotice ") + text);
        m_notice = text;
    }
    QString notice() const override { return m_notice; }

    // --- the script
    // The "engine" reaches the end of the video.
    void finish()
    {
        m_position = m_duration;
        changeState(PlayStateMediaEnded);
    }
    // The video plays on to `seconds` (raises nothing, like real playback).
    void playTo(double seconds) { m_position = seconds; }
    // Completes a load held by holdLoads.
    void completeLoad() { finishLoad(m_loadSerial); }
    void click() { emit clicked(); }
    void doubleClick() { emit doubleClicked(); }

    int pendingEvents() const { return m_pending; }
    QStringList calls;             // every call on the seam, in order
    QList<int> raised;             // every state raised, in order of raising
    QHash<QString, double> durations; // duration of each path once loaded (default 20 s)
    QSet<QString> unplayable;      // paths that fail to load (9, then 8)
    bool holdLoads = false;
    QStringList shownTexts;        // every text shown over the picture
    QSize pictureSize{320, 240};   // the video's own size, for grabbed pictures

private:
    template <typename Work>
    void queue(Work work)
    {
        ++m_pending;
        QMetaObject::invokeMethod(
            this,
            [this, work] {
                --m_pending;
                work();
            },
            Qt::QueuedConnection);
    }

    void changeState(int state)
    {
        m_state = state;
        raised.append(state);
        queue([this, state] { emit playStateChanged(state); });
    }

    bool isLoaded() const
    {
        return m_state == PlayStatePlaying || m_state == PlayStatePaused || m_state == PlayStateReady
            || m_state == PlayStateStopped || (m_state == PlayStateMediaEnded && !m_failed);
    }

    void becomeEmpty()
    {
        m_failed = false;
        m_url.clear();
        m_position = 0;
        m_duration = 0;
        ++m_loadSerial;
        if (m_state != PlayStateEmpty)
            changeState(PlayStateEmpty);
    }

    void finishLoad(int serial)
    {
        if (serial != m_loadSerial || m_state != PlayStateTransitioning)
            return; // another path or a close came first
        if (unplayable.contains(m_url)) {
            m_failed = true;
            changeState(PlayStateMediaEnded);
            return;
        }
        m_duration = durations.value(m_url, 20.0);
        const bool plays = m_autoStart || m_playWhenLoaded;
        m_playWhenLoaded = false;
        changeState(plays ? PlayStatePlaying : PlayStateReady);
    }

    void record(const QString &call) { calls.append(call); }

    QPointer<QWidget> m_widget;
    QString m_url;
    QString m_uiMode = QStringLiteral("full");
    int m_state = PlayStateEmpty;
    bool m_autoStart = true;
    bool m_playWhenLoaded = false;
    int m_volume = 50;
    bool m_mute = false;
    bool m_loop = false;
    bool m_failed = false;
    double m_speed = 1;
    QString m_notice;
    double m_position = 0;
    double m_duration = 0;
    int m_loadSerial = 0;
    int m_pending = 0;
};

// A factory for player windows that keeps a handle on every fake it makes.
class FakeVideoPlayerFactory
{
public:
    VideoPlayerFactory factory()
    {
        return [this](QWidget *parent) {
            auto player = std::make_unique<FakeVideoPlayer>(parent);
            if (configure)
                configure(*player);
            made.append(player.get());
            return std::unique_ptr<VideoPlayer>(std::move(player));
        };
    }
    // True once no live fake has an event waiting.
    bool idle() const
    {
        for (const QPointer<FakeVideoPlayer> &player : made) {
            if (player && player->pendingEvents() > 0)
                return false;
        }
        return true;
    }

    QList<QPointer<FakeVideoPlayer>> made;
    std::function<void(FakeVideoPlayer &)> configure;
};

} // namespace tessa::testing
