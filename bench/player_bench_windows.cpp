// player_bench N [--seconds S] [--mode full|none]
// N players in top-level windows of 447 x 391 pixels on the 640x360 30 fps clip; prints
// the CPU, frame and memory figures of S seconds (15 by default) of steady playing, and the
// cost of the engine alone (mpv --vo=null --ao=null) on the same clip for reference.
#include "player_bench.h"

#include "mpvplayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace tessa::bench {

namespace {

constexpr QSize kWindowSize(447, 391);

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double engineAloneCpu(const QString &clip, double seconds)
{
    const double before = childrenCpuSeconds();
    QProcess mpv;
    mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--really-quiet"), QStringLiteral("--vo=null"),
                                      QStringLiteral("--ao=null"), QStringLiteral("--length=%1").arg(seconds), clip});
    if (!mpv.waitForFinished(static_cast<int>(seconds * 1000) + 30000))
        return -1;
    return (childrenCpuSeconds() - before) / seconds;
}

int run(const QStringList &arguments)
{
    QTextStream err(stderr);
    bool ok = false;
    const int count = arguments.value(0).toInt(&ok);
    if (!ok || count < 1 || count > 64) {
        err << "player_bench: give the number of windows, 1 to 64\n";
        return 2;
    }
    double measureSeconds = 15;
    QString mode = QStringLiteral("full");
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--seconds"))
            measureSeconds = std::clamp(arguments[i + 1].toDouble(), 1.0, 600.0);
        else if (arguments[i] == QLatin1String("--mode"))
            mode = arguments[i + 1];
    }
    const QString clip = benchClip();
    if (clip.isEmpty()) {
        err << "player_bench: could not make the clip (is ffmpeg installed?)\n";
        return 1;
    }

    const double rssBefore = residentMb();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int columns = std::max(1, screen.width() / kWindowSize.width());
    const int rows = (count + columns - 1) / columns;
    const int stepY = rows > 1 ? std::min(kWindowSize.height() + 20, (screen.height() - kWindowSize.height()) / (rows - 1)) : 0;

    struct Window
    {
        std::unique_ptr<QWidget> frame;
        std::unique_ptr<MpvVideoPlayer> player;
    };
    std::vector<Window> windows;
    for (int i = 0; i < count; ++i) {
        Window w;
        w.frame = std::make_unique<QWidget>();
        w.frame->setWindowTitle(QStringLiteral("player %1").arg(i + 1));
        auto *layout = new QVBoxLayout(w.frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        MpvPlayerOptions options;
        w.player = std::make_unique<MpvVideoPlayer>(w.frame.get(), options);
        layout->addWidget(w.player->widget());
        w.player->setUiMode(mode);
        w.player->setLoop(true);
        w.player->setMute(true);
        w.frame->resize(kWindowSize);
        w.frame->move(screen.x() + (i % columns) * kWindowSize.width(), screen.y() + (i / columns) * stepY);
        w.frame->show();
        w.player->setUrl(clip);
        windows.push_back(std::move(w));
    }

    // Wait until every window shows pictures, then let them settle.
    QElapsedTimer startup;
    startup.start();
    while (startup.elapsed() < 30000) {
        const bool allShowing = std::all_of(windows.begin(), windows.end(), [](const Window &w) { return w.player->framesShown() > 0; });
        if (allShowing)
            break;
        runEventLoopFor(50);
    }
    runEventLoopFor(1000);

    std::vector<quint64> framesBefore;
    quint64 renderedBefore = 0;
    for (const Window &w : windows) {
        framesBefore.push_back(w.player->framesShown());
        renderedBefore += w.player->framesRendered();
    }
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runEventLoopFor(static_cast<int>(measureSeconds * 1000));
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double cpu = processCpuSeconds() - cpuBefore;
    double fpsMin = 1e9;
    double painted = 0;
    double rendered = -static_cast<double>(renderedBefore);
    for (size_t i = 0; i < windows.size(); ++i) {
        const double frames = static_cast<double>(windows[i].player->framesShown() - framesBefore[i]);
        painted += frames;
        rendered += static_cast<double>(windows[i].player->framesRendered());
        fpsMin = std::min(fpsMin, frames / elapsed);
    }
    const double peak = peakResidentMb();
    windows.clear();

    const double perWindow = cpu / elapsed / count;
    const double engineAlone = engineAloneCpu(clip, measureSeconds);
    printFigure("windows", count, 0);
    printFigure("cpu_per_window", perWindow);
    printFigure("engine_alone_cpu", engineAlone);
    printFigure("ratio", engineAlone > 0 ? perWindow / engineAlone : 0, 2);
    printFigure("fps_min", fpsMin, 1);
    printFigure("drops_pct", std::max(0.0, 100.0 * (1.0 - painted / (kClipFps * elapsed * count))), 2);
    printFigure("rss_mb_per_player", (peak - rssBefore) / count, 1);
    // Where the drops happen: pictures the engine never delivered (decoding fell behind)
    // against pictures drawn but replaced before the GUI thread painted them.
    printFigure("not_rendered_pct", std::max(0.0, 100.0 * (1.0 - rendered / (kClipFps * elapsed * count))), 2);
    return 0;
}

const PlayerBenchMode mode("", "N [--seconds S] [--mode full|none]   N windows playing; prints the figures", &run);

} // namespace
} // namespace tessa::bench
