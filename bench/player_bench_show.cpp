// player_bench --show PATH [--clip FILE]
// Four windows playing, the first two with the control bar ("full"), the other two the
// picture alone ("none"); after a few seconds the screen area they cover is saved to PATH.
#include "player_bench.h"

#include "mpvplayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace tessa::bench {

namespace {

int run(const QStringList &arguments)
{
    QTextStream err(stderr);
    const QString out = arguments.value(0);
    if (out.isEmpty()) {
        err << "player_bench --show: give the PNG file to write\n";
        return 2;
    }
    // --clip is recognised only right after the output path, as arguments 1 and 2.
    QString clip = arguments.value(1) == QLatin1String("--clip") ? arguments.value(2) : QString();
    if (clip.isEmpty())
        clip = benchClip();
    if (clip.isEmpty()) {
        err << "player_bench: could not make the clip (is ffmpeg installed?)\n";
        return 1;
    }
    const QSize size(447, 391);
    const int gap = 10;
    std::vector<std::unique_ptr<QWidget>> frames;
    // players is declared after frames, so on return each player is destroyed before the widget it
    // was built in.
    std::vector<std::unique_ptr<MpvVideoPlayer>> players;
    for (int i = 0; i < 4; ++i) {
        auto frame = std::make_unique<QWidget>();
        // The layout belongs to the frame, and zero margins let the player fill it exactly.
        auto *layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto player = std::make_unique<MpvVideoPlayer>(frame.get());
        layout->addWidget(player->widget());
        player->setUiMode(i < 2 ? QStringLiteral("full") : QStringLiteral("none"));
        player->setLoop(true);
        player->setMute(i == 1);
        frame->resize(size);
        // A 2x2 grid from the origin: window 3 goes to (457, 401).
        frame->move((i % 2) * (size.width() + gap), (i / 2) * (size.height() + gap));
        frame->show();
        player->setUrl(clip);
        // Starting at 0, 2, 4 and 6 seconds makes the windows show different pictures.
        player->setCurrentPosition(2.0 * i);
        frames.push_back(std::move(frame));
        players.push_back(std::move(player));
    }
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Polled every 100 ms until each player reports 60 frames shown, or 30 seconds pass.
        const bool enough = std::all_of(players.begin(), players.end(), [](const auto &p) { return p->framesShown() >= 60; });
        if (enough || clock.elapsed() > 30000)
            loop.quit();
    });
    poll.start(100);
    loop.exec();
    players[0]->pause();

    QEventLoop settle;
    // 300 ms of event loop lets pending paints reach the screen before the grab.
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    // Window 0 grabs the screen itself: 904 x 792 pixels from the origin, the grid's full extent.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 2 * size.width() + gap, 2 * size.height() + gap);
    if (!shot.save(out)) {
        err << "player_bench --show: could not write " << out << "\n";
        return 1;
    }
    return 0;
}

// Registered at static initialisation, before main runs.
const PlayerBenchMode mode("--show", "--show PATH [--clip FILE]   four windows (two \"full\", two \"none\") saved as a PNG", &run);

} // namespace
} // namespace tessa::bench
