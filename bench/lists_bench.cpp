// lists_bench [FILES]: drops a folder tree of FILES files (default 50,000, in folders of 250)
// and as many plain-file URLs onto the file list, the way a file manager delivers them, and
// prints one figure per line as "name value":
//   drop_handler_ms   time spent inside the drop event (the walk itself runs on a worker)
//   walk_s            from the drop until the entries are in the list
//   append_ms         the one step that appends every entry on the UI thread
//   max_ui_stall_ms   the longest gap between ticks of a 1 ms timer on the UI thread meanwhile
//   entries           entries in the file list afterwards
// Medians of three runs after a warm-up.

#include "listeditor.h"
#include "processsetup.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures
{
    double dropHandlerMs = 0;
    double walkS = 0;
    double appendMs = 0;
    double maxStallMs = 0;
    int entries = 0;
};

Figures run(const QString &root, int files)
{
    QWidget window;
    auto *fileList = new QTreeWidget(&window);
    auto *folderList = new QTreeWidget(&window);
    fileList->resize(500, 100);
    window.show();

    bool applied = false;
    tessa::ListEditorHost host;
    host.window = &window;
    host.fileList = fileList;
    host.folderList = folderList;
    host.isBusy = [] { return false; };
    host.beginBusy = [] {};
    host.endBusy = [] {};
    host.rebuild = [&] { applied = true; };
    tessa::ListEditor editor(host);

    QList<QUrl> urls{QUrl::fromLocalFile(root + QStringLiteral("/tree"))};
    for (int i = 0; i < files; ++i)
        urls.append(QUrl::fromLocalFile(root + QStringLiteral("/elsewhere/%1.mp4").arg(i)));
    QMimeData data;
    data.setUrls(urls);

    QElapsedTimer sinceTick;
    double maxStall = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        maxStall = std::max(maxStall, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer appendTimer;
    double appendMs = 0;
    QObject::connect(&editor, &tessa::ListEditor::operationApplied,
                     [&] { appendMs = appendTimer.nsecsElapsed() / 1e6; });

    Figures figures;
    QElapsedTimer total;
    total.start();
    sinceTick.start();
    ticker.start();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fileList->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fileList->viewport(), &drop);
    figures.dropHandlerMs = total.nsecsElapsed() / 1e6;
    // The append is timed from the moment the walk hands its result over.
    while (!applied) {
        if (editor.isWorking())
            appendTimer.start();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    figures.walkS = total.nsecsElapsed() / 1e9;
    ticker.stop();
    figures.appendMs = appendMs;
    figures.maxStallMs = maxStall;
    figures.entries = fileList->topLevelItemCount();
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    tessa::setUpProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;

    QTemporaryDir dir;
    const QString root = dir.path();
    for (int i = 0; i < files; ++i) {
        const QString folder = root + QStringLiteral("/tree/%1").arg(i / 250);
        if (i % 250 == 0)
            QDir().mkpath(folder);
        QFile(folder + QStringLiteral("/clip %1.mp4").arg(i)).open(QIODevice::WriteOnly);
    }

    run(root, files); // warm-up
    std::vector<double> handler, walk, append, stall;
    int entries = 0;
    for (int i = 0; i < 3; ++i) {
        const Figures f = run(root, files);
        handler.push_back(f.dropHandlerMs);
        walk.push_back(f.walkS);
        append.push_back(f.appendMs);
        stall.push_back(f.maxStallMs);
        entries = f.entries;
    }
    std::printf("files %d\n", files);
    std::printf("entries %d\n", entries);
    std::printf("drop_handler_ms %.2f\n", median(handler));
    std::printf("walk_s %.3f\n", median(walk));
    std::printf("append_ms %.1f\n", median(append));
    std::printf("max_ui_stall_ms %.1f\n", median(stall));
    return 0;
}
