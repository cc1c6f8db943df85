// Measures the play-list rebuild over one listed folder holding a large tree, next to the time
// `find` takes to walk the same tree, and how long the UI thread's event loop ever waits while
// the rebuild runs. Prints one figure per line as "name value"; medians of five runs after a
// warm-up.
//
//   scan_bench TREE          use an existing tree
//   scan_bench TREE --make   first create the tree (10,000 folders, 100,000 files)

#include "playlistrebuild.h"
#include "processsetup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Five runs give each reported figure a true middle value: median picks index 2 of the sorted
// five.
constexpr int kRuns = 5;
// Written last by makeTree: a non-empty folder holding it is taken as a finished tree, so a second
// --make reuses it instead of refusing.
constexpr const char *kMarker = ".scan_bench_tree-1";
// Also drives the filtered find expression in main, so find looks for the same extensions; -iname
// there matches the mixed case that mixedCase gives them.
const char *const kExtensions[] = {"wmv", "flv", "avi", "mpg", "mpeg", "mov", "mp4"};
// The empty entry gives a file with no extension at all, since the name only gets a dot when the
// string is non-empty.
const char *const kOther[] = {"txt", "jpg", "srt", "nfo", "png", "json", "part", ""};
const char *const kWords[] = {"Holiday", "clip", "Garden party", "beach", "Concert", "interview", "drone",
                              "Birthday", "rehearsal", "trailer", "Match day", "lecture"};

// A fixed generator, so every --make gives the same tree.
struct Lcg
{
    unsigned long long state = 20210831;
    unsigned next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift keeps the top 31 of the 64 state bits, the better-mixed ones of such a
        // generator, so the value fits an unsigned.
        return static_cast<unsigned>(state >> 33);
    }
};

// Each character moves down by 32 on an odd draw, the distance from a lowercase ASCII letter to
// its capital, so "avi" can come out as "AvI"; each character costs one draw, which shifts every
// later draw.
QByteArray mixedCase(const char *extension, Lcg &random)
{
    QByteArray text(extension);
    for (char &c : text)
        if (random.next() % 2)
            c = static_cast<char>(c - 32);
    return text;
}

bool touch(const QByteArray &path)
{
    // O_EXCL makes the call fail on a file that already exists, so an existing name aborts
    // makeTree rather than being reused; the descriptor is closed at once because only an empty
    // file is wanted.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// 16 folders, 16 in each, and 38 in each of those: 10,000 folders; ten files in each.
bool makeTree(const QString &root)
{
    const QByteArray top = QFile::encodeName(root);
    // A missing or empty folder is filled; a non-empty one is accepted only when it carries the
    // marker.
    if (QDir(root).exists() && !QDir(root).isEmpty()) {
        if (QFile::exists(root + QLatin1Char('/') + QLatin1String(kMarker)))
            return true;
        std::fprintf(stderr, "%s exists and was not made by scan_bench; refusing to fill it\n", top.constData());
        return false;
    }
    if (!QDir().mkpath(root))
        return false;
    Lcg random;
    std::vector<QByteArray> folders;
    // 16 + 16×16 + 16×16×38 = 10,000 folders; every parent is pushed before its children, which
    // lets the plain mkdir below create them in order.
    for (int a = 0; a < 16; ++a) {
        const QByteArray first = top + QByteArray("/Collection ") + QByteArray::number(a + 1);
        folders.push_back(first);
        for (int b = 0; b < 16; ++b) {
            const QByteArray second = first + "/" + kWords[(a + b) % 12] + " " + QByteArray::number(2000 + b);
            folders.push_back(second);
            for (int c = 0; c < 38; ++c)
                folders.push_back(second + "/Disc " + QByteArray::number(c + 1));
        }
    }
    int files = 0;
    for (const QByteArray &folder : folders) {
        if (::mkdir(folder.constData(), 0755) != 0)
            return false;
        for (int i = 0; i < 10; ++i) {
            // Every draw here, in this order, shapes the tree: 0–39 a plain video name, 40–42 a
            // video with "~", 43–45 a video with "._", and 46–99 a file of another kind.
            const unsigned kind = random.next() % 100;
            QByteArray name = QByteArray(kWords[random.next() % 12]) + " " + QByteArray::number(i + 1) + " take"
                + QByteArray::number(random.next() % 30);
            if (kind < 46) {
                if (kind >= 43)
                    name.prepend("._"); // side files of other systems: writable dot-files
                else if (kind >= 40)
                    name.prepend("~");
                name += "." + mixedCase(kExtensions[random.next() % 7], random);
            } else {
                const char *other = kOther[random.next() % 8];
                if (*other)
                    name += QByteArray(".") + other;
            }
            if (!touch(folder + "/" + name))
                return false;
            ++files;
        }
    }
    std::fprintf(stderr, "made %zu folders and %d files\n", folders.size(), files);
    // The marker comes after every file, so an interrupted --make leaves no marker and a later run
    // refuses the half-made folder.
    return touch(top + "/" + kMarker);
}

// Takes a copy so the caller's order is kept; the vector must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

size_t allocatedBytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    // Bytes in use in the malloc arena plus bytes in separately mapped large blocks, the two parts
    // of glibc's heap count.
    return info.uordblks + info.hblkhd;
}

// Wall time includes starting the process; output goes to the null device so no time is spent
// passing it back.
double timeFind(const QStringList &arguments)
{
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    find.start(QStringLiteral("find"), arguments);
    find.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e9;
}

struct RebuildRun
{
    double seconds = 0;
    double maxStallMs = 0;
    int count = 0;
    size_t listBytes = 0;
    size_t textBytes = 0;
};

// The nested loop keeps the UI thread's events running, which is what lets the ticker in
// rebuildOnce see stalls.
void waitForIdle(tessa::PlayListRebuilder &rebuilder)
{
    QEventLoop loop;
    QObject::connect(&rebuilder, &tessa::PlayListRebuilder::idle, &loop, &QEventLoop::quit);
    loop.exec();
}

// One run: a rebuild from an empty list for the heap figure, then a timed rebuild that
// replaces that full list, as every rebuild but the first one does.
RebuildRun rebuildOnce(tessa::PlayListRebuilder &rebuilder, const QString &tree)
{
    RebuildRun run;
    // Emptying the list first makes the heap difference below the cost of the whole list, not of a
    // change to it.
    rebuilder.request({}, {});
    waitForIdle(rebuilder);
    const size_t before = allocatedBytes();
    rebuilder.request({}, {tree});
    waitForIdle(rebuilder);
    run.listBytes = allocatedBytes() - before;

    // A 1 ms timer on the UI thread: the longest gap between its ticks is the longest stall.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer sinceTick;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Each tick records the gap since the previous one, so a 1 ms gap means no stall and a 40
        // ms gap means the loop was held for about 40 ms.
        run.maxStallMs = std::max(run.maxStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start();
    rebuilder.request({}, {tree});
    waitForIdle(rebuilder);
    run.seconds = clock.nsecsElapsed() / 1e9;
    ticker.stop();
    // Counts the gap from the last tick to the end, so a stall just before idle is not missed.
    run.maxStallMs = std::max(run.maxStallMs, sinceTick.nsecsElapsed() / 1e6);

    run.count = rebuilder.count();
    // Items are numbered from 1 to count.
    for (int i = 1; i <= run.count; ++i)
        run.textBytes += static_cast<size_t>(rebuilder.item(i).toUtf8().size());
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    tessa::setUpProcess();
    // Offscreen unless a platform is already chosen, so the bench runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const bool make = arguments.contains(QStringLiteral("--make"));
    QStringList paths = arguments;
    paths.removeAll(QStringLiteral("--make"));
    if (paths.size() != 1) {
        std::fprintf(stderr, "usage: scan_bench TREE [--make]\n");
        return 2;
    }
    const QString tree = QDir(paths.first()).absolutePath();
    if (make && !makeTree(tree))
        return 1;
    if (!QDir(tree).exists()) {
        std::fprintf(stderr, "no tree at %s (add --make to create it)\n", qPrintable(tree));
        return 1;
    }

    // Builds: TREE -type f ( -iname *.wmv -o -iname *.flv … ); the -o goes before every test but
    // the first, recognised by the "(" being last.
    QStringList filtered{tree, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("(")};
    for (const char *extension : kExtensions) {
        if (filtered.last() != QLatin1String("("))
            filtered << QStringLiteral("-o");
        filtered << QStringLiteral("-iname") << QStringLiteral("*.") + QLatin1String(extension);
    }
    filtered << QStringLiteral(")");
    const QStringList plain{tree, QStringLiteral("-type"), QStringLiteral("f")};

    tessa::PlayListRebuilder rebuilder;
    // Warm-up: fills the caches for every contender.
    rebuildOnce(rebuilder, tree);
    timeFind(plain);
    timeFind(filtered);

    std::vector<double> rebuild, find, findFiltered, stall, listBytes, textBytes;
    int count = 0;
    // Rebuild and both finds take turns within each run, so each sees a similar cache state.
    for (int i = 0; i < kRuns; ++i) {
        const RebuildRun run = rebuildOnce(rebuilder, tree);
        rebuild.push_back(run.seconds);
        stall.push_back(run.maxStallMs);
        listBytes.push_back(static_cast<double>(run.listBytes));
        textBytes.push_back(static_cast<double>(run.textBytes));
        // The count of the last run is printed; the tree does not change between runs.
        count = run.count;
        find.push_back(timeFind(plain));
        findFiltered.push_back(timeFind(filtered));
    }
    const double rebuildS = median(rebuild);
    const double findS = median(find);
    const double findFilteredS = median(findFiltered);
    std::printf("playlist_count %d\n", count);
    std::printf("rebuild_s %.4f\n", rebuildS);
    std::printf("find_s %.4f\n", findS);
    std::printf("find_filtered_s %.4f\n", findFilteredS);
    // Above 1 the rebuild is slower than find over the same files.
    std::printf("ratio_filtered %.3f\n", rebuildS / findFilteredS);
    std::printf("ratio_plain %.3f\n", rebuildS / findS);
    std::printf("max_ui_stall_ms %.2f\n", median(stall));
    std::printf("playlist_bytes %.0f\n", median(listBytes));
    std::printf("text_bytes %.0f\n", median(textBytes));
    return 0;
}
