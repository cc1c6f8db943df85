#pragma once

#include "playstatemachine.h"
#include "videoplayer.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tessa::testing {

// A scripted VideoPlayer. It records every call, and keeps its play state with the real
// player's PlayStateMachine over a scripted engine, so it raises the sequences that
// videoplayer.h lays down (tests/player/playstates_test.cpp runs both on one suite):
//   setUrl(path) ............ 9 at once, then (when the "file" loads) 3, or 10 with auto start off
//   a path in `unplayable` .. 9, then 8 (a second after its load, as the real one)
//   pause / play ............ 2 / 3;  stop: 1 at position 0, path kept (0 when empty)
//   finish() ................ 8 only (the end of the video, driven by the test)
//   close / empty path ...... 0
// Loading completes by itself unless `holdLoads` is set (then call completeLoad()).
class FakeVideoPlayer final : public VideoPlayer, private PlayStateHost
{
public:
    explicit FakeVideoPlayer(QWidget *parent = nullptr)
    {
        if (parent)
            m_widget = new QWidget(parent);
        m_failureTimer.setSingleShot(true);
        m_failureTimer.setTimerType(Qt::PreciseTimer); // a coarse one may run out early
        QObject::connect(&m_failureTimer, &QTimer::timeout, this, [this] {
            --m_pending;
            m_machine.failureDue();
        });
    }
    ~FakeVideoPlayer() override { delete m_widget.data(); }

    // --- the seam
    QString url() const override { return m_machine.url(); }
    void setUrl(const QString &path) override
    {
        record(QStringLiteral("setUrl ") + path);
        m_machine.setUrl(path, m_autoStart);
    }
    void close() override
    {
        record(QStringLiteral("close"));
        m_machine.close();
    }
    int playState() const override { return m_machine.state(); }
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
        m_machine.play();
    }
    void pause() override
    {
        record(QStringLiteral("pause"));
        m_machine.pause();
    }
    void stop() override
    {
        record(QStringLiteral("stop"));
        m_machine.stop();
    }
    double currentPosition() const override { return m_machine.position(); }
    void setCurrentPosition(double seconds) override
    {
        record(QStringLiteral("setCurrentPosition %1").arg(seconds));
        m_machine.seek(seconds);
    }
    double duration() const override { return m_machine.duration(); }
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
        m_machine.stepFrame(back);
    }
    void showText(const QString &text, int ms) override
    {
        record(QStringLiteral("showText %1 %2").arg(text).arg(ms));
        shownTexts.append(text);
    }
    void grabPicture() override
    {
        record(QStringLiteral("grabPicture"));
        const bool hasPicture = m_machine.fileOpen() && !pictureSize.isEmpty();
        queue([this, hasPicture] {
            QImage picture;
            if (hasPicture) {
                picture = QImage(pictureSize, QImage::Format_RGB32);
                picture.fill(Qt::darkGreen);
            }
            emit pictureGrabbed(picture);
        });
    }
    bool failedToLoad() const override { return m_machine.failedToLoad(); }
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
        m_engine.position = m_machine.duration();
        m_machine.positionReported(m_engine.position);
        m_engine.atEnd = true;
        m_machine.endReached(true);
        answerEnd(); // at once, so the test sees 8 right after this call
    }
    // The video plays on to `seconds` (raises nothing, like real playback).
    void playTo(double seconds)
    {
        m_engine.position = seconds;
        m_machine.positionReported(seconds);
    }
    // Completes a load held by holdLoads.
    void completeLoad() { finishLoad(m_engine.load); }
    void click() { emit clicked(); }
    void doubleClick() { emit doubleClicked(); }

    // What the scripted engine was last told.
    QString enginePath() const { return m_engine.path; }
    bool enginePaused() const { return m_engine.paused; }
    double enginePosition() const { return m_engine.position; }

    int pendingEvents() const { return m_pending; }
    QStringList calls;             // every call on the seam, in order
    QStringList engineCommands;    // loads, stops and seeks the "engine" was given, in order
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

    // --- the scripted engine: the machine's commands
    bool loadFile(const QString &path, bool paused, quint64 load) override
    {
        engineCommands.append(QStringLiteral("load ") + path);
        m_engine = Engine{path, paused, 0, false, load, ++m_lastEntry, std::nullopt, std::nullopt};
        if (!holdLoads)
            queue([this, load] { finishLoad(load); });
        return true;
    }
    void stopFile() override
    {
        engineCommands.append(QStringLiteral("stop"));
        m_engine.path.clear();
    }
    void setPaused(bool paused) override { m_engine.paused = paused; }
    void stepOneFrame(bool back) override
    {
        // 25 pictures a second.
        m_engine.position = std::max(0.0, m_machine.position() + (back ? -1.0 : 1.0) / 25);
        m_engine.atEnd = false;
        m_machine.positionReported(m_engine.position);
    }
    void seekTo(double seconds) override
    {
        engineCommands.append(QStringLiteral("seek %1").arg(seconds));
        m_engine.position = seconds;
        m_engine.atEnd = false;
    }
    void askDuration(quint64 load) override { m_engine.durationAsked = load; }
    void askEnd(quint64 load) override
    {
        m_engine.endAsked = load;
        queue([this] { answerEnd(); });
    }
    void startFailureTimer(int ms) override
    {
        if (!m_failureTimer.isActive())
            ++m_pending;
        m_failureTimer.start(ms);
    }
    void stopFailureTimer() override
    {
        if (m_failureTimer.isActive())
            --m_pending;
        m_failureTimer.stop();
    }
    void raiseState(int state) override
    {
        raised.append(state);
        queue([this, state] { emit playStateChanged(state); });
    }

    // Opening a file, as the engine reports it: the reply, the start, then the file loaded
    // and its length, or its end with an error. All in one go, so the player is playing (or
    // has failed) after one turn of the event loop.
    void finishLoad(quint64 load)
    {
        if (load != m_engine.load)
            return; // replaced by a later load
        m_machine.loadReplied(load, m_engine.entry);
        m_machine.fileStarted(m_engine.entry);
        if (unplayable.contains(m_engine.path)) {
            m_machine.fileEnded(m_engine.entry, EndReason::Error);
            return;
        }
        m_machine.fileLoaded();
        if (const std::optional<quint64> asked = std::exchange(m_engine.durationAsked, std::nullopt))
            m_machine.durationReplied(*asked, durations.value(m_engine.path, 20.0));
    }
    void answerEnd()
    {
        if (const std::optional<quint64> load = std::exchange(m_engine.endAsked, std::nullopt))
            m_machine.endReplied(*load, m_engine.atEnd);
    }

    void record(const QString &call) { calls.append(call); }

    struct Engine
    {
        QString path;
        bool paused = false;
        double position = 0;
        bool atEnd = false;
        quint64 load = 0;
        qint64 entry = -1;
        std::optional<quint64> durationAsked;
        std::optional<quint64> endAsked;
    };

    QPointer<QWidget> m_widget;
    QString m_uiMode = QStringLiteral("full");
    bool m_autoStart = true;
    int m_volume = 50;
    bool m_mute = false;
    bool m_loop = false;
    double m_speed = 1;
    QString m_notice;
    Engine m_engine;
    qint64 m_lastEntry = 0;
    QTimer m_failureTimer;
    int m_pending = 0;
    PlayStateMachine m_machine{*this};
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
