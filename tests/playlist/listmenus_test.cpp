/*
 * Tests the editor's context menus for the file list and the folder list. It checks which entries
 * are enabled for the lists' contents, selection and busy count, and that Remove, Clear List and
 * Remove All change the lists and count rebuilds. It also checks that a right-button press opens
 * the menu and ends the mouse-down state, and that Open Play List and Save File List As use the
 * fake dialogs and report problems in message boxes. ListMenusTest builds on EditingRig, whose
 * editor, lists, busy and rebuilds counters, boxes and file dialog the tests drive; it adds a fake
 * save dialog and two helpers for reading menus.
 */
#include "adding.h"
#include "editingrig.h"
#include "playlistfile.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

using namespace tessa;
using namespace tessa::testing;

namespace {

class ListMenusTest : public EditingRig
{
protected:
    // Returns the first action whose text matches exactly. If none matches, it records a non-fatal
    // failure and returns null, so a test that calls trigger() on the result relies on the entry
    // being there.
    QAction *action(QMenu *menu, const QString &text)
    {
        for (QAction *candidate : menu->actions()) {
            if (candidate->text() == text)
                return candidate;
        }
        ADD_FAILURE() << "no action " << text.toStdString();
        return nullptr;
    }

    // The menu's entries as "text" or "text (off)" for a disabled one, after it was asked for.
    QStringList shownMenu(QTreeWidget *list)
    {
        // The enabled state read below is the state after showListMenu for the current lists and
        // busy count; the menu is closed at once and only its actions are inspected.
        editor->showListMenu(list, QPoint(5, 5));
        // Any list other than fileList is taken to be the folder list.
        QMenu *menu = list == fileList ? editor->fileListMenu() : editor->folderListMenu();
        menu->close();
        QStringList entries;
        for (const QAction *entry : menu->actions()) {
            // Separators are skipped, so the expected lists name only the actions.
            if (!entry->isSeparator())
                entries.append(entry->text() + (entry->isEnabled() ? QString() : QStringLiteral(" (off)")));
        }
        return entries;
    }

    // Creates the file through the tree first, so its folders exist, then overwrites it with the
    // given bytes and returns its full path; a failed open is recorded but the path is still
    // returned.
    QString writeFile(const Tree &tree, const QString &relative, const QByteArray &content)
    {
        tree.file(relative);
        QFile file(tree.path(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return tree.path(relative);
    }

    // Stands in for the save dialog: its answers are returned in turn, and it records the titles,
    // filters and default suffixes it was shown.
    FakeFileSaveDialog saveDialog;
};

} // namespace

// A nonzero busy count turns off every entry that removes something, while Open Play List and Save
// File List As stay on; with no entries, saving and clearing are off too.
TEST_F(ListMenusTest, EntriesAreOfferedWhereTheyCanAct)
{
    const struct
    {
        const char *what;
        QStringList files;
        QStringList folders;
        bool selected;
        int busy;
        QStringList fileMenu;
        QStringList folderMenu;
    } cases[] = {
        {"empty lists", {}, {}, false, 0,
         {"Open Play List...", "Save File List As... (off)", "Remove (off)", "Clear List (off)"},
         {"Remove (off)", "Remove All (off)"}},
        {"entries, none selected", {"/v/a.avi"}, {"/f/"}, false, 0,
         {"Open Play List...", "Save File List As...", "Remove (off)", "Clear List"}, {"Remove (off)", "Remove All"}},
        {"entries selected", {"/v/a.avi"}, {"/f/"}, true, 0,
         {"Open Play List...", "Save File List As...", "Remove", "Clear List"}, {"Remove", "Remove All"}},
        {"busy: nothing is removed", {"/v/a.avi"}, {"/f/"}, true, 1,
         {"Open Play List...", "Save File List As...", "Remove (off)", "Clear List (off)"},
         {"Remove (off)", "Remove All (off)"}},
    };
    // All cases share one fixture and run in order, so each case starts from the lists and
    // selection the previous one left before fill replaces them.
    for (const auto &c : cases) {
        fill(*fileList, c.files);
        fill(*folderList, c.folders);
        if (c.selected) {
            fileList->setCurrentItem(fileList->topLevelItem(0));
            folderList->setCurrentItem(folderList->topLevelItem(0));
        }
        busy = c.busy;
        EXPECT_EQ(shownMenu(fileList), c.fileMenu) << c.what;
        EXPECT_EQ(shownMenu(folderList), c.folderMenu) << c.what;
    }
}

// Remove acts only on the current entry: index 1 in the file list (b.avi) and index 0 in the
// folder list (/f/); each removal counts one rebuild, which gives 2.
TEST_F(ListMenusTest, RemoveClearAndRemoveAllActAsTheKeysAndButtonsDo)
{
    fill(*fileList, {"/v/a.avi", "/v/b.avi", "/v/c.avi"});
    fill(*folderList, {"/f/", "/g/"});
    fileList->setCurrentItem(fileList->topLevelItem(1));
    folderList->setCurrentItem(folderList->topLevelItem(0));
    action(editor->fileListMenu(), "Remove")->trigger();
    EXPECT_EQ(files(), (QStringList{"/v/a.avi", "/v/c.avi"}));
    action(editor->folderListMenu(), "Remove")->trigger();
    EXPECT_EQ(folders(), QStringList{"/g/"});
    EXPECT_EQ(rebuilds, 2);

    // While busy nothing is removed, and the rebuild still comes, as after "Clear List".
    busy = 1;
    // Called directly while busy: the folders stay as they are, yet rebuilds still goes from 2 to
    // 3.
    editor->removeAllFolders();
    EXPECT_EQ(folders(), QStringList{"/g/"});
    EXPECT_EQ(rebuilds, 3);
    busy = 0;
    // Remove All and Clear List each add one rebuild, taking the count from 3 to 5.
    action(editor->folderListMenu(), "Remove All")->trigger();
    action(editor->fileListMenu(), "Clear List")->trigger();
    EXPECT_TRUE(folders().isEmpty());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(rebuilds, 5);
}

// A right press over the second entry must make it current and set the mouse-down state; the
// context-menu event must then show the menu and clear both that state and the drag cursor, so
// that Remove acts on the entry under the pointer.
TEST_F(ListMenusTest, TheRightButtonOpensTheMenuAndEndsTheDragItBegan)
{
    fill(*fileList, {"/v/a.avi", "/v/b.avi"});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint at = fileList->visualItemRect(fileList->topLevelItem(1)).center();
    QTest::mousePress(fileList->viewport(), Qt::RightButton, {}, at);
    EXPECT_TRUE(editor->mouseIsDown());
    EXPECT_EQ(fileList->currentItem(), fileList->topLevelItem(1)) << "the entry under the pointer is the one removed";
    // The event is sent straight to the viewport, with the global position mapped from the same
    // point, rather than being produced by the platform.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, fileList->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(fileList->viewport(), &request);
    // The menu may not be visible as soon as the event returns, so this polls for up to 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->fileListMenu()->isVisible(); }, 5000));
    EXPECT_FALSE(editor->mouseIsDown());
    EXPECT_FALSE(fileList->viewport()->testAttribute(Qt::WA_SetCursor)) << "the drag pointer is gone";
    action(editor->fileListMenu(), "Remove")->trigger();
    editor->fileListMenu()->close();
    EXPECT_EQ(files(), QStringList{"/v/a.avi"});
}

// The list has a header, a present file, a missing file, a folder and an http URL. Relative
// entries resolve from lists/, so ../a.mp4 is the tree's a.mp4 and ../sub is its folder. The
// missing file and the URL together make the "2 ... left out". huge.m3u8 is one byte over
// kMaxPlayListBytes, so it gets its own box, and the caller adds the period after the reader's
// error text.
TEST_F(ListMenusTest, OpenPlayListAddsItsEntriesAndSaysWhatWasLeftOut)
{
    Tree tree;
    tree.files({"a.mp4", "sub/b.avi"});
    const QString list = writeFile(tree, "lists/list.m3u", "#EXTM3U\n../a.mp4\n../missing.avi\n../sub\nhttp://x/y.mp4\n");
    const QString huge = tree.path("huge.m3u8");
    tree.file("huge.m3u8");
    // Resizing the empty file sets its length without writing any content.
    ASSERT_TRUE(QFile::resize(huge, kMaxPlayListBytes + 1));
    fill(*fileList, {"/v/first.avi"});

    // A single dialog answer holding two chosen files, so both are read in one operation.
    fileDialog.answers = {{list, huge}};
    action(editor->fileListMenu(), "Open Play List...")->trigger();
    // busy rises as soon as the action runs and falls back only once settle() has let the
    // off-thread lookup finish.
    EXPECT_EQ(busy, 1) << "the entries are looked up off the UI thread";
    settle();
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(files(), (QStringList{"/v/first.avi", tree.path("a.mp4")}));
    EXPECT_EQ(folders(), QStringList{tree.path("sub/")});
    // Both lists changed, but the whole open gives just one rebuild.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("The play list \"%1\" could not be read: Larger than 64 MB.").arg(huge),
                           "2 of the play list entries could not be found or read and were left out."}));
    EXPECT_EQ(fileDialog.titles.value(0), QStringLiteral("Open Play List"));
    EXPECT_EQ(fileDialog.filters.value(0), playListOpenFilter());

    // Cancelled: nothing happens.
    action(editor->fileListMenu(), "Open Play List...")->trigger();
    // With no dialog answers left, the dialog counts as cancelled: no work starts and rebuilds
    // stays at 1.
    EXPECT_FALSE(editor->isWorking());
    EXPECT_EQ(rebuilds, 1);
}

// The first save must write exactly playListContent of the entries, including a name with blanks
// and one with non-ASCII letters. The second save targets a folder that does not exist and must
// show one box: the fixed prefix followed by the reason.
TEST_F(ListMenusTest, SaveFileListAsWritesThePlayListOrSaysWhyNot)
{
    Tree tree;
    const QStringList entries{"/v/with blanks.mp4", QStringLiteral("/v/ünï.mkv"), "/v/a.avi"};
    fill(*fileList, entries);
    const QString target = tree.path("saved.m3u8");
    saveDialog.answers = {target, tree.path("missing/saved.m3u8")};

    action(editor->fileListMenu(), "Save File List As...")->trigger();
    settle();
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), playListContent(entries));
    EXPECT_EQ(saveDialog.titles.value(0), QStringLiteral("Save File List As"));
    EXPECT_EQ(saveDialog.filters.value(0), playListSaveFilter());
    // m3u8 is offered as the default suffix, so a name typed without an extension gets it.
    EXPECT_EQ(saveDialog.suffixes.value(0), QStringLiteral("m3u8"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(rebuilds, 0) << "saving changes no list";

    action(editor->fileListMenu(), "Save File List As...")->trigger();
    settle();
    // Only the failed second save shows a box; the first one showed none.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("The file list could not be saved: ")))
        << qPrintable(boxes.shown[0].text);
}
