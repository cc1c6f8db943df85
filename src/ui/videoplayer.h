#pragma once

#include "playstate.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tessa {

// The seam between the player window and a video engine.
//
// The play states (playstate.h) raised in sequence (each change raises one queued
// playStateChanged, never from inside a call):
//   write a path, auto start on ........ 9 (at once), then 3 when it plays
//   write a path, auto start off ....... 9, then 10 (ready)
//   pause / resume ..................... 2 / 3
//   stop ............................... 1, position 0, path kept
//   end of the video ................... 8 only, never followed by 1
//   loop wrap, seek .................... nothing
//   close, empty path, stop when empty . 0, never 1 or 8
//   a file that cannot be played ....... 9, then 8, no sooner than 1 s after this player's
//                                        previous load (so a queue of bad files cannot spin)
// Our own calls update the state at once: playState() read right after setUrl() says 9.
// Real and fake players both keep the state with a PlayStateMachine.
class VideoPlayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~VideoPlayer() override = default;

    // The path of the current video; writing opens it (and plays it with auto start on);
    // writing the empty text leaves the player empty.
    virtual QString url() const = 0;
    virtual void setUrl(const QString &path) = 0;
    virtual void close() = 0;

    virtual int playState() const = 0;

    // "full": picture with our control bar under it; "none": the picture alone.
    virtual QString uiMode() const = 0;
    virtual void setUiMode(const QString &mode) = 0;

    virtual bool autoStart() const = 0;
    virtual void setAutoStart(bool on) = 0;
    virtual int volume() const = 0; // 0..100
    virtual void setVolume(int volume) = 0;
    virtual bool mute() const = 0;
    virtual void setMute(bool on) = 0;
    virtual bool loop() const = 0;
    virtual void setLoop(bool on) = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

    virtual double currentPosition() const = 0; // seconds
    virtual void setCurrentPosition(double seconds) = 0;
    virtual double duration() const = 0; // seconds, 0 while unknown

    // The widget that shows the picture (and the control bar in "full" mode); may be null in fakes.
    virtual QWidget *widget() = 0;

    // How many new pictures have been painted so far (for measuring; 0 where nothing paints).
    virtual quint64 framesShown() const { return 0; }

    // What the window's keys and menu ask beyond the classic control's operations.
    virtual double speed() const = 0; // 1 is normal
    virtual void setSpeed(double speed) = 0;
    // One picture forward (or back) while paused: moves the position and raises no play state.
    virtual void stepFrame(bool back) = 0;
    // A short text over the picture for `ms` milliseconds, drawn by the engine into its
    // pictures, so that nothing is drawn while no text shows.
    virtual void showText(const QString &text, int ms) = 0;
    // Asks for the current picture at the video's own size, without any text over it; the
    // answer comes as pictureGrabbed() (a null image when there is no picture).
    virtual void grabPicture() = 0;
    // True once the current path has turned out not to play (its load failed), until another
    // path is given or the player is closed.
    virtual bool failedToLoad() const = 0;
    // A text of ours over a black picture (the engine draws nothing once a load has failed);
    // the empty text takes it away.
    virtual void setNotice(const QString &text) = 0;
    virtual QString notice() const = 0;

signals:
    void playStateChanged(int newState);
    void clicked();
    void doubleClicked();
    void pictureGrabbed(const QImage &picture);
};

using VideoPlayerFactory = std::function<std::unique_ptr<VideoPlayer>(QWidget *parent)>;

// A player's volume when it is made.
inline constexpr int kDesignVolume = 50;

// The user's sound on / off (the M key, the control bar's button). Sound turned on at volume
// 0, as "Mute audio" leaves a player, would stay silent, so it comes back at the design volume.
inline void toggleSound(VideoPlayer &player)
{
    const bool turningOn = player.mute();
    if (turningOn && player.volume() == 0)
        player.setVolume(kDesignVolume);
    player.setMute(!turningOn);
}

} // namespace tessa
