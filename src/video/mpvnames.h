#pragma once

// Names of the mpv options, properties and commands that the player uses, in one place.
namespace tessa::mpv {

// Properties observed or written while playing.
inline constexpr const char *kPause = "pause";
inline constexpr const char *kEofReached = "eof-reached";
inline constexpr const char *kDuration = "duration";
inline constexpr const char *kTimePos = "time-pos";
inline constexpr const char *kVolume = "volume";
inline constexpr const char *kMute = "mute";
inline constexpr const char *kLoopFile = "loop-file";
// The selected video track (unavailable when the file has none), and its field that gives the
// clockwise turn that shows the picture upright.
inline constexpr const char *kCurrentVideoTrack = "current-tracks/video";
inline constexpr const char *kDemuxRotation = "demux-rotation";
inline constexpr const char *kSpeed = "speed";

// Commands.
inline constexpr const char *kLoadFile = "loadfile";
inline constexpr const char *kReplace = "replace";
inline constexpr const char *kSeek = "seek";
inline constexpr const char *kAbsolute = "absolute";
inline constexpr const char *kStop = "stop";
inline constexpr const char *kFrameStep = "frame-step";
inline constexpr const char *kFrameBackStep = "frame-back-step";
inline constexpr const char *kShowText = "show-text";
inline constexpr const char *kScreenshotRaw = "screenshot-raw";
inline constexpr const char *kVideoOnly = "video"; // a screenshot of the video without OSD or subtitles

// Fields of command results.
inline constexpr const char *kPlaylistEntryId = "playlist_entry_id";
// screenshot-raw's picture.
inline constexpr const char *kWidth = "w";
inline constexpr const char *kHeight = "h";
inline constexpr const char *kStride = "stride";
inline constexpr const char *kFormat = "format";
inline constexpr const char *kData = "data";

// Option values.
inline constexpr const char *kYes = "yes";
inline constexpr const char *kNo = "no";
inline constexpr const char *kLoopForever = "inf";

} // namespace tessa::mpv
