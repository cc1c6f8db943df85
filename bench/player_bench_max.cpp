// player_bench --max [--clip 360p|720p|1080p|FILE] [--seconds S] [--warmup W] [--runs R] [--mode full|none] [--anchor mpv]
// The most windows of the clip Tessaview holds on this screen: every window on the screen
// without overlap, under 1% of the pictures missing on the screen and the slowest window at
// 29 pictures per second or more (of 30), as the median of R runs (3) of S seconds (10) each.
// The search starts from the clip's paced decode limit, measured first, climbs while the
// windows are held and then halves the gap. With --anchor mpv, the same search follows with
// separate mpv processes, and the two results are printed side by side.
#include "player_bench.h"
#include "player_bench_held.h"
#include "player_bench_screen.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace tessa::bench {

namespace {

using Runner = RunFigures (*)(const ClipInfo &, int, const RunOptions &, ScreenFrameCounter &);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Held or not, as the median of up to `runs` runs; stops as soon as the outcome is settled.
// -1 when a run could not be made.
int heldAt(const char *name, Runner runner, const ClipInfo &clip, int count, const HeldArguments &parsed, ScreenFrameCounter &counter)
{
    const int runs = parsed.runs > 0 ? parsed.runs : 3;
    const int need = runs / 2 + 1;
    std::vector<double> drops, fps;
    int dropsPass = 0, dropsFail = 0, fpsPass = 0, fpsFail = 0;
    for (int r = 0; r < runs; ++r) {
        const RunFigures f = runner(clip, count, parsed.run, counter);
        if (!f.ok) {
            std::fprintf(stderr, "player_bench: %s\n", qPrintable(f.error));
            return -1;
        }
        const double runDrops = f.placed ? f.screenDropsPct : 100.0;
        drops.push_back(runDrops);
        fps.push_back(f.screenFpsMin);
        (runDrops < 1.0 ? dropsPass : dropsFail)++;
        (held(0, f.screenFpsMin, clip.fps) ? fpsPass : fpsFail)++;
        std::printf("try %s %d run %d: screen_drops_pct %.2f screen_fps_min %.1f cpu_per_window %.3f own_drops_pct %.2f placed %d\n", name,
                    count, r + 1, f.screenDropsPct, f.screenFpsMin, f.cpuPerWindow,
                    ownDropsPct(f),
                    f.placed ? 1 : 0);
        std::fflush(stdout);
        if (dropsFail >= need || fpsFail >= need || (dropsPass >= need && fpsPass >= need))
            break;
    }
    const bool result = held(median(drops), median(fps), clip.fps);
    std::printf("%s %d windows: %s (median screen_drops_pct %.2f, screen_fps_min %.1f)\n", name, count, result ? "held" : "not held",
                median(drops), median(fps));
    std::fflush(stdout);
    return result ? 1 : 0;
}

// The most windows held, from `start`, up to `fit`; -1 when a run could not be made.
int search(const char *name, Runner runner, const ClipInfo &clip, int start, int fit, const HeldArguments &parsed, ScreenFrameCounter &counter)
{
    int lo = 0;       // the most known held
    int hi = fit + 1; // the fewest known not held
    int n = std::clamp(start, 1, fit);
    while (hi - lo > 1) {
        n = std::clamp(n, lo + 1, hi - 1);
        const int result = heldAt(name, runner, clip, n, parsed, counter);
        if (result < 0)
            return -1;
        if (result) {
            lo = n;
            n = hi > fit ? n + std::max(1, n / 4) : (lo + hi) / 2;
        } else {
            hi = n;
            n = (lo + hi) / 2;
        }
    }
    return lo;
}

int run(const QStringList &arguments)
{
    QTextStream err(stderr);
    HeldArguments parsed;
    QString error;
    if (!parseHeldArguments(arguments, &parsed, &error) || !parsed.rest.isEmpty()) {
        err << "player_bench --max: " << (error.isEmpty() ? QStringLiteral("no number of windows here: the search finds it") : error) << "\n";
        return 2;
    }
    ClipInfo clip;
    ScreenFrameCounter counter;
    if (!openClipAndScreen(parsed.clip, counter, &clip, &error)) {
        err << "player_bench: " << error << "\n";
        return 1;
    }
    const int fit = windowsThatFit(counter.screenSize());
    std::printf("clip %s %dx%d %.3f fps\n", qPrintable(clip.path), clip.width, clip.height, clip.fps);
    printFigure("screen_fit", fit, 0);
    if (fit < 1) {
        err << "player_bench: not one window of 447x391 fits on this screen\n";
        return 2;
    }
    const DecodeLimit limit = pacedDecodeLimit(clip, decodeStreamsFor(clip), parsed.run.seconds);
    printDecodeLimit(limit);
    const int start = limit.limit > 0 ? static_cast<int>(std::floor(limit.limit)) : 4;

    const int tessaview = search("tessaview", &runTessaview, clip, start, fit, parsed, counter);
    if (tessaview < 0)
        return 1;
    if (tessaview == fit)
        err << "player_bench: Tessaview holds every window that fits: use a larger screen to find its limit\n";
    int mpv = 0;
    if (parsed.anchorMpv) {
        mpv = search("mpv", &runMpv, clip, start, fit, parsed, counter);
        if (mpv < 0)
            return 1;
        if (mpv == fit)
            err << "player_bench: mpv holds every window that fits: use a larger screen to find its limit\n";
    }
    std::printf("%-28s %12s %12s\n", "figure", "tessaview", parsed.anchorMpv ? "mpv" : "-");
    printSideBySide("max_held", tessaview, mpv, 0);
    printSideBySide("screen_full", tessaview == fit, mpv == fit, 0);
    printSideBySide("paced_decode_limit", limit.limit, limit.limit, 1);
    return 0;
}

const PlayerBenchMode mode("--max",
                           "--max [--clip 360p|720p|1080p|FILE] [--seconds S] [--warmup W] [--runs R] [--mode full|none] [--anchor mpv]\n"
                           "      the most windows held (<1% dropped on the screen, slowest >= 29 fps, median of R runs)",
                           &run);

} // namespace
} // namespace tessa::bench
