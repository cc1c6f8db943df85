#pragma once

#include <QCursor>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace tessa {

// What the list editor needs of the main window. Form1 fills it in.
struct ListEditorHost
{
    QWidget *window = nullptr;          // owner of the dialogs
    QTreeWidget *fileList = nullptr;    // ListView1
    QTreeWidget *folderList = nullptr;  // ListView5
    QString *lastFolderPath = nullptr;  // Form1::LastFolderPath
    std::function<bool()> isBusy;       // BusyPointer shows
    std::function<void()> beginBusy;
    std::function<void()> endBusy;
    std::function<void()> rebuild;      // Form1::CorrelateListviewsWrapper
    std::function<void(int foldersScanned, int filesFound)> scanProgress; // live count
    // Gives a widget a pointer of its own (nullptr: none). BusyPointer covers it while it shows
    // and it comes back afterwards. Without this hook the pointer is set as it is.
    std::function<void(QWidget *widget, const QCursor *pointer)> setPointer;
};

// Fills and edits the file list and the folder list: the four adding buttons, "Clear List",
// "Load Sample/Example Videos", drops from file managers, removal by double-click and Delete,
// reordering the file list by dragging, and the lists' context menus (play lists in and out,
// removal, clearing).
//
// Folder walks run on worker threads. Their results are appended in one step on the UI thread,
// in the order the operations were started, so a list is never seen half-changed. BusyPointer
// shows meanwhile, which also keeps removal and clearing from acting.
class ListEditor : public QObject
{
    Q_OBJECT

public:
    explicit ListEditor(ListEditorHost host, QObject *parent = nullptr);
    ~ListEditor() override;

    void connectButtons(QPushButton *addFiles, QPushButton *addAllInFolder, QPushButton *clearList,
                        QPushButton *loadSamples, QPushButton *addFolder, QPushButton *addSubfolders);

    void PushButton1_Click();  // "Add Video File(s)"
    void PushButton3_Click();  // "Add All Video File(s) In Folder"
    void PushButton4_Click();  // "Clear List"
    void PushButton5_Click();  // "Load Sample/Example Videos"
    void PushButton15_Click(); // "Add Folder(s)"
    void PushButton21_Click(); // "Add All Subfolders In Folder"

    void dropOnFileList(const QList<QUrl> &urls);
    void dropOnFolderList(const QList<QUrl> &urls);

    // Removes the selected entry unless BusyPointer shows; no rebuild.
    void removeSelectedEntry(QTreeWidget *list);

    // The context menus: the file list's "Open Play List...", "Save File List As...", "Remove"
    // and "Clear List"; the folder list's "Remove" and "Remove All". Removing and clearing do
    // nothing while BusyPointer shows, as the keys and buttons do.
    QMenu *fileListMenu() const { return m_fileMenu; }
    QMenu *folderListMenu() const { return m_folderMenu; }
    // Brings the menu's actions up to date and opens it at `position` (in the list's viewport).
    void showListMenu(QTreeWidget *list, const QPoint &position);
    void openPlayList();     // adds the entries of chosen play lists
    void saveFileListAs();   // the file list as an extended M3U play list, UTF-8, absolute paths
    void removeAllFolders(); // "Remove All" on the folder list

    // True while an operation started here still walks folders or waits to be applied.
    bool isWorking() const { return !m_operations.empty(); }

    // The drag state, as the classic form kept it.
    bool mouseIsDown() const { return m_mouseIsDown; }
    int draggedRow() const; // -1 for none

    // A held key's rebuild is still to come.
    bool keyRebuildPending() const { return m_keyRebuild.isActive(); }
    // How long a held key may pause before its coalesced rebuild runs.
    static constexpr int kKeyRebuildDelayMs = 150;

signals:
    // An operation's result has been applied to the lists (and its rebuild requested).
    void operationApplied();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Operation
    {
        quint64 id = 0;
        std::function<void()> apply; // empty until the walk has ended
    };

    // Starts `walk` on a worker; `apply` receives its result on the UI thread once every
    // operation started earlier has been applied.
    template <typename Walk, typename Apply>
    void startOperation(Walk walk, Apply apply);
    void operationReady(quint64 id, std::function<void()> apply);

    bool busy() const;
    void beginBusy();
    void endBusy();
    void rebuild();
    QString readLastFolder();

    void appendTo(QTreeWidget *list, const QStringList &texts);

    // Input on the lists.
    bool dragEvent(QTreeWidget *list, QEvent *event);
    bool keyPress(QTreeWidget *list, QKeyEvent *event);
    void requestKeyRebuild(bool autoRepeat);
    void fileListPressed();
    bool fileListMouseMove(QMouseEvent *event);
    void fileListReleased();
    QCursor dragPointer();
    void setFileListPointer(const QCursor *pointer);

    // Context menus (listmenus.cpp).
    void buildMenus();
    void updateMenus();

    ListEditorHost m_host;
    // Compared with, never called: the lists may be half destroyed when their last events come.
    const QObject *m_fileViewport = nullptr;
    const QObject *m_folderViewport = nullptr;
    std::deque<Operation> m_operations;
    quint64 m_nextOperation = 1;

    QTimer m_keyRebuild;

    bool m_mouseIsDown = false;
    bool m_dragMoved = false; // an entry has moved since the button went down
    QPersistentModelIndex m_draggedItem;

    // Owned by the lists, which go first when the main window is destroyed.
    QMenu *m_fileMenu = nullptr;
    QMenu *m_folderMenu = nullptr;
    QAction *m_saveFileList = nullptr;
    QAction *m_removeFile = nullptr;
    QAction *m_clearFiles = nullptr;
    QAction *m_removeFolder = nullptr;
    QAction *m_removeAllFolders = nullptr;
};

} // namespace tessa
