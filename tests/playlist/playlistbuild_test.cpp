#include "errortrap.h"
#include "fakemessageboxes.h"
#include "playlistbuild.h"
#include "scanfaults.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

using namespace tessa;
using tessa::testing::FakeMessageBoxes;
using tessa::testing::TempTree;

namespace {

QStringList build(const TempTree &tree, const QStringList &files, const QStringList &folders)
{
    ScanControl control;
    return tree.relative(buildPlayList(files, folders, control));
}

} // namespace

TEST(BuildPlayList, EmptyListsGiveAnEmptyPlayList)
{
    ScanControl control;
    EXPECT_TRUE(buildPlayList({}, {}, control).isEmpty());
}

TEST(BuildPlayList, FileListFirstThenFoldersByExtensionAndLevel)
{
    TempTree tree;
    tree.files({"v/b.mp4", "v/a.avi", "v/c.wmv", "v/Movie.MPG", "v/movie.txt", "v/clip10.flv", "v/clip2.flv",
                "v/x.mpeg", "v/y.MOV", "v/sub/a.wmv", "v/sub/deeper/z.avi", "v/Next/m.mp4"});
    FakeMessageBoxes boxes;
    // The listed folder's entry usually ends in "/" already: paths still get one separator.
    const QStringList playList =
        build(tree, {"/elsewhere/gone.avi", "notes.txt"}, {tree.entry("v")});
    EXPECT_EQ(playList, (QStringList{
                            "/elsewhere/gone.avi", "notes.txt", // file-list texts as they are
                            "v/c.wmv", "v/clip2.flv", "v/clip10.flv", "v/a.avi", "v/Movie.MPG", "v/x.mpeg",
                            "v/y.MOV", "v/b.mp4",                // by extension, then listing order
                            "v/Next/m.mp4", "v/sub/a.wmv",        // next level, folders in order
                            "v/sub/deeper/z.avi",
                        }));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(BuildPlayList, DuplicatesStay)
{
    TempTree tree;
    tree.files({"clips/a.avi", "clips/inner/b.avi", "other/c.avi"});
    const QString a = tree.path("clips/a.avi");
    // Twice from the file list and once from the folder.
    EXPECT_EQ(build(tree, {a, a}, {tree.path("clips")}),
              (QStringList{"clips/a.avi", "clips/a.avi", "clips/a.avi", "clips/inner/b.avi"}));
    // A folder listed twice, and one listed below another, give their files again.
    EXPECT_EQ(build(tree, {}, {tree.path("clips"), tree.path("other"), tree.path("clips/inner"), tree.entry("clips")}),
              (QStringList{"clips/a.avi", "clips/inner/b.avi", "other/c.avi", "clips/inner/b.avi", "clips/a.avi",
                           "clips/inner/b.avi"}));
}

TEST(BuildPlayList, SkipsTildeNamesAndWritableDotFilesOnly)
{
    TempTree tree;
    tree.files({"v/~temp.avi", "v/._side.avi", "v/plain.avi", "v/.hidden/in.avi", "v/.Trash-0/trashed.avi",
                "v/.Trash-0/sub/deep.avi"});
    tree.file("v/.locked.avi", 0444); // hidden + archive + read-only: 35, taken
    tree.link("v/.linked.avi", tree.path("v/plain.avi")); // an alias, not 34: taken
    tree.fifo("v/pipe.avi");
    tree.folder("v/folder.avi");
    const QString tilde = tree.path("v/~temp.avi");
    EXPECT_EQ(build(tree, {tilde}, {tree.path("v")}),
              (QStringList{"v/~temp.avi", "v/.linked.avi", "v/.locked.avi", "v/plain.avi", "v/.hidden/in.avi"}));
    // A protected folder that is itself listed gives its own files, but none from below.
    EXPECT_EQ(build(tree, {}, {tree.path("v/.Trash-0")}), (QStringList{"v/.Trash-0/trashed.avi"}));
}

TEST(BuildPlayList, SpecialFilesNamedLikeVideosAreNeverOpened)
{
    TempTree tree;
    tree.file("v/real.avi");
    tree.fifo("v/pipe.avi");
    tree.folder("v/sub");
    tree.fifo("v/sub/.pipe.mp4");
    tree.link("v/linkedpipe.avi", tree.path("v/pipe.avi"));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const char *fifo : {"v/pipe.avi", "v/sub/.pipe.mp4"})
        ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(tree.path(fifo)).constData(), IN_OPEN), 0);
    EXPECT_EQ(build(tree, {}, {tree.path("v")}), QStringList{"v/real.avi"});
    char buffer[4096];
    EXPECT_EQ(::read(watch, buffer, sizeof buffer), -1); // no open event at all
    ::close(watch);
}

TEST(BuildPlayList, EntriesThatAreNoFoldersGiveNothingQuietly)
{
    TempTree tree;
    tree.files({"v/a.avi", "file.avi"});
    FakeMessageBoxes boxes;
    EXPECT_EQ(build(tree, {}, {"", tree.path("missing"), tree.path("file.avi"), tree.path("v")}),
              QStringList{"v/a.avi"});
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST(BuildPlayList, UnsafeNamesAndLoops)
{
    TempTree tree;
    tree.files({"v/ok.avi", "v/ctl\x01.avi"}); // a control character in a file name is fine
    tree.rawFile("v/bad\xFF.avi");             // not UTF-8: cannot be named again, left out
    tree.rawFolder("v/bad\xFF" "dir");
    tree.rawFile("v/bad\xFF" "dir/inside.avi");
    tree.link("v/loop", tree.path("v"));
    EXPECT_EQ(build(tree, {}, {tree.path("v")}), (QStringList{"v/ctl\x01.avi", "v/ok.avi"}));
}

TEST(BuildPlayList, FailedListingIsReportedOncePerPattern)
{
    TempTree tree;
    tree.files({"v/a.avi", "v/bad/b.avi", "v/locked/c.avi"});
    FakeMessageBoxes boxes;
    scanfaults::setInjector([&](scanfaults::Operation operation, const QString &folder) {
        if (operation != scanfaults::Operation::ListFolders)
            return 0;
        if (folder == tree.entry("v") + "bad/")
            return EIO;
        if (folder == tree.entry("v") + "locked/")
            return EACCES; // unreadable: left out without a word
        return 0;
    });
    EXPECT_EQ(build(tree, {}, {tree.path("v")}), QStringList{"v/a.avi"});
    scanfaults::setInjector({});
    // The rebuild lists each folder once per extension, so a listing that fails shows seven
    // reports, each naming the listing step.
    ASSERT_EQ(boxes.shown.size(), 7);
    for (const auto &shown : boxes.shown)
        EXPECT_EQ(shown.text,
                  errorReportText("Device I/O error", "in Tessaplay2021/08/31.Main.CorrelateListviewsWrapper ", 134));
}

TEST(BuildPlayList, CancelledControlStopsEarly)
{
    TempTree tree;
    tree.files({"a/x.avi", "b/y.avi"});
    ScanControl control;
    control.cancel();
    EXPECT_EQ(tree.relative(buildPlayList({"keep.avi"}, {tree.path("a"), tree.path("b")}, control)),
              QStringList{"keep.avi"});
}
