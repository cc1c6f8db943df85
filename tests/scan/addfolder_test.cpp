#include "addfolder.h"
#include "errortrap.h"
#include "fakemessageboxes.h"
#include "fileattributes.h"
#include "scanfaults.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>

#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessa;
using tessa::testing::FakeMessageBoxes;
using tessa::testing::TempTree;

namespace {

// Installs a fault injector for one test.
struct InjectedFaults
{
    explicit InjectedFaults(scanfaults::Injector injector) { scanfaults::setInjector(std::move(injector)); }
    ~InjectedFaults() { scanfaults::setInjector({}); }
};

QStringList scanned(const TempTree &tree, QStringList list, bool recurse = true)
{
    GetSubDirectories2016(list, recurse);
    return tree.relative(list);
}

} // namespace

TEST(GetSubDirectories2016, BreadthFirstInFileManagerOrder)
{
    TempTree tree;
    // Media holds A and B, A holds C: the classic example, plus names that hash order and
    // plain byte order would both put elsewhere.
    for (const char *folder : {"Media/A/C", "Media/B", "Media/clip10", "Media/clip2", "Media/b2/deep/deeper"})
        tree.folder(QString::fromLatin1(folder));
    EXPECT_EQ(scanned(tree, {tree.entry("Media")}),
              (QStringList{"Media/", "Media/A/", "Media/B/", "Media/b2/", "Media/clip2/", "Media/clip10/",
                           "Media/A/C/", "Media/b2/deep/", "Media/b2/deep/deeper/"}));
    // One level only without recursion.
    EXPECT_EQ(scanned(tree, {tree.entry("Media")}, false),
              (QStringList{"Media/", "Media/A/", "Media/B/", "Media/b2/", "Media/clip2/", "Media/clip10/"}));
}

TEST(GetSubDirectories2016, KeepsGivenEntriesAndDuplicates)
{
    TempTree tree;
    tree.folder("top/sub/leaf");
    tree.folder("empty");
    tree.file("plain.txt");
    FakeMessageBoxes boxes;
    // An empty list stays empty.
    EXPECT_EQ(scanned(tree, {}), QStringList{});
    // A folder without sub-folders, a missing folder and a file stay as they are, unscanned.
    EXPECT_EQ(scanned(tree, {tree.entry("empty"), tree.entry("gone"), tree.entry("plain.txt")}),
              (QStringList{"empty/", "gone/", "plain.txt/"}));
    // The second entry lies below the first: its sub-folders come twice. Doubled separators
    // in an entry are kept as they are.
    EXPECT_EQ(scanned(tree, {tree.entry("top") + "/", tree.entry("top/sub")}),
              (QStringList{"top//", "top/sub/", "top//sub/", "top/sub/leaf/", "top//sub/leaf/"}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(GetSubDirectories2016, ProtectedAndHiddenFolders)
{
    TempTree tree;
    tree.folder("v/.hidden/inside");
    tree.folder("v/.Trash-1000/files");
    tree.folder("v/$RECYCLE.BIN/S-1-5");
    tree.folder("v/.Trash/x");
    tree.folder("v/.Trashy/x"); // only hidden: scanned
    tree.folder("ro/.Trashes/kept");
    tree.chmod("ro/.Trashes", 0555); // read-only: 23, not protected
    EXPECT_EQ(scanned(tree, {tree.entry("v")}),
              (QStringList{"v/", "v/.hidden/", "v/.Trashy/", "v/.hidden/inside/", "v/.Trashy/x/"}));
    EXPECT_EQ(scanned(tree, {tree.entry("ro")}), (QStringList{"ro/", "ro/.Trashes/", "ro/.Trashes/kept/"}));
    // A protected folder given by the caller stays, but is not looked into.
    EXPECT_EQ(scanned(tree, {tree.entry("v/.Trash")}), (QStringList{"v/.Trash/"}));
    tree.chmod("ro/.Trashes", 0755);
}

TEST(FolderAttributes, ClassicAttributeSets)
{
    TempTree tree;
    tree.file("plain.avi");
    tree.file(".side.avi");
    tree.file(".locked.avi", 0444);
    tree.folder("dir");
    tree.folder(".dir");
    tree.folder(".Trash");
    tree.folder("ro/.Trash");
    tree.chmod("ro/.Trash", 0555);
    tree.link("alias", tree.path(".Trash"));
    const struct
    {
        const char *path;
        int attributes;
    } cases[] = {
        {"plain.avi", 32}, {".side.avi", 34}, {".locked.avi", 35}, {"dir", 16},
        {".dir", 18},      {".Trash", 22},    {"ro/.Trash", 23},   {"alias", 16 | 1024},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetAttr(tree.path(QString::fromLatin1(c.path))), c.attributes) << c.path;
    EXPECT_THROW(GetAttr(tree.path("missing")), Failure);
    tree.chmod("ro/.Trash", 0755);
}

TEST(FolderAttributes, RootFolders)
{
    TempTree tree;
    tree.folder("sub");
    EXPECT_TRUE(isRootFolder("/"));
    EXPECT_FALSE(isRootFolder(QFile::encodeName(tree.path("sub"))));
    // A mount point, where the system has one: its device differs from its parent's.
    struct stat proc, top;
    if (::stat("/proc", &proc) == 0 && ::stat("/", &top) == 0 && proc.st_dev != top.st_dev) {
        EXPECT_TRUE(isRootFolder("/proc/"));
    }
}

TEST(GetSubDirectories2016, RootFolderIsScannedWhateverItsAttributes)
{
    TempTree tree;
    tree.folder("v/.Trash");
    tree.folder("v/.Trash-0");
    const QByteArray mountPoint = QFile::encodeName(tree.path("v/.Trash"));
    // A small file system of its own makes ".Trash" a root folder, attribute set 22 or not.
    if (::mount("tessa-scan-test", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    tree.folder("v/.Trash/inside");
    const QStringList result = scanned(tree, {tree.entry("v")});
    ::umount2(mountPoint.constData(), MNT_DETACH);
    EXPECT_EQ(result, (QStringList{"v/", "v/.Trash/", "v/.Trash/inside/"}));
}

TEST(GetSubDirectories2016, UnsafeNamesAreLeftOutWithEverythingBelow)
{
    TempTree tree;
    tree.folder("n/ok/below");
    tree.rawFolder("n");
    tree.rawFolder("n/ctl\x01name");
    tree.rawFolder("n/ctl\x01name/below");
    tree.rawFolder("n/c1\xC2\x85name");
    tree.rawFolder("n/bad\xFFutf8");
    tree.rawFolder("n/bad\xFFutf8/below");
    tree.rawFolder("n/what?");
    tree.rawFolder("n/lost\xEF\xBF\xBD" "char"); // U+FFFD, left by a copy that could not keep a name
    tree.folder(QStringLiteral("n/caf\u00e9 \u65e5\u672c"));
    EXPECT_EQ(scanned(tree, {tree.entry("n")}),
              (QStringList{"n/", QStringLiteral("n/caf\u00e9 \u65e5\u672c/"), "n/ok/", "n/ok/below/"}));
}

TEST(GetSubDirectories2016, LengthLimitOf260Characters)
{
    TempTree tree;
    // Entries of 259 and 260 characters, trailing "/" included, each with a sub-folder.
    const int base = static_cast<int>(tree.entry().size());
    const QString name259 = QString(259 - base - 1, QLatin1Char('a'));
    const QString name260 = QString(260 - base - 1, QLatin1Char('b'));
    ASSERT_LT(name260.size(), NAME_MAX);
    tree.folder(name259 + "/x");
    tree.folder(name260 + "/x");
    ASSERT_EQ(tree.entry(name259).size(), 259);
    ASSERT_EQ(tree.entry(name260).size(), 260);
    // The one of 259 is scanned, the one of 260 is found but not looked into.
    EXPECT_EQ(scanned(tree, {tree.entry()}), (QStringList{"", name259 + "/", name260 + "/", name259 + "/x/"}));
    // Characters, not bytes: 2-byte characters count once.
    const QString wide = QString(20, QChar(0x00e9)) + QString(259 - base - 21, QLatin1Char('c'));
    tree.folder(wide + "/x");
    EXPECT_EQ(scanned(tree, {tree.entry(wide)}), (QStringList{wide + "/", wide + "/x/"}));
    // A given entry of 260 or more stays, unscanned.
    EXPECT_EQ(scanned(tree, {tree.entry(name260)}), (QStringList{name260 + "/"}));
}

TEST(GetSubDirectories2016, SymbolicLinkLoopsEndAtOnce)
{
    TempTree tree;
    tree.folder("a/b");
    tree.folder("other/c");
    tree.link("a/b/up", "..");           // back to a
    tree.link("a/b/top", tree.path("a")); // back to a again
    tree.link("a/self", ".");
    tree.link("a/side", tree.path("other")); // not above: taken and scanned
    tree.link("a/dangling", tree.path("nowhere"));
    EXPECT_EQ(scanned(tree, {tree.entry("a")}), (QStringList{"a/", "a/b/", "a/side/", "a/side/c/"}));
}

TEST(GetSubDirectories2016, UnreadableFoldersAreRemovedWithoutMessage)
{
    TempTree tree;
    tree.folder("t/locked/below");
    tree.folder("t/open/below");
    tree.folder("t/broken/below");
    FakeMessageBoxes boxes;
    InjectedFaults faults([&](scanfaults::Operation operation, const QString &folder) {
        if (operation != scanfaults::Operation::ListFolders)
            return 0;
        if (folder == tree.entry("t/locked") || folder == tree.entry("gone"))
            return EACCES;
        if (folder == tree.entry("t/open/below"))
            return ENOENT; // vanished mid-scan
        if (folder == tree.entry("t/broken"))
            return EIO; // kept: only 70 and 76 remove
        return 0;
    });
    EXPECT_EQ(scanned(tree, {tree.entry("t")}), (QStringList{"t/", "t/broken/", "t/open/"}));
    // A given entry that cannot be read leaves the caller's list too; the others stay.
    EXPECT_EQ(scanned(tree, {tree.entry("t/locked"), tree.entry("t/open")}),
              (QStringList{"t/open/"}));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(GetSubDirectories2016, RealUnreadableFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder; the injected failures above cover this";
    TempTree tree;
    tree.folder("t/locked/below");
    tree.chmod("t/locked", 0);
    FakeMessageBoxes boxes;
    EXPECT_EQ(scanned(tree, {tree.entry("t"), tree.entry("t/locked")}), (QStringList{"t/"}));
    EXPECT_TRUE(boxes.shown.isEmpty());
    tree.chmod("t/locked", 0755);
}

TEST(GetSubDirectories2016, FailedQueryIsReportedOnlyBeforeTheFirstListing)
{
    TempTree tree;
    tree.folder("one/sub");
    tree.folder("two/sub");
    FakeMessageBoxes boxes;
    InjectedFaults faults([&](scanfaults::Operation operation, const QString &folder) {
        const bool given = folder == tree.entry("one") || folder == tree.entry("two");
        return operation == scanfaults::Operation::Query && given ? EIO : 0;
    });
    // The first entry's query fails before anything was listed: reported, then listed anyway.
    // The second's fails after a listing: taken as a listing failure of that entry, silently.
    const QStringList result = scanned(tree, {tree.entry("one"), tree.entry("two")});
    EXPECT_EQ(result, (QStringList{"one/", "two/", "one/sub/"}));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text,
              errorReportText("Device I/O error", "in BrannocTitle2021/08/31.AddFolder.GetSubDirectories2016 ", 108));
}

TEST(ListFilesByPattern, MatchesWithoutCaseOpenableFilesOnly)
{
    TempTree tree;
    tree.files({"d/Clip.AVI", "d/.x.avi", "d/a.avi.txt", "d/clip10.avi", "d/clip2.avi", "d/b.Avi", "d/~tmp.avi",
                "d/noext", "d/two.dots.mpeg"});
    tree.folder("d/y.avi");
    tree.fifo("d/pipe.avi");
    tree.link("d/null.avi", "/dev/null");
    tree.link("d/linked.avi", tree.path("d/b.Avi"));
    tree.link("d/dangling.avi", tree.path("d/none"));
    tree.rawFile("d/bad\xFF.avi");
    const QStringList avi{"b.Avi", "Clip.AVI", "clip2.avi", "clip10.avi", "linked.avi", "~tmp.avi", ".x.avi"};
    // Listing order: case-insensitive, digits by value; "~" and "." sort by their codes.
    EXPECT_EQ(ListFilesByPattern(tree.path("d"), "*.avi"),
              (QStringList{".x.avi", "b.Avi", "Clip.AVI", "clip2.avi", "clip10.avi", "linked.avi", "~tmp.avi"}));
    // With or without the trailing separator.
    EXPECT_EQ(ListFilesByPattern(tree.entry("d"), "*.AVI"), ListFilesByPattern(tree.path("d"), "*.avi"));
    const QStringList all = ListFilesByPattern(tree.path("d"), "*.*");
    EXPECT_TRUE(all.contains("noext"));
    EXPECT_EQ(all.size(), avi.size() + 3);
    EXPECT_EQ(ListFilesByPattern(tree.path("d"), "clip?.avi"), QStringList{"clip2.avi"});
    EXPECT_EQ(ListFilesByPattern(tree.path("d"), "*..avi"), QStringList{});
    EXPECT_EQ(ListFilesByPattern(tree.path("d"), "*.mp4"), QStringList{});
    EXPECT_EQ(ListFilesByPattern(tree.path("missing"), "*.*"), QStringList{});
}

TEST(ListFilesByPattern, FifosAndDevicesAreNeverOpened)
{
    TempTree tree;
    tree.file("d/real.avi");
    tree.fifo("d/pipe.avi");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(tree.path("d/pipe.avi")).constData(), IN_OPEN), 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(tree.path("d/real.avi")).constData(), IN_OPEN), 0);
    EXPECT_EQ(ListFilesByPattern(tree.path("d"), "*.avi"), QStringList{"real.avi"});
    EXPECT_FALSE(IsOpenableFile(tree.path("d/pipe.avi")));
    // Exactly one open event, for the regular file: the FIFO was never opened.
    alignas(struct inotify_event) char buffer[4096];
    const ssize_t got = ::read(watch, buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    const auto *event = reinterpret_cast<const struct inotify_event *>(buffer);
    EXPECT_EQ(static_cast<size_t>(got), sizeof(struct inotify_event) + event->len);
    EXPECT_TRUE(event->mask & IN_OPEN);
    ::close(watch);
}

TEST(ListFilesByPattern, FailedListingReachesTheCaller)
{
    TempTree tree;
    tree.file("d/a.avi");
    InjectedFaults faults([](scanfaults::Operation, const QString &) { return EIO; });
    EXPECT_THROW(ListFilesByPattern(tree.path("d"), "*.avi"), Failure);
}

TEST(FileTests, IsOpenableFileAndIsFolder)
{
    TempTree tree;
    tree.files({"plain.avi", ".hidden.avi"});
    tree.file("readonly.avi", 0444);
    tree.folder("dir");
    tree.link("dirlink", tree.path("dir"));
    tree.fifo("pipe");
    const struct
    {
        const char *path;
        bool openable;
        bool folder;
    } cases[] = {
        {"plain.avi", true, false}, {".hidden.avi", true, false}, {"readonly.avi", true, false},
        {"dir", false, true},       {"dirlink", false, true},     {"pipe", false, false},
        {"missing", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsOpenableFile(tree.path(QString::fromLatin1(c.path))), c.openable) << c.path;
        EXPECT_EQ(IsFolder(tree.path(QString::fromLatin1(c.path))), c.folder) << c.path;
    }
    EXPECT_FALSE(IsOpenableFile({}));
    EXPECT_FALSE(IsFolder({}));
    EXPECT_TRUE(IsFolder(tree.entry("dir")));
}
