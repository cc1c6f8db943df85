/*
 * Compares Tessaview with mpv at keeping many windows of one clip playing. runTessaview opens
 * `count` MpvVideoPlayer widgets in this process, and runMpv starts `count` mpv processes and
 * drives each over its JSON IPC socket. Both tile the windows in a grid, wait until each window
 * shows a picture, warm up, check placement, then count the pictures that reach the screen through
 * ScreenFrameCounter while taking CPU, memory and each program's own drop counters before and
 * after. The counter must watch the window ids before countPicturesFor and is set back to watching
 * nothing afterwards. screenFigures fills both RunFigures alike, so printComparison can set them
 * side by side and held can judge whether a run kept pace.
 */
#include "player_bench_held.h"

#include "framestats.h"
#include "mpvplayer.h"
#include "player_bench_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace tessa::bench {

namespace {

// Runs a nested event loop, so timers, painting and socket traffic keep working during the wait.
void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lays out cells of kWindowSize plus kFrameRoom row by row. With a 1920-wide screen and 400-wide
// cells there are 4 columns, so index 5 lands at column 1, row 1. When no cell fits, the column
// count is still 1, so windows stack downwards instead of dividing by zero.
QPoint cellOrigin(QSize screen, int index)
{
    const QSize cell = kWindowSize + kFrameRoom;
    const int columns = std::max(1, screen.width() / cell.width());
    return {(index % columns) * cell.width(), (index / columns) * cell.height()};
}

// Every window viewable, inside the screen and overlapping no other.
bool checkPlacement(ScreenFrameCounter &counter, const std::vector<quint32> &windows)
{
    const QRect screen(QPoint(0, 0), counter.screenSize());
    std::vector<QRect> rects;
    bool placed = true;
    for (quint32 w : windows) {
        const QRect r = counter.screenRect(w);
        if (!counter.viewable(w) || !screen.contains(r))
            placed = false;
        // Each rectangle is compared with all those before it, so every pair is checked once.
        for (const QRect &other : rects)
            placed = placed && !other.intersects(r);
        rects.push_back(r);
    }
    if (!placed)
        std::fprintf(stderr, "player_bench: not every window is on the screen without overlap\n");
    return placed;
}

// Expected pictures are the clip rate times the seconds times the windows, for example 30 × 10 × 4
// = 1200. The 1e9 start lets the first window set the minimum, and with no windows the minimum
// becomes 0. Drops are clamped at 0 because the screen can count more pictures than expected.
void screenFigures(RunFigures &f, const std::vector<quint64> &frames, double fps)
{
    f.expected = fps * f.elapsed * f.windows;
    f.screenFpsMin = 1e9;
    for (quint64 n : frames) {
        f.onScreen += static_cast<double>(n);
        f.screenFpsMin = std::min(f.screenFpsMin, static_cast<double>(n) / f.elapsed);
    }
    if (frames.empty())
        f.screenFpsMin = 0;
    f.screenDropsPct = std::max(0.0, 100.0 * (1.0 - f.onScreen / f.expected));
}

// /proc/PID/stat's user and system time, in seconds.
double processCpu(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold spaces: count the fields after its end.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    static const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
}

// VmRSS is given in kB and is divided by 1024 to give MB. The result is 0 when the file or the
// line is missing.
double processRssMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// One mpv process and its JSON IPC connection.
struct MpvProcess
{
    std::unique_ptr<QProcess> process;
    std::unique_ptr<QLocalSocket> ipc;
    QString socketPath;
    // Unique per benchmark process and per index, so findWindowNamed can find this player's
    // window.
    QByteArray title;
    quint32 window = 0;
    // Ids for IPC requests, so that each reply can be matched to its request.
    int nextRequest = 1;

    // The property's value, or an undefined value when mpv has none or does not answer.
    QJsonValue get(const char *name)
    {
        if (!ipc || ipc->state() != QLocalSocket::ConnectedState)
            return {};
        // The socket may also carry events and late replies to earlier requests that timed out.
        // Lines are read until the matching request_id appears, for at most about 3 s in 200 ms
        // waits, and the wait ends early if the socket disconnects.
        const int id = nextRequest++;
        ipc->write(QByteArrayLiteral("{\"command\":[\"get_property\",\"") + name + QByteArrayLiteral("\"],\"request_id\":")
                   + QByteArray::number(id) + "}\n");
        ipc->flush();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000) {
            while (ipc->canReadLine()) {
                const QJsonObject reply = QJsonDocument::fromJson(ipc->readLine()).object();
                if (reply.value(QLatin1String("request_id")).toInt() == id)
                    return reply.value(QLatin1String("error")).toString() == QLatin1String("success") ? reply.value(QLatin1String("data")) : QJsonValue();
            }
            if (!ipc->waitForReadyRead(200) && ipc->state() != QLocalSocket::ConnectedState)
                break;
        }
        return {};
    }
    // An undefined answer reads as 0, so a missing property counts as zero.
    double number(const char *name) { return get(name).toDouble(0); }
};

} // namespace

// Counts whole cells only: a 1920x1080 screen with 400x300 cells holds 4 × 3 = 12 windows.
int windowsThatFit(QSize screen)
{
    const QSize cell = kWindowSize + kFrameRoom;
    return (screen.width() / cell.width()) * (screen.height() / cell.height());
}

// The clip must resolve and the counter must be usable; the error is the first failure's.
bool openClipAndScreen(const QString &clipName, const ScreenFrameCounter &counter, ClipInfo *clip, QString *error)
{
    if (!resolveClip(clipName, clip, error))
        return false;
    if (!counter.ok()) {
        *error = counter.error();
        return false;
    }
    return true;
}

// The elapsed time is measured around the loop that actually ran, not taken from `seconds`, so
// rates use the real span.
std::vector<quint64> countPicturesFor(ScreenFrameCounter &counter, double seconds, double *elapsed)
{
    counter.startCounting();
    QElapsedTimer wall;
    wall.start();
    runEventLoopFor(static_cast<int>(seconds * 1000));
    std::vector<quint64> frames = counter.stopCounting();
    *elapsed = wall.nsecsElapsed() / 1e9;
    return frames;
}

// Drops as the program itself reports them. For mpv that is its decoder and output drop counts;
// for Tessaview it is the expected pictures minus those painted. For example, 1200 expected and
// 1176 painted give 2%.
double ownDropsPct(const RunFigures &f)
{
    if (f.expected <= 0)
        return 0;
    return 100.0 * (f.mpv ? f.decoderDrops + f.outputDrops : f.expected - f.painted) / f.expected;
}

// Held means under 1% dropped and the slowest window at 29/30 of the clip rate or better, which is
// 29 fps for a 30 fps clip.
bool held(double dropsPct, double fpsMin, double clipFps)
{
    return dropsPct < 1.0 && fpsMin >= clipFps * 29.0 / 30.0;
}

RunFigures runTessaview(const ClipInfo &clip, int count, const RunOptions &options, ScreenFrameCounter &counter)
{
    RunFigures f;
    f.windows = count;
    const double rssBefore = residentMb();
    const QSize screen = counter.screenSize();

    struct Window
    {
        std::unique_ptr<QWidget> frame;
        std::unique_ptr<MpvVideoPlayer> player;
    };
    std::vector<Window> windows;
    std::vector<quint32> ids;
    // Each window gets its own grid cell. Calling winId gives the widget a native window, and that
    // id is what the counter watches.
    for (int i = 0; i < count; ++i) {
        Window w;
        w.frame = std::make_unique<QWidget>();
        w.frame->setWindowTitle(QStringLiteral("player %1").arg(i + 1));
        auto *layout = new QVBoxLayout(w.frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        w.player = std::make_unique<MpvVideoPlayer>(w.frame.get());
        layout->addWidget(w.player->widget());
        w.player->setUiMode(options.uiMode);
        w.player->setLoop(true);
        w.player->setMute(!options.sound);
        w.frame->resize(kWindowSize);
        w.frame->move(cellOrigin(screen, i));
        w.frame->show();
        ids.push_back(static_cast<quint32>(w.frame->winId()));
        w.player->setUrl(clip.path);
        windows.push_back(std::move(w));
    }
    counter.watch(ids);

    QElapsedTimer startup;
    startup.start();
    // Waits up to a minute, in 50 ms steps, until every player has shown at least one picture.
    while (startup.elapsed() < 60000) {
        if (std::all_of(windows.begin(), windows.end(), [](const Window &w) { return w.player->framesShown() > 0; }))
            break;
        runEventLoopFor(50);
    }
    if (!std::all_of(windows.begin(), windows.end(), [](const Window &w) { return w.player->framesShown() > 0; })) {
        f.error = QStringLiteral("not every Tessaview window showed a picture within a minute");
        return f;
    }
    runEventLoopFor(static_cast<int>(options.warmupSeconds * 1000));
    f.placed = checkPlacement(counter, ids);

    // The counters are sampled before and after the measured span, so pictures from startup and
    // warm-up are left out.
    double renderedBefore = 0;
    std::vector<double> paintedBefore;
    for (const Window &w : windows) {
        renderedBefore += static_cast<double>(w.player->framesRendered());
        paintedBefore.push_back(static_cast<double>(w.player->framesShown()));
    }
    // The counter's own thread time is subtracted, so counting pictures is not charged to
    // Tessaview.
    const double cpuBefore = processCpuSeconds() - counter.threadCpuSeconds();
    f.threadsBefore = threadTimes();
    framestats::reset();
    const std::vector<quint64> frames = countPicturesFor(counter, options.seconds, &f.elapsed);
    const double cpu = processCpuSeconds() - counter.threadCpuSeconds() - cpuBefore;
    f.threadsAfter = threadTimes();
    f.paintedFpsMin = 1e9;
    // Each window's painted rate is taken over the measured span; the slowest one becomes
    // paintedFpsMin.
    for (size_t i = 0; i < windows.size(); ++i) {
        const double painted = static_cast<double>(windows[i].player->framesShown());
        f.rendered += static_cast<double>(windows[i].player->framesRendered());
        f.painted += painted;
        f.paintedFpsMin = std::min(f.paintedFpsMin, (painted - paintedBefore[i]) / f.elapsed);
    }
    f.rendered -= renderedBefore;
    for (double before : paintedBefore)
        f.painted -= before;
    // Memory is the growth since before any window was made, shared out per window.
    f.rssMbPerPlayer = (residentMb() - rssBefore) / count;
    f.cpuPerWindow = cpu / f.elapsed / count;
    screenFigures(f, frames, clip.fps);
    // Stops watching before the windows are destroyed. It then waits up to 20 s for the players'
    // teardown and keeps running events for 300 ms more.
    counter.watch({});
    windows.clear();
    MpvVideoPlayer::waitForTeardown(20000);
    runEventLoopFor(300);
    f.ok = true;
    return f;
}

// Each player is its own mpv process with software decoding, X11 output, null audio and an endless
// loop. It is placed in the same grid cell Tessaview would use and is reachable through a socket
// in a temporary folder.
RunFigures runMpv(const ClipInfo &clip, int count, const RunOptions &options, ScreenFrameCounter &counter)
{
    RunFigures f;
    f.mpv = true;
    f.windows = count;
    const QSize screen = counter.screenSize();
    QTemporaryDir sockets;
    std::vector<MpvProcess> players(static_cast<size_t>(count));
    // Asks every connected mpv to quit before waiting on any, so they shut down side by side. Any
    // process still running after 5 s is killed.
    const auto stopAll = [&players] {
        for (MpvProcess &p : players) {
            if (p.ipc && p.ipc->state() == QLocalSocket::ConnectedState) {
                p.ipc->write("{\"command\":[\"quit\"]}\n");
                p.ipc->flush();
            }
        }
        for (MpvProcess &p : players) {
            if (p.process && !p.process->waitForFinished(5000)) {
                p.process->kill();
                p.process->waitForFinished(5000);
            }
        }
    };
    for (int i = 0; i < count; ++i) {
        MpvProcess &p = players[static_cast<size_t>(i)];
        p.socketPath = sockets.filePath(QStringLiteral("mpv-%1").arg(i));
        p.title = QByteArray("tessaview-bench-mpv-") + QByteArray::number(QCoreApplication::applicationPid()) + '-' + QByteArray::number(i);
        const QPoint at = cellOrigin(screen, i);
        p.process = std::make_unique<QProcess>();
        p.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.process->setStandardOutputFile(QProcess::nullDevice());
        p.process->start(QStringLiteral("mpv"),
                         {QStringLiteral("--no-config"), QStringLiteral("--no-terminal"), QStringLiteral("--vo=x11"), QStringLiteral("--hwdec=no"),
                          QStringLiteral("--ao=null"), QStringLiteral("--mute=yes"), QStringLiteral("--loop-file=inf"),
                          QStringLiteral("--geometry=%1x%2+%3+%4").arg(kWindowSize.width()).arg(kWindowSize.height()).arg(at.x()).arg(at.y()),
                          QStringLiteral("--title=") + QString::fromLatin1(p.title), QStringLiteral("--input-ipc-server=") + p.socketPath,
                          QStringLiteral("--"), clip.path});
    }
    // Connect to each one's socket and find its window.
    QElapsedTimer startup;
    startup.start();
    std::vector<quint32> ids(static_cast<size_t>(count), 0);
    bool ready = false;
    // Polls every 100 ms for up to a minute. A player is ready once its socket connects, its
    // window is found by title and it reports a positive estimated-frame-number. Any mpv that
    // exits ends the run with an error.
    while (!ready && startup.elapsed() < 60000) {
        ready = true;
        for (size_t i = 0; i < players.size(); ++i) {
            MpvProcess &p = players[i];
            if (p.process->state() == QProcess::NotRunning) {
                f.error = QStringLiteral("an mpv process ended (is mpv installed?)");
                stopAll();
                return f;
            }
            if (!p.ipc || p.ipc->state() != QLocalSocket::ConnectedState) {
                p.ipc = std::make_unique<QLocalSocket>();
                p.ipc->connectToServer(p.socketPath);
                if (!p.ipc->waitForConnected(100)) {
                    ready = false;
                    continue;
                }
            }
            if (!p.window)
                p.window = counter.findWindowNamed(p.title);
            if (!p.window || p.number("estimated-frame-number") <= 0)
                ready = false;
            ids[i] = p.window;
        }
        if (!ready)
            runEventLoopFor(100);
    }
    if (!ready) {
        f.error = QStringLiteral("not every mpv window showed a picture within a minute");
        stopAll();
        return f;
    }
    counter.watch(ids);
    runEventLoopFor(static_cast<int>(options.warmupSeconds * 1000));
    f.placed = checkPlacement(counter, ids);

    // mpv's drop counters and each process's CPU time are sampled before and after the measured
    // span.
    double decoderBefore = 0, outputBefore = 0, cpuBefore = 0;
    for (MpvProcess &p : players) {
        decoderBefore += p.number("decoder-frame-drop-count");
        outputBefore += p.number("frame-drop-count");
        cpuBefore += processCpu(p.process->processId());
    }
    const std::vector<quint64> frames = countPicturesFor(counter, options.seconds, &f.elapsed);
    double cpu = -cpuBefore, rss = 0;
    for (MpvProcess &p : players) {
        cpu += processCpu(p.process->processId());
        // Memory here is each mpv process's whole resident size, not growth since a baseline as in
        // runTessaview.
        rss += processRssMb(p.process->processId());
        f.decoderDrops += p.number("decoder-frame-drop-count");
        f.outputDrops += p.number("frame-drop-count");
    }
    f.decoderDrops -= decoderBefore;
    f.outputDrops -= outputBefore;
    f.cpuPerWindow = cpu / f.elapsed / count;
    f.rssMbPerPlayer = rss / count;
    screenFigures(f, frames, clip.fps);
    counter.watch({});
    stopAll();
    f.ok = true;
    return f;
}

// Each known option takes the next argument as its value and skips it, and other words go into
// `rest`. An unknown "--" word or a final option without a value is an error. Numbers are clamped,
// so "--seconds 900" becomes 600, and text that does not parse as a number fails.
bool parseHeldArguments(const QStringList &arguments, HeldArguments *parsed, QString *error)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        const QString value = arguments.value(i + 1);
        bool ok = true;
        if (a == QLatin1String("--clip") && hasValue)
            parsed->clip = value;
        else if (a == QLatin1String("--seconds") && hasValue)
            parsed->run.seconds = std::clamp(value.toDouble(&ok), 1.0, 600.0);
        else if (a == QLatin1String("--warmup") && hasValue)
            parsed->run.warmupSeconds = std::clamp(value.toDouble(&ok), 0.0, 60.0);
        else if (a == QLatin1String("--mode") && hasValue)
            parsed->run.uiMode = value;
        else if (a == QLatin1String("--sound") && hasValue) {
            // Only "on" or "off" are accepted.
            ok = value == QLatin1String("on") || value == QLatin1String("off");
            parsed->run.sound = value == QLatin1String("on");
        } else if (a == QLatin1String("--runs") && hasValue)
            parsed->runs = std::clamp(value.toInt(&ok), 1, 99);
        else if (a == QLatin1String("--anchor") && hasValue) {
            // Only "mpv" is accepted, and accepting it sets anchorMpv.
            ok = value == QLatin1String("mpv");
            parsed->anchorMpv = ok;
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option or missing value: ") + a;
            return false;
        } else {
            parsed->rest.append(a);
            continue;
        }
        if (!ok) {
            *error = QStringLiteral("bad value for %1: %2").arg(a, value);
            return false;
        }
        ++i;
    }
    return true;
}

void printSideBySide(const char *name, double tessaview, double mpv, int decimals)
{
    // The name is padded to 28 characters, followed by two right-aligned numbers 12 wide with the
    // given decimals. Output is flushed after each line.
    std::printf("%-28s %12.*f %12.*f\n", name, decimals, tessaview, decimals, mpv);
    std::fflush(stdout);
}

} // namespace tessa::bench

namespace tessa::bench {

// True or false figures print as 1 or 0. A run counts as held only if its windows were also placed
// correctly.
void printComparison(const RunFigures &tessaview, const RunFigures &mpv, double clipFps)
{
    // Shares of the pictures the clip has in the measured time, all windows together.
    const auto pct = [](const RunFigures &f, double frames) { return f.expected > 0 ? 100.0 * frames / f.expected : 0.0; };
    std::printf("%-28s %12s %12s\n", "figure", "tessaview", "mpv");
    printSideBySide("windows", tessaview.windows, mpv.windows, 0);
    printSideBySide("placed", tessaview.placed, mpv.placed, 0);
    printSideBySide("held", held(tessaview.screenDropsPct, tessaview.screenFpsMin, clipFps) && tessaview.placed,
                    held(mpv.screenDropsPct, mpv.screenFpsMin, clipFps) && mpv.placed, 0);
    printSideBySide("screen_fps_min", tessaview.screenFpsMin, mpv.screenFpsMin, 1);
    printSideBySide("screen_drops_pct", tessaview.screenDropsPct, mpv.screenDropsPct, 2);
    printSideBySide("cpu_per_window", tessaview.cpuPerWindow, mpv.cpuPerWindow, 3);
    printSideBySide("rss_mb_per_player", tessaview.rssMbPerPlayer, mpv.rssMbPerPlayer, 1);
    // What decides each drop. Tessaview: the engine never rendered the picture, it was
    // rendered but not painted, or painted but not seen on the screen. mpv: the decoder
    // dropped it, the video output dropped it, or mpv counts it shown but the screen did not.
    printSideBySide("own_drops_pct", ownDropsPct(tessaview), ownDropsPct(mpv), 2);
    // Tessaview's losses are split by stage: expected minus rendered, rendered minus painted, and
    // painted minus on screen. mpv's are its decoder drops, its output drops, and what remains
    // unseen.
    printSideBySide("not_rendered_pct", pct(tessaview, tessaview.expected - tessaview.rendered), pct(mpv, mpv.decoderDrops), 2);
    printSideBySide("rendered_not_shown_pct", pct(tessaview, tessaview.rendered - tessaview.painted), pct(mpv, mpv.outputDrops), 2);
    printSideBySide("shown_not_on_screen_pct", pct(tessaview, tessaview.painted - tessaview.onScreen),
                    pct(mpv, mpv.expected - mpv.decoderDrops - mpv.outputDrops - mpv.onScreen), 2);
    // Neither program drops a picture when its playing falls behind the clock (the clips have
    // no sound to keep pace with): for Tessaview that shows as not rendered, for mpv as shown
    // but not on the screen.
    std::printf("(mpv's shown_not_on_screen_pct includes its playing falling behind the clock)\n");
}

void printDecodeLimit(const DecodeLimit &limit)
{
    printFigure("decode_streams", limit.streams, 0);
    printFigure("decode_cpu_per_stream", limit.cpuPerStream);
    printFigure("decode_wall_s", limit.wallSeconds, 1);
    printFigure("online_cpus", limit.cpus, 0);
    printFigure("paced_decode_limit", limit.limit, 1);
}

// The number of decoders that pacedDecodeLimit runs side by side: 8 for clips 1080 or more
// pictures high, 16 for smaller ones.
int decodeStreamsFor(const ClipInfo &clip)
{
    return clip.height >= 1080 ? 8 : 16;
}

} // namespace tessa::bench
