/*
 * Drives ListEditor through the EditingRig fixture: its button handlers, drops on both lists,
 * keys, double-clicks, and the mouse drag that reorders the file list. Tests queue answers on the
 * dialog, picker and prompt fakes before calling a handler, then check list texts, the rebuild and
 * busy counters, stored settings and shown boxes. Folder walks and drops finish asynchronously, so
 * those tests call settle() before checking. Drag tests show the window first so rows have real
 * rectangles; ListEditorTest builds the Qt events a real drag, drop, key or double-click would
 * deliver.
 */
#include "adding.h"
#include "editingrig.h"
#include "programinfo.h"
#include "testpaths.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

using namespace tessa;
using namespace tessa::testing;
using settings::Key;

namespace {

class ListEditorTest : public EditingRig
{
protected:
    // Sends a drag over `list` carrying `urls`; true when the list would take it.
    bool dragOver(QTreeWidget *list, const QList<QUrl> &urls)
    {
        // The enter carries both copy and move; the list takes the drag only if it accepts the
        // event and leaves a drop action other than Ignore.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        return enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction;
    }

    // A drag over the list released there, as a file manager delivers it.
    void drop(QTreeWidget *list, const QList<QUrl> &urls)
    {
        // The enter comes first, as from a file manager, so the list has taken the drag before the
        // drop arrives.
        dragOver(list, urls);
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &event);
    }

    void key(QTreeWidget *list, int code, bool autoRepeat = false)
    {
        // autoRepeat marks a key held down, as a keyboard sends after the first press.
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(), autoRepeat);
        QCoreApplication::sendEvent(list, &press);
    }

    void select(QTreeWidget *list, int row) { list->setCurrentItem(list->topLevelItem(row)); }

    // A double-click on `row`, or below the entries for -1.
    void doubleClick(QTreeWidget *list, int row = -1)
    {
        // Row -1 aims 5 px above the viewport's bottom-left corner, below the entries in a short
        // list.
        const QPoint at = row >= 0 ? list->visualItemRect(list->topLevelItem(row)).center()
                                   : QPoint(5, list->viewport()->height() - 5);
        // A real double-click starts with a click, which selects the entry under the pointer.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    QPoint centreOf(int row) const { return fileList->visualItemRect(fileList->topLevelItem(row)).center(); }

    // A move with the left button held, at `screenY` on the screen.
    void dragTo(QPoint at, int screenY = 330)
    {
        // The local position picks the row under the pointer; the global y, the pointer's height
        // on the screen, decides scrolling, and the default 330 lies in the band that scrolls
        // neither way.
        QMouseEvent move(QEvent::MouseMove, at, QPointF(at.x(), screenY), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(fileList->viewport(), &move);
    }

    void showWindow()
    {
        // Rows only have usable visual rectangles once the window is shown and exposed.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

TEST_F(ListEditorTest, AddVideoFilesTakesOneAsItIsAndSeveralAsFolderAndNames)
{
    // Three dialog answers: one path is added as chosen, double slash kept; then two and two more
    // are appended in order; each accepted choice rebuilds once.
    fileDialog.answers = {{"/v//a.avi"}, {"/v/b.avi", "/v/c.MOV"}, {"/a.avi", "/b.avi"}};
    editor->PushButton1_Click();
    editor->PushButton1_Click();
    editor->PushButton1_Click();
    EXPECT_EQ(files(), (QStringList{"/v//a.avi", "/v/b.avi", "/v/c.MOV", "/a.avi", "/b.avi"}));
    EXPECT_EQ(rebuilds, 3);
    EXPECT_EQ(fileDialog.titles.value(0), QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files"));
    EXPECT_EQ(fileDialog.filters.value(0), videoFileDialogFilter());

    // Cancelled: nothing added, no rebuild.
    editor->PushButton1_Click();
    EXPECT_EQ(files().size(), 5);
    EXPECT_EQ(rebuilds, 3);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(ListEditorTest, AddVideoFilesRefusesSelectionsTooLargeForTheDialog)
{
    QStringList chosen;
    // 2000 names of about 30 characters each, a selection the handler rejects with one box, no
    // icon and the program's title.
    for (int i = 0; i < 2000; ++i)
        chosen.append(QStringLiteral("/videos/clip number %1.avi").arg(i));
    fileDialog.answers = {chosen};
    editor->PushButton1_Click();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(rebuilds, 0);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button."));
    EXPECT_EQ(boxes.shown[0].title, AppTitle());
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::None);
}

TEST_F(ListEditorTest, AddFolderAppendsEachChoiceAndRemembersIt)
{
    // The first pick starts at the stored last folder, not the in-memory lastFolderPath; each pick
    // then becomes the next start.
    settings::save(Key::LastFolder, QStringLiteral("/stored/start"));
    lastFolderPath = QStringLiteral("/stale/in/memory");
    picker.answers = {"/home/v", "/home/v", "/"};
    editor->PushButton15_Click();
    EXPECT_EQ(picker.startFolders.value(0), QStringLiteral("/stored/start"));
    EXPECT_EQ(picker.prompts.value(0), QStringLiteral("Please select folder:"));
    editor->PushButton15_Click();
    EXPECT_EQ(picker.startFolders.value(1), QStringLiteral("/home/v"));
    editor->PushButton15_Click();
    // Folders get a trailing slash, "/" stays "/", and a folder picked twice is listed twice.
    EXPECT_EQ(folders(), (QStringList{"/home/v/", "/home/v/", "/"}));
    EXPECT_EQ(lastFolderPath, QStringLiteral("/"));
    EXPECT_EQ(settings::read(Key::LastFolder), QStringLiteral("/"));
    EXPECT_EQ(rebuilds, 3);
    // Picking a folder leaves the busy depth at zero.
    EXPECT_EQ(busy, 0);

    // Cancelled: nothing added or stored, but the rebuild still runs.
    editor->PushButton15_Click();
    EXPECT_EQ(folders().size(), 3);
    EXPECT_EQ(settings::read(Key::LastFolder), QStringLiteral("/"));
    EXPECT_EQ(rebuilds, 4);
}

TEST_F(ListEditorTest, AddAllSubfoldersListsEveryFolderInScanOrderInOneStep)
{
    Tree tree;
    tree.folder("V/A/B");
    tree.folder("V/C");
    picker.answers = {tree.path("V")};
    // The walk runs in the background with busy held at one until its results are applied
    // together.
    editor->PushButton21_Click();
    EXPECT_EQ(busy, 1);
    EXPECT_TRUE(folders().isEmpty()); // nothing half-added while the walk runs
    settle();
    // The chosen folder, then its children, then grandchildren: V, V/A, V/C, V/A/B.
    EXPECT_EQ(tree.relative(folders()), (QStringList{"V/", "V/A/", "V/C/", "V/A/B/"}));
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(settings::read(Key::LastFolder), tree.path("V"));

    editor->PushButton21_Click(); // cancelled
    EXPECT_EQ(folders().size(), 4);
    // The cancelled pick added nothing yet still rebuilt.
    EXPECT_EQ(rebuilds, 2);
}

TEST_F(ListEditorTest, AddAllVideoFilesAsksForTheExtensionAndWalksTheFolder)
{
    Tree tree;
    // ~d.txt is skipped even under "*", and c.txt is found in the subfolder, so the walk goes into
    // subfolders.
    tree.files({"V/a.txt", "V/b.avi", "V/sub/c.txt", "V/~d.txt"});
    picker.answers = {tree.path("V"), tree.path("V")};
    // The first prompt proposes the stored default, avi; the second proposes the previous answer,
    // txt.
    prompt.answers = {"txt", "*"};

    editor->PushButton3_Click();
    settle();
    EXPECT_EQ(tree.relative(files()), (QStringList{"V/a.txt", "V/sub/c.txt"}));
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].title, AppTitle());
    EXPECT_EQ(prompt.asked[0].prompt,
              QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all "
                             "doc files, etc.)"));
    EXPECT_EQ(prompt.asked[0].proposal, QStringLiteral("avi"));
    EXPECT_EQ(rebuilds, 1);

    editor->PushButton3_Click();
    settle();
    EXPECT_EQ(prompt.asked[1].proposal, QStringLiteral("txt"));
    // The second walk appends to the first, so the txt files appear twice; "*" adds b.avi but
    // still not ~d.txt.
    EXPECT_EQ(tree.relative(files()), (QStringList{"V/a.txt", "V/sub/c.txt", "V/a.txt", "V/b.avi", "V/sub/c.txt"}));
    EXPECT_EQ(settings::read(Key::LastExtension), QStringLiteral("*"));
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(busy, 0);
}

TEST_F(ListEditorTest, AddAllVideoFilesCancelPaths)
{
    // No answer: nothing stored, no picker, no rebuild.
    editor->PushButton3_Click();
    EXPECT_EQ(picker.prompts.size(), 0);
    // Still the default, since no answer was given.
    EXPECT_EQ(settings::read(Key::LastExtension), QStringLiteral("avi"));
    EXPECT_EQ(rebuilds, 0);

    // An answer, then the picker cancelled: the answer is kept and the rebuild runs.
    prompt.answers = {" mp4 "};
    editor->PushButton3_Click();
    EXPECT_EQ(settings::read(Key::LastExtension), QStringLiteral(" mp4 "));
    EXPECT_EQ(picker.prompts.size(), 1);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(busy, 0);
}

TEST_F(ListEditorTest, DropsOnTheFileList)
{
    Tree tree;
    tree.files({"F/a.avi", "F/sub/b.txt", "notes.txt"});
    // A web URL in the mix does not stop the drag; a drag with no local URL, or no URL at all, is
    // refused.
    const QList<QUrl> urls{QUrl::fromLocalFile(tree.path("notes.txt")), QUrl("https://example.org/x.avi"),
                           QUrl::fromLocalFile(tree.path("F"))};
    EXPECT_TRUE(dragOver(fileList, urls));
    EXPECT_FALSE(dragOver(fileList, {QUrl("https://example.org/x.avi")}));
    EXPECT_FALSE(dragOver(fileList, {}));

    drop(fileList, urls);
    settle();
    // Drop order: the loose file first, then the folder's files, the subfolder's included; the web
    // URL is ignored.
    EXPECT_EQ(tree.relative(files()), (QStringList{"notes.txt", "F/a.avi", "F/sub/b.txt"}));
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(busy, 0);

    drop(fileList, {QUrl("https://example.org/x.avi")}); // nothing local: nothing happens
    settle();
    EXPECT_EQ(files().size(), 3);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(ListEditorTest, DropsOnTheFolderListAddFoldersThereAndFilesToTheFileList)
{
    Tree tree;
    tree.files({"F/a.avi", "G/b.avi", "loose.mp4"});
    // G with a trailing slash lists the same as F without; the loose file goes to the file list,
    // all for one rebuild.
    const QList<QUrl> urls{QUrl::fromLocalFile(tree.path("F")), QUrl::fromLocalFile(tree.path("loose.mp4")),
                           QUrl::fromLocalFile(tree.path("G") + "/")};
    EXPECT_TRUE(dragOver(folderList, urls));
    EXPECT_FALSE(dragOver(folderList, {QUrl("ftp://example.org/")}));
    drop(folderList, urls);
    settle();
    EXPECT_EQ(tree.relative(folders()), (QStringList{"F/", "G/"}));
    EXPECT_EQ(tree.relative(files()), QStringList{"loose.mp4"});
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(ListEditorTest, AHugeDropArrivesInOneStepInTheOrderOfTheDrops)
{
    Tree tree;
    QStringList names;
    // 3000 files in one folder plus 2000 paths that do not exist, dropped one after the other.
    for (int i = 0; i < 3000; ++i)
        names.append(QStringLiteral("big/clip%1.avi").arg(i));
    tree.files(names);
    QList<QUrl> plain;
    for (int i = 0; i < 2000; ++i)
        plain.append(QUrl::fromLocalFile(tree.path(QStringLiteral("elsewhere/%1.avi").arg(i))));

    int sizesSeen = 0;
    // Keeps the file count seen when the last operation was applied.
    QObject::connect(editor.get(), &ListEditor::operationApplied, [&] { sizesSeen = fileList->topLevelItemCount(); });
    drop(fileList, {QUrl::fromLocalFile(tree.path("big"))});
    drop(fileList, plain);
    // Nothing shows straight after the drops; entries appear only when an operation is applied.
    EXPECT_TRUE(files().isEmpty());
    settle();
    ASSERT_EQ(files().size(), 5000);
    EXPECT_EQ(sizesSeen, 5000);
    EXPECT_EQ(tree.relative(files()).first(), QStringLiteral("big/clip0.avi"));
    EXPECT_EQ(tree.relative(files()).value(2999), QStringLiteral("big/clip2999.avi"));
    // Row 3000 is the first plain path, so the second drop's entries follow all of the first's.
    EXPECT_EQ(tree.relative(files()).value(3000), QStringLiteral("elsewhere/0.avi"));
    EXPECT_EQ(rebuilds, 2);
}

TEST_F(ListEditorTest, RemovalByDoubleClickAndDelete)
{
    showWindow();
    fill(*fileList, {"a", "b", "c"});
    fill(*folderList, {"/f/", "/g/"});

    // Double-clicking an entry removes it and rebuilds once.
    doubleClick(fileList, 1);
    EXPECT_EQ(files(), (QStringList{"a", "c"}));
    EXPECT_EQ(rebuilds, 1);

    select(folderList, 0);
    key(folderList, Qt::Key_Delete);
    EXPECT_EQ(folders(), QStringList{"/g/"});
    EXPECT_EQ(rebuilds, 2);
    // Other keys in the folder list do not rebuild.
    key(folderList, Qt::Key_Down);
    key(folderList, Qt::Key_A);
    EXPECT_EQ(rebuilds, 2);

    doubleClick(folderList, 0);
    EXPECT_TRUE(folders().isEmpty());
    EXPECT_EQ(rebuilds, 3);
    // An empty list: nothing to remove, the rebuild still runs.
    doubleClick(folderList);
    EXPECT_EQ(rebuilds, 4);
}

TEST_F(ListEditorTest, RemovalAndClearingAreRefusedWhileBusyButStillRebuild)
{
    showWindow();
    fill(*fileList, {"a", "b"});
    fill(*folderList, {"/f/"});
    select(fileList, 0);
    select(folderList, 0);
    // A busy depth of one makes each of the four removals refuse, yet each still rebuilds.
    busy = 1;
    doubleClick(fileList, 0);
    key(fileList, Qt::Key_Delete);
    doubleClick(folderList, 0);
    editor->PushButton4_Click();
    EXPECT_EQ(files(), (QStringList{"a", "b"}));
    EXPECT_EQ(folders(), QStringList{"/f/"});
    EXPECT_EQ(rebuilds, 4);
    busy = 0;

    editor->PushButton4_Click();
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(folders(), QStringList{"/f/"}); // "Clear List" leaves the folders
    EXPECT_EQ(rebuilds, 5);
}

TEST_F(ListEditorTest, NoSelectionRemovesNothing)
{
    fill(*fileList, {"a", "b"});
    // No selection and no current item: Delete removes nothing but still rebuilds once.
    fileList->clearSelection();
    fileList->setCurrentItem(nullptr);
    key(fileList, Qt::Key_Delete);
    EXPECT_EQ(files(), (QStringList{"a", "b"}));
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(ListEditorTest, EveryKeyInTheFileListRebuildsAndAHeldKeyOnlyOnceMore)
{
    fill(*fileList, {"a", "b", "c"});
    select(fileList, 0);
    key(fileList, Qt::Key_Down);
    key(fileList, Qt::Key_A);
    EXPECT_EQ(rebuilds, 2);

    // Held down: the first press rebuilds at once, its forty repeats once more afterwards.
    key(fileList, Qt::Key_Up);
    for (int i = 0; i < 40; ++i)
        key(fileList, Qt::Key_Up, true);
    EXPECT_EQ(rebuilds, 3);
    // The repeats leave one rebuild pending, run later from the event loop.
    EXPECT_TRUE(editor->keyRebuildPending());
    EXPECT_TRUE(waitUntil([&] { return rebuilds == 4; }));
    EXPECT_FALSE(editor->keyRebuildPending());
}

TEST_F(ListEditorTest, DraggingMovesTheEntryOnePlaceAtATime)
{
    showWindow();
    fill(*fileList, {"A", "B", "C", "D"});
    // The press records the row under the pointer as the dragged row.
    QTest::mousePress(fileList->viewport(), Qt::LeftButton, {}, centreOf(1));
    EXPECT_TRUE(editor->mouseIsDown());
    EXPECT_EQ(editor->draggedRow(), 1);

    dragTo(centreOf(2));
    dragTo(centreOf(3));
    // Each move over another entry swaps the dragged text one place; the moved entry stays current
    // and selected.
    EXPECT_EQ(files(), (QStringList{"A", "C", "D", "B"}));
    EXPECT_EQ(fileList->currentItem(), fileList->topLevelItem(3));
    EXPECT_TRUE(fileList->topLevelItem(3)->isSelected());
    dragTo(centreOf(2));
    EXPECT_EQ(files(), (QStringList{"A", "C", "B", "D"}));
    EXPECT_EQ(rebuilds, 0) << "no rebuild while the entry is on its way";

    // Released outside the list: the drag ends all the same, and the PlayList takes the order.
    QTest::mouseRelease(fileList->viewport(), Qt::LeftButton, {}, QPoint(-50, -50));
    EXPECT_FALSE(editor->mouseIsDown());
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(filesAtRebuild, (QStringList{"A", "C", "B", "D"}));
    // After the release, moves neither reorder nor rebuild.
    dragTo(centreOf(0));
    EXPECT_EQ(files(), (QStringList{"A", "C", "B", "D"}));
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(ListEditorTest, DraggingOverTheSameTextOrOutsideTheListMovesNothing)
{
    showWindow();
    fill(*fileList, {"A", "B", "B", "C"});
    QTest::mousePress(fileList->viewport(), Qt::LeftButton, {}, centreOf(1));
    // Over an entry with the same text nothing swaps; left of the list there is no entry at all.
    dragTo(centreOf(2));
    EXPECT_EQ(files(), (QStringList{"A", "B", "B", "C"}));
    dragTo(QPoint(-20, centreOf(3).y()));
    EXPECT_EQ(files(), (QStringList{"A", "B", "B", "C"}));
    QTest::mouseRelease(fileList->viewport(), Qt::LeftButton, {}, centreOf(1));
    EXPECT_EQ(rebuilds, 0) << "nothing moved, nothing to rebuild";
}

TEST_F(ListEditorTest, DraggingScrollsByThePointersPlaceOnTheScreen)
{
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many.append(QStringLiteral("clip %1").arg(i));
    fill(*fileList, many);
    // 140 px shows only a few of the 60 rows, so scrolling can be seen.
    fileList->setFixedHeight(140);
    showWindow();
    const auto visible = [&](int row) {
        return fileList->viewport()->rect().contains(fileList->visualItemRect(fileList->topLevelItem(row)));
    };

    // Low on the screen: the entry below the target comes into view.
    fileList->scrollToItem(fileList->topLevelItem(20), QAbstractItemView::PositionAtTop);
    int last = 20;
    while (visible(last + 1))
        ++last;
    QTest::mousePress(fileList->viewport(), Qt::LeftButton, {}, centreOf(last));
    ASSERT_FALSE(visible(last + 1));
    dragTo(centreOf(last), 400);
    EXPECT_TRUE(visible(last + 1));
    QTest::mouseRelease(fileList->viewport(), Qt::LeftButton, {}, centreOf(last));

    // High on the screen: the entry above the target.
    fileList->scrollToItem(fileList->topLevelItem(30), QAbstractItemView::PositionAtTop);
    // With row 30 at the top, 29 is hidden; y 200, high on the screen, reveals it.
    QTest::mousePress(fileList->viewport(), Qt::LeftButton, {}, centreOf(30));
    ASSERT_FALSE(visible(29));
    dragTo(centreOf(30), 200);
    EXPECT_TRUE(visible(29));
    QTest::mouseRelease(fileList->viewport(), Qt::LeftButton, {}, centreOf(30));

    // In the band between, nothing scrolls.
    fileList->scrollToItem(fileList->topLevelItem(30), QAbstractItemView::PositionAtTop);
    QTest::mousePress(fileList->viewport(), Qt::LeftButton, {}, centreOf(30));
    // y 330 lies in the middle band, so 29 stays hidden.
    dragTo(centreOf(30), 330);
    EXPECT_FALSE(visible(29));
    QTest::mouseRelease(fileList->viewport(), Qt::LeftButton, {}, centreOf(30));
}

TEST_F(ListEditorTest, TheDragPointerComesFromTheProgramFolder)
{
    showWindow();
    fill(*fileList, {"A", "B"});
    Tree folder;
    // The drag pointer is looked up in this folder when the button goes down.
    setProgramFolder(folder.root());
    // Without "drag.ico" the standard arrow.
    QTest::mousePress(fileList->viewport(), Qt::LeftButton, {}, centreOf(0));
    EXPECT_EQ(fileList->viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseRelease(fileList->viewport(), Qt::LeftButton, {}, centreOf(0));
    // After release the viewport has no cursor of its own.
    EXPECT_FALSE(fileList->viewport()->testAttribute(Qt::WA_SetCursor));

    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSA_SOURCE_DIR "/resources/drag.ico"), folder.path("drag.ico")));
    QTest::mousePress(fileList->viewport(), Qt::LeftButton, {}, centreOf(1));
    EXPECT_EQ(fileList->viewport()->cursor().shape(), Qt::BitmapCursor);
    // The bitmap pointer's hot spot is (1, 1).
    EXPECT_EQ(fileList->viewport()->cursor().hotSpot(), QPoint(1, 1));
    QTest::mouseRelease(fileList->viewport(), Qt::LeftButton, {}, centreOf(1));
    EXPECT_FALSE(fileList->viewport()->testAttribute(Qt::WA_SetCursor));
    // Cleared so later tests do not look in this folder.
    setProgramFolder(QString());
}


TEST_F(ListEditorTest, ClosingMidWalkEndsCleanly)
{
    Tree tree;
    // 200 nested chains make a walk that is still running when the editor is destroyed.
    for (int i = 0; i < 200; ++i)
        tree.folder(QStringLiteral("V/%1/a/b").arg(i));
    picker.answers = {tree.path("V")};
    editor->PushButton21_Click();
    editor.reset(); // cancels the walk and waits for it
    // Any queued result would be delivered here; none comes, so no folders and no rebuild.
    QCoreApplication::processEvents();
    EXPECT_TRUE(folders().isEmpty());
    EXPECT_EQ(rebuilds, 0);
}
