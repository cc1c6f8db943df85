/*
 * Turns events from the mpv client handle into calls on the PlayStateMachine and into Reported
 * values (position, duration, picture turn) for the caller. Each asynchronous request carries a
 * tag from replyTag(): the top 8 bits hold the Reply kind and the low 56 bits the load number, so
 * deliverReply() can route a reply and drop those of an earlier load. Observed properties arrive
 * as property-change events and are told apart by name. The file also copies a grabbed picture
 * into a QImage and finds the shown size of a track list's first real video track.
 */
#include "mpvevents.h"

#include "mpvnames.h"
#include "picturetransform.h"
#include "playstatemachine.h"

#include <mpv/client.h>

#include <algorithm>
#include <cstring>

namespace tessa::mpvevents {

namespace {

// Observed properties, told apart by their reply ids.
enum Observed : quint64 { ObservedEof = 1, ObservedTimePos, ObservedDuration };

// The kind sits above bit 56, so replyTag(kind 3, load 5) is 3 << 56 | 5.
constexpr int kKindShift = 56;
constexpr quint64 kLoadMask = (quint64(1) << kKindShift) - 1;

// Stop and quit both count as Stopped. Every reason not listed, the error reason among them,
// counts as Error.
EndReason endReason(mpv_end_file_reason reason)
{
    switch (reason) {
    case MPV_END_FILE_REASON_STOP:
    case MPV_END_FILE_REASON_QUIT:
        return EndReason::Stopped;
    case MPV_END_FILE_REASON_REDIRECT:
        return EndReason::Redirected;
    case MPV_END_FILE_REASON_EOF:
        return EndReason::EndOfFile;
    default:
        return EndReason::Error;
    }
}

// True only for a successful reply whose format is a flag that is set. The format is checked
// before the data is read.
bool isSetFlag(int error, mpv_format format, void *data)
{
    return error >= 0 && format == MPV_FORMAT_FLAG && *static_cast<int *>(data) != 0;
}

// The video track's turn; none when the file has no video track (sound alone).
std::optional<double> pictureTurn(const mpv_event &event)
{
    const auto *property = static_cast<mpv_event_property *>(event.data);
    // A failed reply, or one that is not a node, gives no turn and so reads as a file without
    // video.
    if (event.error < 0 || property->format != MPV_FORMAT_NODE)
        return std::nullopt;
    const auto *track = static_cast<mpv_node *>(property->data);
    // A track that is not a map, or has no rotation key, counts as unturned.
    double degrees = 0;
    if (track->format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list *map = track->u.list;
        for (int i = 0; i < map->num; ++i) {
            // If the key appears more than once, the last value wins.
            if (std::strcmp(map->keys[i], mpv::kDemuxRotation) == 0 && map->values[i].format == MPV_FORMAT_INT64)
                degrees = static_cast<double>(map->values[i].u.int64);
        }
    }
    return degrees;
}

Reported deliverReply(const mpv_event &event, PlayStateMachine &machine)
{
    const auto kind = static_cast<Reply>(event.reply_userdata >> kKindShift);
    const quint64 load = event.reply_userdata & kLoadMask;
    switch (kind) {
    case Reply::Load: {
        std::optional<qint64> entry;
        const auto *reply = static_cast<mpv_event_command *>(event.data);
        // `entry` stays empty when the command failed or its result has no playlist entry id.
        if (event.error >= 0 && reply->result.format == MPV_FORMAT_NODE_MAP) {
            const mpv_node_list *map = reply->result.u.list;
            for (int i = 0; i < map->num; ++i) {
                if (std::strcmp(map->keys[i], mpv::kPlaylistEntryId) == 0 && map->values[i].format == MPV_FORMAT_INT64)
                    entry = map->values[i].u.int64;
            }
        }
        // Passes on every load reply, so the machine can match it with `load` itself.
        machine.loadReplied(load, entry);
        break;
    }
    case Reply::Duration: {
        const auto *property = static_cast<mpv_event_property *>(event.data);
        std::optional<double> seconds;
        if (event.error >= 0 && property->format == MPV_FORMAT_DOUBLE)
            seconds = *static_cast<double *>(property->data);
        // The duration is reported only when the machine accepts it for this load.
        if (machine.durationReplied(load, seconds))
            return {{}, machine.duration(), {}};
        break;
    }
    case Reply::EofCheck: {
        const auto *property = static_cast<mpv_event_property *>(event.data);
        // A failed end-of-file check counts as not at the end.
        machine.endReplied(load, isSetFlag(event.error, property->format, property->data));
        break;
    }
    case Reply::Picture:
        // A picture reply for an earlier load is dropped, so a previous file's turn is never
        // reported.
        if (load == machine.currentLoad())
            return {{}, {}, pictureTurn(event)};
        break;
    // Grab replies are picked out by answersGrab() and read by grabbedPicture(), so there is
    // nothing here for the machine.
    case Reply::None:
    case Reply::Grab:
        break;
    }
    return {};
}

Reported deliverProperty(const mpv_event_property &property, PlayStateMachine &machine)
{
    const bool isDouble = property.format == MPV_FORMAT_DOUBLE;
    if (std::strcmp(property.name, mpv::kEofReached) == 0) {
        // A property change carries no error, so 0 is passed. The format check keeps an
        // unavailable property (no data) from being read.
        machine.endReached(isSetFlag(0, property.format, property.data));
    } else if (std::strcmp(property.name, mpv::kTimePos) == 0) {
        // The position is reported only when the machine takes it as a change.
        if (isDouble && machine.positionReported(*static_cast<double *>(property.data)))
            return {machine.position(), {}, {}};
    } else if (std::strcmp(property.name, mpv::kDuration) == 0) {
        if (isDouble && machine.durationReported(*static_cast<double *>(property.data)))
            return {{}, machine.duration(), {}};
    }
    return {};
}

} // namespace

void observeProperties(mpv_handle *handle)
{
    // mpv sends each current value and then every change as property-change events, which
    // deliverProperty() sorts by name.
    mpv_observe_property(handle, ObservedEof, mpv::kEofReached, MPV_FORMAT_FLAG);
    mpv_observe_property(handle, ObservedTimePos, mpv::kTimePos, MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle, ObservedDuration, mpv::kDuration, MPV_FORMAT_DOUBLE);
}

quint64 replyTag(Reply kind, quint64 load)
{
    // The load is masked to 56 bits so it cannot spill into the kind bits.
    return (static_cast<quint64>(kind) << kKindShift) | (load & kLoadMask);
}

bool answersGrab(const mpv_event &event)
{
    // Only a command reply can answer a grab. A get-property reply with the same tag bits does not
    // count.
    return event.event_id == MPV_EVENT_COMMAND_REPLY
        && static_cast<Reply>(event.reply_userdata >> kKindShift) == Reply::Grab;
}

QImage grabbedPicture(const mpv_event &event, int turn)
{
    const auto *reply = static_cast<mpv_event_command *>(event.data);
    if (event.error < 0 || reply->result.format != MPV_FORMAT_NODE_MAP)
        return {};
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
    // The buffer must hold every line. At 1920×1080 with a stride of 7680, that is 8294400 bytes.
    if (!known || !data || width <= 0 || height <= 0 || stride < width * 4 || data->size < size_t(stride * height))
        return {};
    // This image only wraps the engine's memory; nothing is copied yet.
    const QImage view(static_cast<const uchar *>(data->data), int(width), int(height), int(stride),
                      format == "bgra" ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A copy: the engine frees its data after this event.
    if (turn == 0)
        return view.copy();
    // A turned picture is drawn into memory of its own, so it needs no separate copy.
    QImage picture(turnedSize(view.size(), turn), view.format());
    turnPicture(view, picture, turn);
    return picture;
}

FilePicture filePicture(const mpv_node &trackList)
{
    // A list that is not an array gives an empty FilePicture: no video.
    if (trackList.format != MPV_FORMAT_NODE_ARRAY)
        return {};
    const mpv_node_list *tracks = trackList.u.list;
    for (int t = 0; t < tracks->num; ++t) {
        if (tracks->values[t].format != MPV_FORMAT_NODE_MAP)
            continue;
        const mpv_node_list *map = tracks->values[t].u.list;
        bool video = false, art = false;
        qint64 width = 0, height = 0, degrees = 0;
        for (int i = 0; i < map->num; ++i) {
            const mpv_node &value = map->values[i];
            const char *key = map->keys[i];
            if (value.format == MPV_FORMAT_STRING && std::strcmp(key, mpv::kTrackType) == 0)
                video = std::strcmp(value.u.string, mpv::kTrackVideo) == 0;
            else if (value.format == MPV_FORMAT_FLAG && std::strcmp(key, mpv::kTrackAlbumArt) == 0)
                art = value.u.flag != 0;
            else if (value.format == MPV_FORMAT_INT64 && std::strcmp(key, mpv::kDemuxWidth) == 0)
                width = value.u.int64;
            else if (value.format == MPV_FORMAT_INT64 && std::strcmp(key, mpv::kDemuxHeight) == 0)
                height = value.u.int64;
            else if (value.format == MPV_FORMAT_INT64 && std::strcmp(key, mpv::kDemuxRotation) == 0)
                degrees = value.u.int64;
        }
        // Album art and non-video tracks are skipped, so the first real video track decides.
        if (!video || art)
            continue;
        // Sizes are clamped to 0..65536 so that the conversion to int stays in range. The size is
        // returned as it looks once turned, which is how it is drawn.
        const QSize size(int(std::clamp<qint64>(width, 0, 1 << 16)), int(std::clamp<qint64>(height, 0, 1 << 16)));
        return {true, turnedSize(size, quarterTurnDegrees(double(degrees)))};
    }
    return {};
}

Reported deliver(const mpv_event &event, PlayStateMachine &machine)
{
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY:
        return deliverReply(event, machine);
    case MPV_EVENT_START_FILE:
        // The playlist entry id lets the machine tell whether this start belongs to its current
        // load.
        machine.fileStarted(static_cast<mpv_event_start_file *>(event.data)->playlist_entry_id);
        break;
    case MPV_EVENT_FILE_LOADED:
        machine.fileLoaded();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<mpv_event_end_file *>(event.data);
        machine.fileEnded(end->playlist_entry_id, endReason(end->reason));
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE:
        return deliverProperty(*static_cast<mpv_event_property *>(event.data), machine);
    case MPV_EVENT_SHUTDOWN:
        // The engine is gone, and no more events will come for this handle.
        machine.engineLost();
        break;
    default:
        break;
    }
    return {};
}

} // namespace tessa::mpvevents
