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
// The file's tracks (read while the file opens), and the fields of each that we read.
inline constexpr const char *kTrackList = "track-list";
inline constexpr const char *kTrackType = "type";
inline constexpr const char *kTrackVideo = "video";
inline constexpr const char *kTrackAlbumArt = "albumart";
inline constexpr const char *kDemuxWidth = "demux-w";
inline constexpr const char *kDemuxHeight = "demux-h";
// What is decoded now (for tests and diagnostics).
inline constexpr const char *kAudioCodec = "audio-codec";
inline constexpr const char *kHwdecCurrent = "hwdec-current";

// Hooks: the engine waits at these for its clients. "on_preloaded" comes once the file's tracks
// are known and before any decoder is opened.
inline constexpr const char *kHookPreloaded = "on_preloaded";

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

// Options set before the engine starts.
inline constexpr const char *kVo = "vo";
inline constexpr const char *kAo = "ao";
inline constexpr const char *kTerminal = "terminal";
inline constexpr const char *kMsgLevel = "msg-level";
inline constexpr const char *kConfig = "config";
inline constexpr const char *kLoadScripts = "load-scripts";
inline constexpr const char *kOsc = "osc";
inline constexpr const char *kYtdl = "ytdl";
inline constexpr const char *kLoadStatsOverlay = "load-stats-overlay";
inline constexpr const char *kLoadOsdConsole = "load-osd-console";
inline constexpr const char *kLoadAutoProfiles = "load-auto-profiles";
inline constexpr const char *kInputDefaultBindings = "input-default-bindings";
inline constexpr const char *kInputVoKeyboard = "input-vo-keyboard";
inline constexpr const char *kOsdLevel = "osd-level";
inline constexpr const char *kSubAuto = "sub-auto";
inline constexpr const char *kAudioFileAuto = "audio-file-auto";
inline constexpr const char *kCoverArtAuto = "cover-art-auto";
inline constexpr const char *kAudioDisplay = "audio-display";
inline constexpr const char *kResumePlayback = "resume-playback";
inline constexpr const char *kAccessReferences = "access-references";
inline constexpr const char *kSavePositionOnQuit = "save-position-on-quit";
inline constexpr const char *kAudioFallbackToNull = "audio-fallback-to-null";
inline constexpr const char *kAudioClientName = "audio-client-name";
inline constexpr const char *kHwdec = "hwdec";
inline constexpr const char *kVideoRotate = "video-rotate";
inline constexpr const char *kKeepOpen = "keep-open";
inline constexpr const char *kIdle = "idle";
inline constexpr const char *kVolumeMax = "volume-max";
inline constexpr const char *kVdLavcThreads = "vd-lavc-threads";
inline constexpr const char *kDemuxerMaxBytes = "demuxer-max-bytes";
inline constexpr const char *kDemuxerMaxBackBytes = "demuxer-max-back-bytes";

// Options that only change timing, decoding or output (the developer variable may set them;
// kSpeed above is one too).
inline constexpr const char *kUntimed = "untimed";
inline constexpr const char *kAid = "aid";
inline constexpr const char *kVid = "vid";
inline constexpr const char *kSid = "sid";
inline constexpr const char *kVideoSync = "video-sync";
inline constexpr const char *kFramedrop = "framedrop";
inline constexpr const char *kHrSeek = "hr-seek";
inline constexpr const char *kCache = "cache";
inline constexpr const char *kDemuxerReadaheadSecs = "demuxer-readahead-secs";
inline constexpr const char *kVideoTimingOffset = "video-timing-offset";
inline constexpr const char *kSwsScaler = "sws-scaler";
inline constexpr const char *kZimgScaler = "zimg-scaler";
inline constexpr const char *kSwsFast = "sws-fast";
inline constexpr const char *kSwsAllowZimg = "sws-allow-zimg";
inline constexpr const char *kZimgDither = "zimg-dither";
inline constexpr const char *kZimgThreads = "zimg-threads";
inline constexpr const char *kVdLavcSkipLoopFilter = "vd-lavc-skiploopfilter";
inline constexpr const char *kVdQueueEnable = "vd-queue-enable";
inline constexpr const char *kVdQueueMaxSamples = "vd-queue-max-samples";
inline constexpr const char *kVdQueueMaxBytes = "vd-queue-max-bytes";

// Option values.
inline constexpr const char *kYes = "yes";
inline constexpr const char *kNo = "no";
inline constexpr const char *kLoopForever = "inf";
inline constexpr const char *kAuto = "auto";
inline constexpr const char *kDefault = "default";
inline constexpr const char *kAll = "all";

} // namespace tessa::mpv
