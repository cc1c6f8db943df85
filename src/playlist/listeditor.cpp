/*
 * Runs the list-editing buttons and the drops on the main window's file and folder lists through
 * the host's callbacks. Quick changes such as clearing, loading samples, adding one folder or
 * adding dialog-chosen files edit the lists at once. Folder walks and drops go to startOperation,
 * and their results come back through operationReady, which applies them in the order the
 * operations began. Most changes end in rebuild, which also stops the delayed key rebuild so the
 * list is not rebuilt twice. busy() holds back clearing and removing while the host reports work
 * in progress.
 */
#include "listeditor.h"

#include "adding.h"
#include "dialogs.h"
#include "errortrap.h"
#include "listeditoroperation.h"
#include "messageboxes.h"
#include "pickfolder.h"
#include "programinfo.h"
#include "samples.h"
#include "settingsstore.h"

#include <QPushButton>
#include <QTreeWidget>

namespace tessa {

using settings::Key;

ListEditor::ListEditor(ListEditorHost host, QObject *parent) : QObject(parent), m_host(std::move(host))
{
    // Single-shot: each start waits kKeyRebuildDelayMs and then rebuilds once.
    m_keyRebuild.setSingleShot(true);
    m_keyRebuild.setInterval(kKeyRebuildDelayMs);
    connect(&m_keyRebuild, &QTimer::timeout, this, &ListEditor::rebuild);

    for (QTreeWidget *list : {m_host.fileList, m_host.folderList}) {
        list->setAcceptDrops(true);
        // Drops reach the viewport rather than the tree itself, so both accept drops and both are
        // filtered.
        list->viewport()->setAcceptDrops(true);
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
    m_fileViewport = m_host.fileList->viewport();
    m_folderViewport = m_host.folderList->viewport();
    connect(m_host.fileList, &QTreeWidget::itemPressed, this, &ListEditor::fileListPressed);
    buildMenus();
}

ListEditor::~ListEditor() = default;

void ListEditor::connectButtons(QPushButton *addFiles, QPushButton *addAllInFolder, QPushButton *clearList,
                                QPushButton *loadSamples, QPushButton *addFolder, QPushButton *addSubfolders)
{
    connect(addFiles, &QPushButton::clicked, this, &ListEditor::PushButton1_Click);
    connect(addAllInFolder, &QPushButton::clicked, this, &ListEditor::PushButton3_Click);
    connect(clearList, &QPushButton::clicked, this, &ListEditor::PushButton4_Click);
    connect(loadSamples, &QPushButton::clicked, this, &ListEditor::PushButton5_Click);
    connect(addFolder, &QPushButton::clicked, this, &ListEditor::PushButton15_Click);
    connect(addSubfolders, &QPushButton::clicked, this, &ListEditor::PushButton21_Click);
}

bool ListEditor::busy() const
{
    // Without a host callback, nothing counts as busy.
    return m_host.isBusy && m_host.isBusy();
}

void ListEditor::beginBusy()
{
    if (m_host.beginBusy)
        m_host.beginBusy();
}

void ListEditor::endBusy()
{
    if (m_host.endBusy)
        m_host.endBusy();
}

void ListEditor::rebuild()
{
    m_keyRebuild.stop();
    if (m_host.rebuild)
        m_host.rebuild();
}

QString ListEditor::readLastFolder()
{
    const QString stored = settings::read(Key::LastFolder);
    // The host's copy of the last folder is updated from the stored setting before the picker
    // opens.
    if (m_host.lastFolderPath)
        *m_host.lastFolderPath = stored;
    return stored;
}

void ListEditor::appendTo(QTreeWidget *list, const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    QList<QTreeWidgetItem *> items;
    items.reserve(texts.size());
    // The items are created here and handed to the list, which owns them from then on.
    for (const QString &text : texts)
        items.append(new QTreeWidgetItem(QStringList{text}));
    list->addTopLevelItems(items);
}

void ListEditor::removeSelectedEntry(QTreeWidget *list)
{
    if (busy() || list->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *selected = list->currentItem();
    // The current item counts only while it is selected. Otherwise the first selected item is
    // used, or nullptr when none is selected, and deleting nullptr does nothing.
    if (!selected || !selected->isSelected())
        selected = list->selectedItems().value(0);
    // Deleting a QTreeWidgetItem removes it from its tree.
    delete selected;
}

void ListEditor::operationReady(quint64 id, std::function<void()> apply)
{
    // An id that is not in the queue matches no entry, so its result is dropped.
    for (Operation &operation : m_operations) {
        if (operation.id == id)
            operation.apply = std::move(apply);
    }
    // Results are applied in the order their operations began, whatever order the walks end in.
    while (!m_operations.empty() && m_operations.front().apply) {
        // The entry leaves the queue before its result runs, so anything the call does to the
        // queue sees it already gone. Example: operations 1, 2 and 3 begin, and 2 ends first and
        // waits. When 1 ends, 1 and then 2 are applied, and 3 still waits.
        const std::function<void()> next = std::move(m_operations.front().apply);
        m_operations.pop_front();
        next();
        emit operationApplied();
    }
}

void ListEditor::PushButton1_Click()
{
    Trap trap(location::addVideoFiles);
    QStringList chosen;
    QString fileName;
    bool fits = true;
    trap.step(100, [&] { fileName.clear(); });
    trap.step(108, [&] {
        chosen = fileOpenDialog().chooseFiles(m_host.window, videoFileDialogTitle(), videoFileDialogFilter());
        fileName = dialogFileNameText(chosen);
        fits = fitsFileNameBuffer(fileName);
    });
    // With too many names, the message is shown and nothing is added.
    if (!fits) {
        messageBoxes().inform(AppTitle(), tooManyFilesText());
        return;
    }
    // An empty text means the dialog was cancelled; nothing is added and no rebuild runs.
    if (trap.test(110, [&] { return fileName.isEmpty(); }))
        return;
    QStringList entries;
    trap.step(112, [&] { entries = entriesFromChosenFiles(chosen); });
    trap.step(132, [&] { appendTo(m_host.fileList, entries); });
    trap.step(136, [&] { rebuild(); });
}

void ListEditor::PushButton15_Click()
{
    Trap trap(location::addFolder);
    QString chosen;
    trap.step(100, [&] { chosen = PickFolder(m_host.window, kPickFolderPrompt, readLastFolder()); });
    // The rebuild at the end runs whether or not a folder was chosen.
    if (!trap.test(102, [&] { return chosen.isEmpty(); })) {
        trap.step(104, [&] {
            if (m_host.lastFolderPath)
                *m_host.lastFolderPath = chosen;
        });
        trap.step(106, [&] { settings::save(Key::LastFolder, chosen); });
        bool shown = false;
        // `shown` makes sure endBusy is only called after a beginBusy that really ran.
        trap.step(108, [&] {
            beginBusy();
            shown = true;
        });
        trap.step(114, [&] { appendTo(m_host.folderList, {folderEntryFor(chosen)}); });
        trap.step(116, [&] {
            if (shown)
                endBusy();
        });
    }
    trap.step(118, [&] { rebuild(); });
}

void ListEditor::PushButton21_Click()
{
    Trap trap(location::addSubfolders);
    QString chosen;
    trap.step(100, [&] { chosen = PickFolder(m_host.window, kPickFolderPrompt, readLastFolder()); });
    // A cancelled picker still rebuilds, then returns.
    if (trap.test(102, [&] { return chosen.isEmpty(); })) {
        trap.step(132, [&] { rebuild(); });
        return;
    }
    trap.step(104, [&] {
        if (m_host.lastFolderPath)
            *m_host.lastFolderPath = chosen;
    });
    trap.step(106, [&] { settings::save(Key::LastFolder, chosen); });
    bool shown = false;
    trap.step(108, [&] {
        beginBusy();
        shown = true;
    });
    // The walk runs on a worker thread and captures `chosen` by value. Appending, endBusy and
    // rebuild wait for the walk's result in the second callback.
    startOperation([chosen](ScanControl &control) { return subfolderEntries(chosen, control); },
                   [this, shown](const QStringList &entries) {
                       Trap done(location::addSubfolders);
                       done.step(126, [&] { appendTo(m_host.folderList, entries); });
                       done.step(130, [&] {
                           if (shown)
                               endBusy();
                       });
                       done.step(132, [&] { rebuild(); });
                   });
}

void ListEditor::PushButton3_Click()
{
    Trap trap(location::addAllInFolder);
    QString answer;
    trap.step(100, [&] {
        // The prompt starts from the last extension that was used.
        answer = textPrompt().ask(m_host.window, AppTitle(), extensionPromptText(), settings::read(Key::LastExtension));
        if (!answer.isEmpty())
            settings::save(Key::LastExtension, answer);
    });
    // An empty answer ends here without a rebuild; a cancelled folder pick below still rebuilds.
    if (trap.test(102, [&] { return answer.isEmpty(); }))
        return;
    trap.step(104, [&] { settings::save(Key::LastExtension, answer); });
    QString chosen;
    trap.step(106, [&] { chosen = PickFolder(m_host.window, kPickFolderPrompt, readLastFolder()); });
    if (trap.test(108, [&] { return chosen.isEmpty(); })) {
        trap.step(138, [&] { rebuild(); });
        return;
    }
    trap.step(110, [&] {
        if (m_host.lastFolderPath)
            *m_host.lastFolderPath = chosen;
    });
    trap.step(112, [&] { settings::save(Key::LastFolder, chosen); });
    bool shown = false;
    trap.step(114, [&] {
        beginBusy();
        shown = true;
    });
    startOperation(
        [chosen, answer](ScanControl &control) {
            ScanTrap walkTrap(location::addAllInFolder, control);
            // The typed answer is the extension: "mp4" scans for "*.mp4", and "*" scans for "*.*".
            return filesInFolderTree(chosen, answer, walkTrap, control);
        },
        [this, shown](const QStringList &files) {
            Trap done(location::addAllInFolder);
            done.step(132, [&] { appendTo(m_host.fileList, files); });
            done.step(136, [&] {
                if (shown)
                    endBusy();
            });
            done.step(138, [&] { rebuild(); });
        });
}

void ListEditor::PushButton4_Click()
{
    Trap trap(location::clearList);
    trap.step(100, [&] {
        // While busy, the list is kept, but the rebuild below still runs.
        if (!busy())
            m_host.fileList->clear();
    });
    trap.step(102, [&] { rebuild(); });
}

void ListEditor::PushButton5_Click()
{
    Trap trap(location::loadSamples);
    trap.step(100, [&] { LoadSampleVideos(*m_host.fileList); });
    trap.step(110, [&] { rebuild(); });
}

void ListEditor::dropOnFileList(const QList<QUrl> &urls)
{
    const QStringList paths = localPathsOf(urls);
    // If nothing local was dropped, there is no busy pointer and no rebuild.
    if (paths.isEmpty())
        return;
    // A dropped folder can hold a whole disk; the busy pointer says why nothing appears yet.
    beginBusy();
    startOperation([paths](ScanControl &control) { return fileListDropEntries(paths, control); },
                   [this](const QStringList &entries) {
                       appendTo(m_host.fileList, entries);
                       endBusy();
                       rebuild();
                   });
}

void ListEditor::dropOnFolderList(const QList<QUrl> &urls)
{
    const QStringList paths = localPathsOf(urls);
    if (paths.isEmpty())
        return;
    beginBusy();
    startOperation([paths](ScanControl &control) { return folderListDropEntries(paths, control); },
                   [this](const FolderListDrop &drop) {
                       appendTo(m_host.folderList, drop.folderEntries);
                       // Folders go to the folder list and every other dropped path goes to the
                       // file list, each in drop order.
                       appendTo(m_host.fileList, drop.fileEntries);
                       endBusy();
                       rebuild();
                   });
}

} // namespace tessa
