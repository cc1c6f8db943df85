// The folder scan and the PlayList rebuild over the torture tree: every scan ends, takes what
// can be played and nothing else, and shows no message for what the rules leave out quietly.
#include "addfolder.h"
#include "playlistbuild.h"
#include "playlistrebuild.h"
#include "scanfaults.h"
#include "torturetree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessa::testing {

namespace {

constexpr int kScanLimitSeconds = 60;

// Runs a scan on a thread of its own and waits a bounded time, so a scan that never ends fails
// the test with a message instead of stalling the suite.
template <typename Work>
auto withinLimit(Work work) -> std::optional<decltype(work())>
{
    auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
    auto result = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    if (result.wait_for(std::chrono::seconds(kScanLimitSeconds)) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

QStringList relativeTo(const QString &base, const QStringList &paths)
{
    QStringList relative;
    for (const QString &path : paths)
        relative.append(path.startsWith(base) ? path.mid(base.size()) : QStringLiteral("(outside) ") + path);
    return relative;
}

std::string show(const QStringList &texts)
{
    QString shown;
    for (QString text : texts)
        shown += QLatin1Char('\n') + text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return shown.toStdString();
}

bool isRegularFile(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// What the rebuild takes from the tree: the playable names in the folders that the scan may
// enter (a file named with a control character is a file like any other; only folders with such
// names are left out), folder by folder breadth first, by extension, by name. Root reads the
// unreadable parts too.
QStringList expectedVideos(bool asRoot)
{
    QStringList videos;
    if (asRoot)
        videos << QStringLiteral("unreadable.avi");
    videos << QStringLiteral("top.mp4");
    videos << QString(251, QLatin1Char('L')) + QStringLiteral("/x.mp4");
    if (asRoot)
        videos << QStringLiteral("locked/hidden-away.mp4");
    videos << QStringLiteral("names/-dash.avi") << QStringLiteral("names/bell\a.avi")
           << QStringLiteral("names/$(touch pwned).mp4") << QStringLiteral("names/line\nbreak.mp4")
           << QStringLiteral("names/ok ünïcode 名前.mp4");
    if (asRoot)
        videos << QStringLiteral("noenter/unreachable.mp4");
    videos << QStringLiteral("plain/other.wmv") << QStringLiteral("plain/inner.avi");
    videos << QStringLiteral("loops/a/linked.mp4");
    videos << QStringLiteral("deep/level-01-abcdefghij/level-02-abcdefghij/shallow.mp4");
    videos << QStringLiteral("loops/a/b/looped.mov");
    return videos;
}

class TortureScan : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { tree = new TortureTree; }
    static void TearDownTestSuite()
    {
        delete tree;
        tree = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(tree->isValid()) << tree->error().toStdString(); }

    static TortureTree *tree;
};

TortureTree *TortureScan::tree = nullptr;

TEST_F(TortureScan, ScanOfTheWholeTreeEndsAndLeavesOutWhatItMust)
{
    const QString top = tree->tree();
    auto scanned = withinLimit([top] {
        ScanControl control(ScanControl::Reports::Defer);
        QStringList list{top};
        GetSubDirectories2016(list, true, &control);
        return std::make_pair(list, control.takeReports());
    });
    ASSERT_TRUE(scanned.has_value()) << "the scan did not end within " << kScanLimitSeconds << " s";
    const auto &[list, reports] = *scanned;
    EXPECT_TRUE(reports.isEmpty()) << reports.first().description.toStdString();

    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first(), top);
    // Links that lead back up are not followed; the two folders that point at each other are
    // each entered once through the other, and no further.
    const QStringList relative = relativeTo(top, list);
    for (const char *expected : {"plain/", "loops/", "loops/a/", "loops/a/b/", "loops/x/", "loops/x/to-y/",
                                 "loops/y/", "loops/y/to-x/", "devices/", "names/"})
        EXPECT_TRUE(relative.contains(QLatin1String(expected))) << expected << show(relative);
    EXPECT_EQ(relative.filter(QStringLiteral("to-x/to-y")).size(), 0) << show(relative);
    EXPECT_EQ(relative.filter(QStringLiteral("self")).size(), 0) << show(relative);
    EXPECT_EQ(relative.filter(QStringLiteral("/up/")).size(), 0) << show(relative);
    EXPECT_EQ(relative.filter(QStringLiteral("/top/")).size(), 0) << show(relative);

    for (const QString &entry : relative.mid(1)) {
        EXPECT_TRUE(entry.endsWith(QLatin1Char('/'))) << show({entry});
        EXPECT_FALSE(entry.contains(QStringLiteral(".Trash"))) << show({entry});
        EXPECT_FALSE(entry.startsWith(QStringLiteral("names/")) && entry != QStringLiteral("names/"))
            << "a folder with a name the scan cannot handle was taken:" << show({entry});
        // A folder is only looked into while its entry is shorter than 260 characters, so no
        // entry has a parent of that length or more.
        const QString parent = (top + entry).chopped(1).section(QLatin1Char('/'), 0, -2) + QLatin1Char('/');
        EXPECT_LT(parent.toUcs4().size(), 260) << show({entry});
    }
    // The deep tree stops where the entries reach 260 characters, well before its bottom.
    const QStringList deep = relative.filter(QStringLiteral("deep/"));
    EXPECT_GE(deep.size(), 5);
    EXPECT_EQ(deep.filter(QStringLiteral("level-24")).size(), 0);
    EXPECT_TRUE(relative.contains(QString(251, QLatin1Char('L')) + QLatin1Char('/')));
}

TEST_F(TortureScan, RebuildTakesEveryPlayableVideoAndNoSpecialFile)
{
    const QString top = tree->tree();
    auto built = withinLimit([top] {
        ScanControl control(ScanControl::Reports::Defer);
        QStringList playList = buildPlayList({}, {top}, control);
        return std::make_pair(playList, control.takeReports());
    });
    ASSERT_TRUE(built.has_value()) << "the rebuild did not end within " << kScanLimitSeconds << " s";
    const auto &[playList, reports] = *built;
    EXPECT_TRUE(reports.isEmpty()) << reports.first().description.toStdString();
    for (const QString &path : playList)
        EXPECT_TRUE(isRegularFile(path)) << "not a regular file:" << show({path});
    EXPECT_EQ(relativeTo(top, playList), expectedVideos(::geteuid() == 0)) << show(relativeTo(top, playList));
}

// Root reads every folder, so what an ordinary user meets (folders that cannot be listed or
// entered, files that cannot be opened) is tried in a child process that gives up root first.

TEST_F(TortureScan, AnOrdinaryUserLosesTheUnreadablePartsWithoutAMessage)
{
    QStringList lines;
    if (::geteuid() == 0) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scan-as-nobody"), tree->tree()});
        ASSERT_TRUE(child.waitForFinished(kScanLimitSeconds * 1000)) << "the scan did not end";
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        lines = QString::fromUtf8(child.readAllStandardOutput()).split(QChar(0), Qt::SkipEmptyParts);
    } else {
        ScanControl control(ScanControl::Reports::Defer);
        QStringList list{tree->tree()};
        GetSubDirectories2016(list, true, &control);
        lines = list;
        lines += QStringLiteral("--");
        lines += buildPlayList({}, {tree->tree()}, control);
        for (const ScanReport &report : control.takeReports())
            lines += QStringLiteral("report: ") + report.description;
    }
    const qsizetype split = lines.indexOf(QStringLiteral("--"));
    ASSERT_GE(split, 0);
    const QStringList folders = relativeTo(tree->tree(), lines.mid(0, split));
    const QStringList videos = relativeTo(tree->tree(), lines.mid(split + 1));
    EXPECT_EQ(lines.filter(QStringLiteral("report: ")).size(), 0) << show(lines);
    // The folder that cannot be listed is removed; the one that can be listed but not entered
    // stays (its files cannot be opened, so none is taken).
    EXPECT_FALSE(folders.contains(QStringLiteral("locked/"))) << show(folders);
    EXPECT_TRUE(folders.contains(QStringLiteral("noenter/"))) << show(folders);
    EXPECT_EQ(videos, expectedVideos(false)) << show(videos);
}

int scanAsNobodyImpl(const char *folder)
{
    // 65534 is "nobody" on Debian; it owns nothing of the tree.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        std::perror("cannot give up root");
        return 2;
    }
    ScanControl control(ScanControl::Reports::Defer);
    const QString top = QString::fromLocal8Bit(folder);
    QStringList list{top};
    GetSubDirectories2016(list, true, &control);
    const QStringList videos = buildPlayList({}, {top}, control);
    QTextStream out(stdout);
    for (const QString &entry : list)
        out << entry << QChar(0);
    out << "--" << QChar(0);
    for (const QString &video : videos)
        out << video << QChar(0);
    for (const ScanReport &report : control.takeReports())
        out << "report: " << report.description << QChar(0);
    return 0;
}

// A tree that loses parts of itself while the scan walks it: the scan asks the fault seam before
// each operation on a folder, and the seam really deletes (or replaces) other folders then.
class ShrinkingTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        top = dir.path() + QStringLiteral("/top/");
        for (const char *folder : {"a/1", "a/2/deeper", "a/3", "b/1", "c", "d"}) {
            ASSERT_TRUE(QDir().mkpath(top + QLatin1String(folder)));
            QFile clip(top + QLatin1String(folder) + QStringLiteral("/clip.mp4"));
            ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override { scanfaults::setInjector({}); }

    // While the scan walks the tree: when it queries `a/`, `b/` and `d/` (already found) go and
    // `c` becomes a plain file; when it queries `a/1/`, `a/2/` (found, not yet scanned) goes.
    // The rebuild's entries hold doubled separators, so folders are compared cleaned.
    void installDeleter()
    {
        scanfaults::setInjector([this](scanfaults::Operation operation, const QString &folder) {
            const QString clean = QDir::cleanPath(folder);
            if (operation != scanfaults::Operation::Query)
                return 0;
            if (clean == QDir::cleanPath(top + QStringLiteral("a"))) {
                ++deleted;
                QDir(top + QStringLiteral("b")).removeRecursively();
                QDir(top + QStringLiteral("d")).removeRecursively();
                QDir(top + QStringLiteral("c")).removeRecursively();
                QFile file(top + QStringLiteral("c"));
                (void)file.open(QIODevice::WriteOnly);
            } else if (clean == QDir::cleanPath(top + QStringLiteral("a/1"))) {
                ++deleted;
                QDir(top + QStringLiteral("a/2")).removeRecursively();
            }
            return 0;
        });
    }

    QStringList survivors() const
    {
        return {top + QStringLiteral("a/1/clip.mp4"), top + QStringLiteral("a/3/clip.mp4")};
    }

    QTemporaryDir dir;
    QString top;
    int deleted = 0;
};

TEST_F(ShrinkingTree, FoldersDeletedDuringTheScanGiveNothingAndNoMessage)
{
    installDeleter();
    ScanControl control(ScanControl::Reports::Defer);
    QStringList list{top};
    GetSubDirectories2016(list, true, &control);
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(control.takeReports().isEmpty());
    EXPECT_EQ(relativeTo(top, list), (QStringList{"", "a/", "a/1/", "a/3/"})) << show(relativeTo(top, list));
}

TEST_F(ShrinkingTree, RebuildOnTheWorkerThreadWhileFoldersGo)
{
    installDeleter();
    PlayListRebuilder rebuilder;
    QSignalSpy finished(&rebuilder, &PlayListRebuilder::finished);
    rebuilder.request({}, {top});
    ASSERT_TRUE(finished.wait(kScanLimitSeconds * 1000));
    EXPECT_EQ(deleted, 2);
    QStringList items = rebuilder.items();
    // Folders that still existed when the scan reached them give their clips; the rest nothing.
    // `top` itself (first) lists its own files: none.
    EXPECT_EQ(items, survivors()) << show(items);
}

} // namespace

int scanAsNobody(const char *folder)
{
    return scanAsNobodyImpl(folder);
}

} // namespace tessa::testing
