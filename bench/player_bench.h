#pragma once

// The player benchmark: one program with several modes. `player_bench N [options]` is the
// default mode; others are named by their first argument ("--show", "--max", "--start", ...). A mode lives in a file bench/player_bench_<mode>.cpp of its own
// and registers itself with a static PlayerBenchMode object, so adding one touches no
// other file.

#include <QMap>
#include <QString>
#include <QStringList>

namespace tessa::bench {

struct PlayerBenchMode
{
    // "" for the default mode, else the flag that selects it ("--show").
    const char *flag;
    const char *usage;
    int (*run)(const QStringList &arguments); // the arguments after the flag
    PlayerBenchMode(const char *flag, const char *usage, int (*run)(const QStringList &));
};

// The benchmark clip (640x360, 30 pictures per second, 20 s), made with ffmpeg into the
// cache folder when missing. Empty when it cannot be made.
QString benchClip();
inline constexpr double kClipFps = 30.0;

// A clip to play: a built-in one ("360p", "720p", "1080p", made with ffmpeg into the cache
// folder once) or any video file. Its size and pictures per second come from ffprobe.
struct ClipInfo
{
    QString path;
    int width = 0;
    int height = 0;
    double fps = 0;
};
// Finds or makes the clip `name`; on failure returns false with the reason in `error`.
bool resolveClip(const QString &name, ClipInfo *clip, QString *error);

// The clip's paced decode limit: the online CPUs divided by the CPU-seconds that one
// single-threaded decoder spends per second of the clip, with `streams` decoders
// (ffmpeg -re -threads 1) running side by side for `seconds`.
struct DecodeLimit
{
    int streams = 0;
    double cpuPerStream = 0; // CPU-seconds per second of video
    double wallSeconds = 0;  // how long they took for `seconds` of video (more: they fell behind)
    int cpus = 0;
    double limit = 0;
};
DecodeLimit pacedDecodeLimit(const ClipInfo &clip, int streams, double seconds);

// This process's CPU time (user + system) in seconds, and its resident memory in MB.
double processCpuSeconds();
double childrenCpuSeconds();
double residentMb();
double peakResidentMb();
// A memory figure of /proc/self/status ("VmRSS", "RssAnon", "RssShmem", ...) in MB.
double statusFieldMb(const char *field);

// Prints one figure as "name value".
void printFigure(const char *name, double value, int decimals = 3);

// The CPU seconds of each thread of the process so far, by thread id, with the thread's
// name less its numbers as its group.
struct ThreadTime
{
    QString group;
    double seconds = 0;
};
using ThreadTimes = QMap<qint64, ThreadTime>;
ThreadTimes threadTimes();
// Prints the CPU share of each group of threads between two snapshots `elapsed` seconds apart.
void printThreadFigures(const ThreadTimes &before, const ThreadTimes &after, double elapsed);
// Prints how late the pictures shown since framestats::reset() reached the screen.
void printLatencyFigures();

} // namespace tessa::bench
