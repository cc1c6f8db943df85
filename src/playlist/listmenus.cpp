// The context menus of the file list and the folder list.

#include "listeditor.h"

#include "adding.h"
#include "dialogs.h"
#include "givenpaths.h"
#include "listeditoroperation.h"
#include "messageboxes.h"
#include "playlistfile.h"
#include "programinfo.h"

#include <QMenu>
#include <QTreeWidget>

namespace tessa {

namespace {

// Returns column 0 of each top-level entry in row order; an empty list gives an empty result,
// which saveFileListAs takes as nothing to save.
QStringList entriesOf(const QTreeWidget *list)
{
    QStringList texts;
    texts.reserve(list->topLevelItemCount());
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(0));
    return texts;
}

bool hasSelection(const QTreeWidget *list)
{
    return !list->selectedItems().isEmpty();
}

// What the worker found in the chosen play lists.
struct OpenedPlayLists
{
    // The files, folders and count of left-out entries read from every chosen play list together.
    ListAdditions lists;
    QStringList unreadable; // one message for each play list that could not be read
};

} // namespace

void ListEditor::buildMenus()
{
    QTreeWidget *const files = m_host.fileList;
    QTreeWidget *const folders = m_host.folderList;

    // Parented to the list widgets, so the lists own and delete the menus with their actions.
    m_fileMenu = new QMenu(files);
    m_fileMenu->addAction(QStringLiteral("Open Play List..."), this, &ListEditor::openPlayList);
    m_saveFileList = m_fileMenu->addAction(QStringLiteral("Save File List As..."), this, &ListEditor::saveFileListAs);
    m_fileMenu->addSeparator();
    // removeSelectedEntry does nothing while BusyPointer shows, yet the rebuild is requested
    // either way.
    m_removeFile = m_fileMenu->addAction(QStringLiteral("Remove"), this, [this] {
        removeSelectedEntry(m_host.fileList);
        rebuild();
    });
    m_clearFiles = m_fileMenu->addAction(QStringLiteral("Clear List"), this, &ListEditor::PushButton4_Click);

    m_folderMenu = new QMenu(folders);
    m_removeFolder = m_folderMenu->addAction(QStringLiteral("Remove"), this, [this] {
        removeSelectedEntry(m_host.folderList);
        rebuild();
    });
    m_removeAllFolders = m_folderMenu->addAction(QStringLiteral("Remove All"), this, &ListEditor::removeAllFolders);

    // With CustomContextMenu each list emits customContextMenuRequested with a viewport position
    // instead of showing a default menu.
    for (QTreeWidget *list : {files, folders}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint &position) { showListMenu(list, position); });
    }
}

void ListEditor::updateMenus()
{
    // Saving only reads the file list, so it depends on content alone; removing and clearing also
    // need the lists free.
    const bool free = !busy();
    m_saveFileList->setEnabled(m_host.fileList->topLevelItemCount() > 0);
    m_removeFile->setEnabled(free && hasSelection(m_host.fileList));
    m_clearFiles->setEnabled(free && m_host.fileList->topLevelItemCount() > 0);
    m_removeFolder->setEnabled(free && hasSelection(m_host.folderList));
    m_removeAllFolders->setEnabled(free && m_host.folderList->topLevelItemCount() > 0);
}

void ListEditor::showListMenu(QTreeWidget *list, const QPoint &position)
{
    // The right button's press began a drag of the entry under it; the menu takes the release.
    if (list == m_host.fileList)
        fileListReleased();
    // Enabled states are recomputed on every opening, since contents and busy state change between
    // openings.
    updateMenus();
    QMenu *const menu = list == m_host.fileList ? m_fileMenu : m_folderMenu;
    // popup wants global coordinates and returns without waiting for a choice.
    menu->popup(list->viewport()->mapToGlobal(position));
}

void ListEditor::openPlayList()
{
    const QStringList chosen = fileOpenDialog().chooseFiles(m_host.window, openPlayListTitle(), playListOpenFilter());
    // A cancelled dialog returns before beginBusy, so no busy period is left without its endBusy.
    if (chosen.isEmpty())
        return;
    // Reading the entries asks the file system about each one; on a slow disk that takes a while.
    beginBusy();
    startOperation(
        [chosen](ScanControl &control) {
            OpenedPlayLists opened;
            for (const QString &path : chosen) {
                // Cancelling stops reading further play lists; entries read so far stay in the
                // result.
                if (control.cancelled())
                    break;
                // A returned error text marks that play list unreadable and becomes one message
                // for it.
                if (const std::optional<QString> error = addPlayListEntries(path, opened.lists))
                    opened.unreadable.append(unreadablePlayListText(path, *error));
            }
            return opened;
        },
        [this](const OpenedPlayLists &opened) {
            // Both lists change in one step on the UI thread, after every earlier operation has
            // been applied.
            appendTo(m_host.fileList, opened.lists.files);
            appendTo(m_host.folderList, opened.lists.folders);
            // The busy period ends before the rebuild is requested and before any message is
            // shown.
            endBusy();
            rebuild();
            for (const QString &text : opened.unreadable)
                messageBoxes().inform(AppTitle(), text);
            if (opened.lists.leftOut > 0)
                messageBoxes().inform(AppTitle(), leftOutEntriesText(opened.lists.leftOut));
        });
}

void ListEditor::saveFileListAs()
{
    // An empty file list saves nothing and opens no dialog.
    const QStringList entries = entriesOf(m_host.fileList);
    if (entries.isEmpty())
        return;
    const QString target =
        fileSaveDialog().chooseSaveFile(m_host.window, saveFileListTitle(), playListSaveFilter(), kPlayListSuffix);
    if (target.isEmpty())
        return;
    // A network disk may keep the write waiting; the window stays responsive meanwhile.
    startOperation([target, entries](ScanControl &) { return savePlayList(target, entries).value_or(QString()); },
                   [](const QString &error) {
                       // The walk turns a successful save into an empty text, so only a non-empty
                       // text is reported; saving begins no busy period.
                       if (!error.isEmpty())
                           messageBoxes().inform(AppTitle(), savePlayListFailedText(error));
                   });
}

void ListEditor::removeAllFolders()
{
    // Clearing is skipped while busy, but the rebuild is requested either way.
    if (!busy())
        m_host.folderList->clear();
    rebuild();
}

} // namespace tessa
