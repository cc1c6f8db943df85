// player_bench --start N [--runs R]
// Through the real main window: N copies of the benchmark clip in the file list, "Play only
// N videos at a time", in order, windows of 480 x 270 pixels (a 4 x 4 grid fills a 1920 x 1080
// screen, so every window is on screen and painted). Each run presses "Start Playing" and
// waits until every one of the N player windows has painted its first frame, then presses
// "Stop". Prints start_to_first_frame_s, the median over the runs (5 by default).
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
#include <QTreeWidget>

#include <algorithm>
#include <vector>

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

bool allShowAFrame(int count)
{
    const QList<Form2 *> windows = playerWindows();
    return windows.size() == count
        && std::all_of(windows.begin(), windows.end(), [](Form2 *form) { return form->player().framesShown() > 0; });
}

int run(const QStringList &arguments)
{
    QTextStream err(stderr);
    bool ok = false;
    const int count = arguments.value(0).toInt(&ok);
    int runs = 5;
    if (arguments.value(1) == QLatin1String("--runs"))
        runs = std::clamp(arguments.value(2).toInt(), 1, 50);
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
    form.options->Text1->setText(QStringLiteral("4050"));
    form.options->Text2->setText(QStringLiteral("7200"));
    if (!fillPlayList(form, clip, count)) {
        err << "player_bench: the play list was not built\n";
        return 1;
    }

    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        form.PushButton2->click();
        if (!QTest::qWaitFor([&] { return allShowAFrame(count); }, 60000)) {
            err << "player_bench: not every window showed a frame (" << playerWindows().size() << " windows)\n";
            return 1;
        }
        seconds.push_back(clock.nsecsElapsed() / 1e9);
        form.PushButton2->click();
        if (!QTest::qWaitFor([] { return playerWindows().isEmpty(); }, 10000)) {
            err << "player_bench: the windows did not close (" << playerWindows().size() << " left)\n";
            return 1;
        }
        MpvVideoPlayer::waitForTeardown(10000);
        QTest::qWait(200); // let the machine settle between runs
    }
    std::sort(seconds.begin(), seconds.end());
    printFigure("windows", count, 0);
    printFigure("runs", runs, 0);
    printFigure("start_to_first_frame_min_s", seconds.front());
    printFigure("start_to_first_frame_max_s", seconds.back());
    printFigure("start_to_first_frame_s", seconds[seconds.size() / 2]);
    return 0;
}

const PlayerBenchMode mode("--start", "--start N [--runs R]   start to first frame in N windows through the main window", run);

} // namespace

} // namespace tessa::bench
