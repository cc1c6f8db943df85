#pragma once

// The player benchmark: one program with several modes. `player_bench N` is the default
// mode; others are named by their first argument ("--show", and "--start" once the
// playback side adds it). A mode lives in a file bench/player_bench_<mode>.cpp of its own
// and registers itself with a static PlayerBenchMode object, so adding one touches no
// other file.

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

// This process's CPU time (user + system) in seconds, and its resident memory in MB.
double processCpuSeconds();
double childrenCpuSeconds();
double residentMb();
double peakResidentMb();
// A memory figure of /proc/self/status ("VmRSS", "RssAnon", "RssShmem", ...) in MB.
double statusFieldMb(const char *field);

// Prints one figure as "name value".
void printFigure(const char *name, double value, int decimals = 3);

} // namespace tessa::bench
