/*
 * Tests the helpers that turn user choices into playlist entries: the text of a classic
 * multi-select dialog result and its size limit, folder entries, the video dialog's filters,
 * dropped URLs and folder tree scans. Tree tests build files under a Tree and compare paths made
 * relative to its root. Scans share one ScanControl that defers reports, and the tests check that
 * no report was raised.
 */
#include "adding.h"

#include "editingrig.h"
#include "errortrap.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tessa;
using namespace tessa::testing;

namespace {

// A classic multi-pick result is the folder followed by each name, all separated by NUL, which
// joined reproduces.
const QChar nul(u'\0');

QString joined(const QStringList &parts)
{
    return parts.join(nul);
}

} // namespace

TEST(DialogResult, OnePathUnchangedSeveralAsFolderAndNames)
{
    struct Case
    {
        QString text;
        QChar separator;
        QStringList entries;
    };
    const Case cases[] = {
        // One part: taken as it is, even with doubled separators.
        {"/v//a.avi", '/', {"/v//a.avi"}},
        {"C:\\\\v.avi", '\\', {"C:\\\\v.avi"}},
        // Folder and names: joined and normalized, so a root gives one separator.
        {joined({"/v", "a.avi", "b.MP4"}), '/', {"/v/a.avi", "/v/b.MP4"}},
        {joined({"/", "a.avi", "b.avi"}), '/', {"/a.avi", "/b.avi"}},
        {joined({"D:\\", "a.avi", "b.avi", "c.avi"}), '\\', {"D:\\a.avi", "D:\\b.avi", "D:\\c.avi"}},
        {joined({"C:\\V", "x.avi", "y.avi"}), '\\', {"C:\\V\\x.avi", "C:\\V\\y.avi"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(entriesFromDialogText(c.text, c.separator), c.entries) << c.text.toStdString();
}

TEST(DialogResult, ChosenPathsBecomeTheClassicTextAndItsEntries)
{
    // No choice gives a null string, one choice gives its path, and several from one folder give
    // the folder and names joined by NUL.
    EXPECT_EQ(dialogFileNameText({}), QString());
    EXPECT_EQ(dialogFileNameText({"/v/a.avi"}), QStringLiteral("/v/a.avi"));
    EXPECT_EQ(dialogFileNameText({"/v/a.avi", "/v/b.avi"}), joined({"/v", "a.avi", "b.avi"}));
    EXPECT_EQ(entriesFromChosenFiles({"/a.avi", "/b.avi"}), (QStringList{"/a.avi", "/b.avi"}));
    // Names typed from two folders keep their own folders.
    EXPECT_EQ(entriesFromChosenFiles({"/v/a.avi", "/w/b.avi"}), (QStringList{"/v/a.avi", "/w/b.avi"}));
}

TEST(DialogResult, SelectionsBeyondTheBufferDoNotFit)
{
    QStringList chosen;
    // Each name is 29 characters, so 1000 picks make about 30,000 characters of text and 100 picks
    // about 3,000. The buffer size must fall between the two.
    for (int i = 0; i < 1000; ++i)
        chosen.append(QStringLiteral("/videos/holiday/clip-%1-of-the-long-day.avi").arg(i, 4, 10, QLatin1Char('0')));
    EXPECT_FALSE(fitsFileNameBuffer(dialogFileNameText(chosen)));
    chosen.resize(100);
    EXPECT_TRUE(fitsFileNameBuffer(dialogFileNameText(chosen)));
    EXPECT_TRUE(fitsFileNameBuffer(QString(kFileNameBufferSize - 1, QLatin1Char('a'))));
    // A text fits only while its length is at most kFileNameBufferSize minus one.
    EXPECT_FALSE(fitsFileNameBuffer(QString(kFileNameBufferSize, QLatin1Char('a'))));
}

TEST(FolderEntry, EndsInOneSeparatorAndRootsStayRoots)
{
    struct Case
    {
        QString chosen;
        QChar separator;
        QString entry;
    };
    const Case cases[] = {
        {"/home/v", '/', "/home/v/"},
        {"/", '/', "/"},
        {"C:\\Videos", '\\', "C:\\Videos\\"},
        {"D:\\", '\\', "D:\\"},
        // A network folder is taken as it is.
        {"\\\\server\\share", '\\', "\\\\server\\share\\"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(folderEntryFor(c.chosen, c.separator), c.entry);
}

TEST(FileDialogFilter, ClassicFilterFirstThenLaterContainersThenAllFilesInAnyLetterCase)
{
    Tree tree;
    // e.avi.txt, k.mts and noext match neither video filter, so they appear only under All Files.
    tree.files({"Clip.AVI", "b.mp4", "c.MpEg", "d.txt", "e.avi.txt", "f.WMV", "g.MKV", "h.webm", "i.m4v", "j.Ts",
                "k.mts", "noext"});
    QFileDialog dialog(nullptr, videoFileDialogTitle(), tree.root(), videoFileDialogFilter());
    // The non-native dialog builds Qt's own widgets, so the type combo box and the file system
    // model can be found as children.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    auto *model = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(types->currentIndex(), 0) << "the classic filter is the one chosen at the start";
    EXPECT_EQ(model->nameFilters(), videoFilePatterns());

    const struct
    {
        const char *label;
        QStringList matched;
    } filters[] = {
        {"Supported Video Files (*.wmv;*.flv;*.avi;*.mpg;*.mpeg;*.mov;*.mp4)", {"Clip.AVI", "b.mp4", "c.MpEg", "f.WMV"}},
        {"Other Video Files (*.mkv;*.webm;*.m4v;*.ts)", {"g.MKV", "h.webm", "i.m4v", "j.Ts"}},
        {"All Files", QDir(tree.root()).entryList(QDir::Files, QDir::Name)},
    };
    ASSERT_EQ(types->count(), int(std::size(filters)));
    for (int i = 0; i < types->count(); ++i) {
        EXPECT_EQ(types->itemText(i), QString::fromUtf8(filters[i].label));
        dialog.selectNameFilter(dialog.nameFilters().at(i));
        QStringList matched;
        // Each file is counted once, at its first matching pattern. The regular expression here is
        // case-sensitive, so any tolerance of letter case must come from the patterns themselves.
        for (const QString &name : QDir(tree.root()).entryList(QDir::Files, QDir::Name)) {
            for (const QString &pattern : model->nameFilters()) {
                if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch()) {
                    matched.append(name);
                    break;
                }
            }
        }
        EXPECT_EQ(matched, filters[i].matched) << filters[i].label;
    }
}

TEST(LocalPaths, OnlyLocalFilesInTheOrderDelivered)
{
    // Only file URLs survive, in the order given. %20 is decoded to a space, and a # placed by
    // fromLocalFile stays part of the path.
    const QList<QUrl> urls{QUrl("file:///home/b.avi"), QUrl("https://example.org/c.avi"),
                           QUrl("file:///home/a%20b/"), QUrl("smb://server/share/d.avi"),
                           QUrl::fromLocalFile("/x/#1.avi")};
    EXPECT_EQ(localPathsOf(urls), (QStringList{"/home/b.avi", "/home/a b/", "/x/#1.avi"}));
}

class FolderTree : public ::testing::Test
{
protected:
    // Deferred reports are collected rather than shown, so takeReports can later prove none were
    // raised.
    FolderTree() { control = std::make_unique<ScanControl>(ScanControl::Reports::Defer); }
    QStringList filesIn(const QString &folder, const QString &extension)
    {
        // Each call makes its own ScanTrap bound to the shared control.
        ScanTrap trap(location::addAllInFolder, *control);
        return tree.relative(filesInFolderTree(folder, extension, trap, *control));
    }

    Tree tree;
    std::unique_ptr<ScanControl> control;
};

TEST_F(FolderTree, ExtensionAnswerIsTakenExactlyAsTyped)
{
    tree.files({"V/a.txt", "V/b.avi", "V/B.TXT", "V/~draft.txt", "V/sub/c.txt", "V/sub/deeper/d.txt", "V/noext"});
    tree.file("V/._e.txt");          // hidden, writable: the side files other systems leave
    tree.file("V/.f.txt", 0444);     // hidden but read-only: taken
    tree.file("V/locked.txt", 0000); // root opens it anyway, others cannot
    const bool root = ::geteuid() == 0;

    // Files sort within a folder without regard to case (.f, a, B, locked), and subfolder contents
    // follow. The ~draft file and the writable ._e side file are left out, while the read-only
    // hidden file is kept.
    QStringList txt{"V/.f.txt", "V/a.txt", "V/B.TXT"};
    if (root)
        txt.append("V/locked.txt");
    txt += QStringList{"V/sub/c.txt", "V/sub/deeper/d.txt"};
    EXPECT_EQ(filesIn(tree.path("V"), "txt"), txt);

    QStringList all{"V/.f.txt", "V/a.txt", "V/b.avi", "V/B.TXT"};
    if (root)
        all.append("V/locked.txt");
    all += QStringList{"V/noext", "V/sub/c.txt", "V/sub/deeper/d.txt"};
    EXPECT_EQ(filesIn(tree.path("V"), "*"), all);

    // The answer is used as typed, so a leading dot or space matches nothing, ? works as a
    // wildcard, and txt still took B.TXT.
    EXPECT_EQ(filesIn(tree.path("V"), ".avi"), QStringList()); // "*..avi"
    EXPECT_EQ(filesIn(tree.path("V"), " avi"), QStringList());
    EXPECT_EQ(filesIn(tree.path("V"), "a?i"), QStringList{"V/b.avi"});
    // A folder that does not exist gives no files and raises no report.
    EXPECT_EQ(filesIn(tree.path("gone"), "avi"), QStringList());
    EXPECT_TRUE(control->takeReports().isEmpty());
}

TEST_F(FolderTree, SubfolderEntriesComeInScanOrderAsTheScanFormsThem)
{
    tree.folder("V/A/B");
    tree.folder("V/C");
    tree.folder("V/A/B2");
    // The listing is breadth-first: the chosen folder, then its children, then theirs. So B and B2
    // follow C even though B was made first, and every entry ends in /.
    EXPECT_EQ(tree.relative(subfolderEntries(tree.path("V"), *control)),
              (QStringList{"V/", "V/A/", "V/C/", "V/A/B/", "V/A/B2/"}));
    // A folder that vanished after it was chosen is still listed, alone.
    EXPECT_EQ(tree.relative(subfolderEntries(tree.path("gone"), *control)), QStringList{"gone/"});
}

TEST_F(FolderTree, DropsOnTheFileListTakeFolderContentsAndPlainPaths)
{
    tree.files({"one/a.avi", "one/notes.txt", "one/~tmp.avi", "one/in/b.mkv", "two/c.avi", "loose.txt"});
    tree.file("one/._a.avi");
    const QStringList dropped{tree.path("loose.txt"), tree.path("one"), tree.path("two/"), tree.path("missing.avi")};
    // Folders expand to their files in scan order with ~ and ._ files skipped. Plain and missing
    // paths stay as dropped, and the drop order is kept.
    EXPECT_EQ(tree.relative(fileListDropEntries(dropped, *control)),
              (QStringList{"loose.txt", "one/a.avi", "one/notes.txt", "one/in/b.mkv", "two/c.avi", "missing.avi"}));
}

TEST_F(FolderTree, DropsOnTheFolderListSplitIntoFoldersAndFiles)
{
    tree.files({"one/a.avi", "clip.avi"});
    const FolderListDrop drop =
        folderListDropEntries({tree.path("one"), tree.path("clip.avi"), tree.path("one//")}, *control);
    // A folder dropped with doubled slashes still becomes one entry with a single separator, and
    // duplicates are kept.
    EXPECT_EQ(tree.relative(drop.folderEntries), (QStringList{"one/", "one/"}));
    EXPECT_EQ(tree.relative(drop.fileEntries), QStringList{"clip.avi"});
}
