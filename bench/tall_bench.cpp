// player_bench --tall N [--seconds S] [--height TWIPS]
// Through the real main window: N copies of the benchmark clip in the file list, "Play only
// N videos at a time", in order, muted, frames kept. Two starts in one run: first with the
// default window size (Height 5865, Width 6705 twips), then with Height TWIPS (500000 by
// default, a zero too many: windows far taller than the screen). For each, after every
// player plays, S seconds (10 by default) are measured and printed with the start's name in
// front ("default_", "tall_"):
//   window_px            the first player window's real size
//   players_playing      players in the playing state at the end
//   cpu_per_player       CPU-seconds per second of the whole process, per player
//   rss_mb_per_player    growth of the resident memory over the start's, per player; split
//   anon_mb_per_player   into anonymous memory (the engines, the pictures) and shared memory
//   shmem_mb_per_player  (under X, Qt's window buffers, which grow with the window)
//   heap_mb_per_player   growth of the memory in use on the heap (malloc's count: unlike the
//                        resident figures, not flattered by memory an earlier start freed)
//   main_paints_per_s    paints of the main window, asked for 20 times a second
//   gui_gap_max_ms       the longest wait of a 50 ms timer on the GUI thread beyond its due time
#include "mainwindow_setup.h"
#include "player_bench.h"

#include "form1.h"
#include "form2.h"
#include "mpvplayer.h"
#include "optionspanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <string>

#include <malloc.h>

namespace tessa::bench {

namespace {

QList<Form2 *> playerWindows()
{
    QList<Form2 *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<Form2 *>(widget); form && form->isVisible())
            windows.append(form);
    }
    return windows;
}

// Counts the paints of one widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

struct Memory
{
    double rss = 0, anon = 0, shmem = 0, heap = 0;
    static Memory now()
    {
        const struct mallinfo2 heap = ::mallinfo2();
        return {statusFieldMb("VmRSS"), statusFieldMb("RssAnon"), statusFieldMb("RssShmem"),
                static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0)};
    }
};

// False when the windows do not close afterwards: the next measure would count them too.
bool measure(Form1 &form, const char *name, const QString &height, int count, double seconds)
{
    QTextStream err(stderr);
    form.options->Text1->setText(height);
    const Memory before = Memory::now();
    form.PushButton2->click();
    const auto playing = [] {
        const QList<Form2 *> windows = playerWindows();
        return std::count_if(windows.begin(), windows.end(), [](Form2 *w) { return w->player().playState() == PlayStatePlaying; });
    };
    // A machine that cannot keep up is measured all the same, with the players that got going.
    if (!QTest::qWaitFor([&] { return playing() == count; }, 60000))
        err << "player_bench: " << playing() << " of " << count << " players play after a minute\n";
    QTest::qWait(1000); // let the windows settle

    PaintCounter counter;
    form.installEventFilter(&counter);
    QTimer askPaint;
    QObject::connect(&askPaint, &QTimer::timeout, &form, [&form] { form.update(); });
    askPaint.start(50);
    QElapsedTimer tickClock;
    qint64 gapMax = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        gapMax = std::max(gapMax, tickClock.restart() - 50);
    });
    Memory peak;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const Memory m = Memory::now();
        peak = {std::max(peak.rss, m.rss), std::max(peak.anon, m.anon), std::max(peak.shmem, m.shmem), std::max(peak.heap, m.heap)};
    });
    sampler.start(100);

    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    tickClock.start();
    heartbeat.start(50);
    QTest::qWait(static_cast<int>(seconds * 1000));
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double cpu = processCpuSeconds() - cpuBefore;
    heartbeat.stop();
    askPaint.stop();
    sampler.stop();
    form.removeEventFilter(&counter);

    const QList<Form2 *> windows = playerWindows();
    const QSize window = windows.isEmpty() ? QSize() : windows.first()->frameGeometry().size();
    const std::string prefix = std::string(name) + "_";
    auto figure = [&](const char *what, double value, int decimals = 3) {
        printFigure((prefix + what).c_str(), value, decimals);
    };
    std::printf("%swindow_px %dx%d\n", prefix.c_str(), window.width(), window.height());
    figure("players_playing", static_cast<double>(playing()), 0);
    figure("cpu_per_player", cpu / elapsed / count);
    figure("rss_mb_per_player", (peak.rss - before.rss) / count, 1);
    figure("anon_mb_per_player", (peak.anon - before.anon) / count, 1);
    figure("shmem_mb_per_player", (peak.shmem - before.shmem) / count, 1);
    figure("heap_mb_per_player", (peak.heap - before.heap) / count, 1);
    figure("main_paints_per_s", counter.paints / elapsed, 1);
    figure("gui_gap_max_ms", static_cast<double>(gapMax), 0);

    form.PushButton2->click();
    if (!QTest::qWaitFor([] { return playerWindows().isEmpty(); }, 10000)) {
        err << "player_bench: the windows did not close (" << playerWindows().size() << " left)\n";
        return false;
    }
    MpvVideoPlayer::waitForTeardown(10000);
    QTest::qWait(500);
    return true;
}

int run(const QStringList &arguments)
{
    QTextStream err(stderr);
    bool ok = false;
    const int count = arguments.value(0).toInt(&ok);
    double seconds = 10;
    QString tallHeight = QStringLiteral("500000");
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--seconds"))
            seconds = std::clamp(arguments[i + 1].toDouble(), 1.0, 600.0);
        else if (arguments[i] == QLatin1String("--height"))
            tallHeight = arguments[i + 1];
    }
    if (!ok || count < 1 || count > 64) {
        err << "player_bench: give the number of windows, 1 to 64\n";
        return 2;
    }
    const QString clip = benchClip();
    if (clip.isEmpty()) {
        err << "player_bench: could not make the clip (is ffmpeg installed?)\n";
        return 1;
    }
    // The main window stores every option it is given: keep that away from the user's settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

    Form1 form;
    loadMainWindow(form, count);
    form.options->Check1->setChecked(true);
    form.options->Text2->setText(QStringLiteral("6705"));
    if (!fillPlayList(form, clip, count)) {
        err << "player_bench: the play list was not built\n";
        return 1;
    }
    printFigure("windows", count, 0);
    if (!measure(form, "default", QStringLiteral("5865"), count, seconds))
        return 1;
    return measure(form, "tall", tallHeight, count, seconds) ? 0 : 1;
}

const PlayerBenchMode mode("--tall", "--tall N [--seconds S] [--height TWIPS]   N windows of the default size, then of Height TWIPS (500000)", run);

} // namespace

} // namespace tessa::bench
