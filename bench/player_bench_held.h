#pragma once

// One measured run of N windows of one clip, played by Tessaview's players (all in this
// process) or by N separate mpv processes, each window 447 x 391 pixels, laid out on the
// screen without overlap. What reaches the screen is counted from outside both programs
// (ScreenFrameCounter), beside each program's own counters.

#include "player_bench.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace tessa::bench {

class ScreenFrameCounter;

inline constexpr QSize kWindowSize(447, 391);
// Room left around each window for a window manager's frame (borders and title bar).
inline constexpr QSize kFrameRoom(10, 40);

struct RunOptions
{
    double seconds = 10;      // measured
    double warmupSeconds = 2; // after every window shows pictures
    QString uiMode = QStringLiteral("full");
    bool sound = false; // players muted unless --sound on
};

struct RunFigures
{
    bool ok = false;
    QString error;
    bool mpv = false; // played by separate mpv processes
    int windows = 0;
    double elapsed = 0;
    bool placed = true;     // every window viewable, on the screen, overlapping none
    double expected = 0;    // pictures the clip has in the measured time, all windows
    double onScreen = 0;    // pictures counted on the screen, all windows
    double screenFpsMin = 0;
    double screenDropsPct = 0;
    double cpuPerWindow = 0; // CPU-seconds per second per window; neither counts the X server
    double rssMbPerPlayer = 0;
    // The program's own counters over the same time, all windows. Tessaview: pictures its
    // engines rendered and its widgets painted. mpv: frames the decoder dropped and frames
    // the video output dropped.
    double rendered = 0;
    double painted = 0;
    double paintedFpsMin = 0; // the slowest window as Tessaview counts its paints
    double decoderDrops = 0;
    double outputDrops = 0;
    // Tessaview: the CPU of each of its threads at the start and the end of the measured time.
    ThreadTimes threadsBefore;
    ThreadTimes threadsAfter;
};

// The pictures the program itself counts as missing, in % of the clip's.
double ownDropsPct(const RunFigures &f);

// How many windows fit on the screen side by side with room for frames.
int windowsThatFit(QSize screen);

// Finds (or makes) the clip named on the command line and checks that the counter reached the
// X server; false with `error` set when either failed.
bool openClipAndScreen(const QString &clipName, const ScreenFrameCounter &counter, ClipInfo *clip, QString *error);

// Counts the pictures each watched window shows for `seconds` while the event loop runs;
// `elapsed` is the time that took.
std::vector<quint64> countPicturesFor(ScreenFrameCounter &counter, double seconds, double *elapsed);

RunFigures runTessaview(const ClipInfo &clip, int count, const RunOptions &options, ScreenFrameCounter &counter);
RunFigures runMpv(const ClipInfo &clip, int count, const RunOptions &options, ScreenFrameCounter &counter);

// Held: every window placed, under 1% of the pictures missing on the screen, and the
// slowest window at 29 of 30 pictures per second (the same share for other rates).
bool held(double dropsPct, double fpsMin, double clipFps);

// The options every mode of this kind shares: --clip, --seconds, --warmup, --mode, --anchor,
// --runs, --sound. Anything else is left in `rest`; false with `error` set on a bad value.
struct HeldArguments
{
    QString clip = QStringLiteral("360p");
    RunOptions run;
    bool anchorMpv = false;
    int runs = 0; // 0: the mode's own default
    QStringList rest;
};
bool parseHeldArguments(const QStringList &arguments, HeldArguments *parsed, QString *error);

// The two programs' figures side by side, with what decides the drops of each.
void printComparison(const RunFigures &tessaview, const RunFigures &mpv, double clipFps);
void printDecodeLimit(const DecodeLimit &limit);
// Decoders run side by side for the paced decode limit: 16, or 8 from 1080 lines up.
int decodeStreamsFor(const ClipInfo &clip);

// Prints "name tessaview mpv" rows of a side-by-side table.
void printSideBySide(const char *name, double tessaview, double mpv, int decimals);

} // namespace tessa::bench
