#pragma once

#include <QImage>
#include <QSize>
#include <QtGlobal>

#include <optional>

struct mpv_event;
struct mpv_handle;
struct mpv_node;

namespace tessa {

class PlayStateMachine;

// The engine's raw events turned into the facts the play-state machine takes, in one place.
namespace mpvevents {

// Replies to our asynchronous requests carry what they answer and the load they belong to.
enum class Reply : quint64 { None = 0, Load = 1, Duration = 2, EofCheck = 3, Picture = 4, Grab = 5 };
quint64 replyTag(Reply kind, quint64 load);

// Asks the engine to report the properties that deliver() passes on.
void observeProperties(mpv_handle *handle);

// What an event tells whoever shows the picture, the position and the length (at most one of
// the three).
struct Reported
{
    std::optional<double> position;
    std::optional<double> duration;
    // The current file has a picture, to be shown turned clockwise by this many degrees.
    std::optional<double> pictureTurn;
};

// Hands one event to the machine as the fact it stands for.
Reported deliver(const mpv_event &event, PlayStateMachine &machine);

// The answer to a picture grab (asked for and answered whatever the load), and the picture it
// carries, turned clockwise by `turn` degrees as it is shown; null when there is none.
bool answersGrab(const mpv_event &event);
QImage grabbedPicture(const mpv_event &event, int turn);

// What a file's track list ("track-list") tells of its picture: whether it has a video track
// (cover art does not count), and the first one's size as shown, turned upright.
struct FilePicture
{
    bool hasVideo = false;
    QSize size;
};
FilePicture filePicture(const mpv_node &trackList);

} // namespace mpvevents
} // namespace tessa
