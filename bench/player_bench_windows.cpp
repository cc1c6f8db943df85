// player_bench N [--clip 360p|720p|1080p|FILE] [--seconds S] [--warmup W] [--mode full|none] [--anchor mpv]
// N players in top-level windows of 447 x 391 pixels laid out without overlap, on the clip
// (the 640x360 30 fps one by default); prints the CPU, frame and memory figures of S seconds
// (15 by default) of steady playing after W seconds (2) of warm-up, the pictures that reached
// the screen (counted from X DAMAGE events), and the cost of the engine alone (mpv --vo=null
// --ao=null) on the same clip for reference. With --anchor mpv, the same N windows are then
// played by N separate mpv processes, the clip's paced decode limit is measured, and both
// programs' figures are printed side by side.
#include "player_bench.h"
#include "player_bench_held.h"
#include "player_bench_screen.h"

#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace tessa::bench {

namespace {

double engineAloneCpu(const QString &clip, double seconds)
{
    const double before = childrenCpuSeconds();
    QProcess mpv;
    mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--really-quiet"), QStringLiteral("--vo=null"),
                                      QStringLiteral("--ao=null"), QStringLiteral("--length=%1").arg(seconds), QStringLiteral("--"), clip});
    if (!mpv.waitForFinished(static_cast<int>(seconds * 1000) + 30000))
        return -1;
    return (childrenCpuSeconds() - before) / seconds;
}

int run(const QStringList &arguments)
{
    QTextStream err(stderr);
    HeldArguments parsed;
    parsed.run.seconds = 15;
    QString error;
    if (!parseHeldArguments(arguments, &parsed, &error)) {
        err << "player_bench: " << error << "\n";
        return 2;
    }
    bool ok = false;
    const int count = parsed.rest.value(0).toInt(&ok);
    if (!ok || count < 1 || count > 64 || parsed.rest.size() > 1) {
        err << "player_bench: give the number of windows, 1 to 64\n";
        return 2;
    }
    ClipInfo clip;
    ScreenFrameCounter counter;
    if (!openClipAndScreen(parsed.clip, counter, &clip, &error)) {
        err << "player_bench: " << error << "\n";
        return 1;
    }
    const int fit = windowsThatFit(counter.screenSize());
    if (count > fit) {
        err << "player_bench: " << count << " windows of 447x391 and their frames do not fit on a " << counter.screenSize().width() << "x"
            << counter.screenSize().height() << " screen without overlap (" << fit << " do)\n";
        return 2;
    }
    std::printf("clip %s %dx%d %.3f fps\n", qPrintable(clip.path), clip.width, clip.height, clip.fps);

    const RunFigures f = runTessaview(clip, count, parsed.run, counter);
    if (!f.ok) {
        err << "player_bench: " << f.error << "\n";
        return 1;
    }
    const double perWindow = f.cpuPerWindow;
    const double engineAlone = engineAloneCpu(clip.path, parsed.run.seconds);
    const auto pct = [&f](double frames) { return 100.0 * frames / f.expected; };
    printFigure("windows", count, 0);
    printFigure("cpu_per_window", perWindow);
    printFigure("engine_alone_cpu", engineAlone);
    printFigure("ratio", engineAlone > 0 ? perWindow / engineAlone : 0, 2);
    printFigure("rss_mb_per_player", f.rssMbPerPlayer, 1);
    // Painted: as the players count them. Screen: as the X server saw them.
    printFigure("fps_min", f.paintedFpsMin, 1);
    printFigure("drops_pct", std::max(0.0, pct(f.expected - f.painted)), 2);
    printFigure("screen_fps_min", f.screenFpsMin, 1);
    printFigure("screen_drops_pct", f.screenDropsPct, 2);
    // Where the drops happen: pictures the engine never delivered (decoding fell behind),
    // pictures drawn but replaced before the GUI thread painted them, and pictures painted
    // that the screen never showed.
    printFigure("not_rendered_pct", std::max(0.0, pct(f.expected - f.rendered)), 2);
    printFigure("rendered_not_painted_pct", pct(f.rendered - f.painted), 2);
    printFigure("painted_not_on_screen_pct", pct(f.painted - f.onScreen), 2);
    printFigure("placed", f.placed, 0);
    // How late the pictures reached the screen after they were drawn, and where the CPU went.
    printLatencyFigures();
    printThreadFigures(f.threadsBefore, f.threadsAfter, f.elapsed);
    if (!parsed.anchorMpv)
        return 0;

    const RunFigures m = runMpv(clip, count, parsed.run, counter);
    if (!m.ok) {
        err << "player_bench: " << m.error << "\n";
        return 1;
    }
    printDecodeLimit(pacedDecodeLimit(clip, decodeStreamsFor(clip), parsed.run.seconds));
    printComparison(f, m, clip.fps);
    return 0;
}

const PlayerBenchMode mode("",
                           "N [--clip 360p|720p|1080p|FILE] [--seconds S] [--warmup W] [--mode full|none] [--anchor mpv]\n"
                           "      N windows playing; prints the figures (with --anchor mpv, beside N mpv processes)",
                           &run);

} // namespace
} // namespace tessa::bench
