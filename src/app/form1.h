#pragma once

#include "commandline.h"
#include "playlistsource.h"

#include <QCursor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tessa {

class ListEditor;
class OptionsPanel;
class PlaybackController;
class PlayListRebuilder;

// The main window: the file list, the folder list, the play options and "Start Playing".
// Form_Load prepares it from the settings store, step by step under its error trap; closing it
// stores the folder list (unless the run was started with paths), closes every player window
// (unloading()) and ends the program.
//
// The constructor builds the controls only; other parts of the program reach them directly
// (the classic form's controls were public), and wire themselves in the connect sections.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up. The window is to be shown only after this returns.
    void Form_Load();

    // A run started with paths (the command line, "Open With") lists them in place of the
    // stored folder list and does not store its own folder list when it closes, so the list
    // kept for plain starts is neither mixed in nor lost. Once start-up is over, it says how
    // many paths were left out and, when asked to, starts playing. Call before Form_Load.
    void useGivenPaths(GivenPaths given);

    // Rebuilds the PlayList from the file list and the folder list (off the UI thread; the busy
    // pointer shows meanwhile and the status line counts).
    void CorrelateListviewsWrapper();
    // The last complete PlayList, items numbered from 1.
    const PlayListSource &playList() const;
    PlayListRebuilder &playListRebuilder() { return *m_rebuilder; }

    // BusyPointer: counted, so nested long operations keep it until the last one ends. While it
    // shows, the whole window shows the hourglass (also over push buttons), and removal and
    // clearing in the lists do nothing.
    void beginBusy();
    void endBusy();
    bool isBusy() const { return m_busy > 0; }
    // Gives a widget of this window a pointer of its own (nullptr: none). While BusyPointer
    // shows, the widget keeps the hourglass and gets this pointer when the busy period ends.
    void setOwnPointer(QWidget *widget, const QCursor *pointer);

    // The PlayList is about to change: a rebuild runs or waits, or a change of the lists that
    // ends in one (a folder walk, a held key's rebuild) is still under way.
    bool playListPending() const;

    // The status line under the options.
    void showScanProgress(int foldersScanned, int videosFound);
    void showPlayListCount(int count);

    // HandPointer: from "HAND-M.CUR" in the program folder, shown over the push buttons; the
    // default arrow when there is no such file.
    QCursor HandPointer;
    bool hasHandPointer() const { return m_hasHandPointer; }

    QTreeWidget *ListView1 = nullptr; // the file list
    QTreeWidget *ListView5 = nullptr; // the folder list
    QPushButton *PushButton1 = nullptr;  // "Add Video File(s)"
    QPushButton *PushButton2 = nullptr;  // "Start Playing" / "Stop"
    QPushButton *PushButton3 = nullptr;  // "Add All Video File(s) In Folder"
    QPushButton *PushButton4 = nullptr;  // "Clear List"
    QPushButton *PushButton5 = nullptr;  // "Load Sample/Example Videos"
    QPushButton *PushButton6 = nullptr;  // "?" of "Play only" (inside the options panel)
    QPushButton *PushButton15 = nullptr; // "Add Folder(s)"
    QPushButton *PushButton21 = nullptr; // "Add All Subfolders In Folder"
    OptionsPanel *options = nullptr;
    PlaybackController *playback = nullptr; // "Start Playing" / "Stop" and the player windows
    ListEditor *listEditor = nullptr;       // adding, removing and reordering list entries
    QLabel *statusLine = nullptr;

    std::int32_t NextPlayVideo = 0; // the PlayList index last handed out in order
    QString LastFolderPath;         // the folder last used by the adding operations

    // Start-up's one-in-a-hundred visit to the maker's home page: where it goes (empty: nowhere)
    // and how it is opened (never waiting for the browser).
    QString homePageUrl;
    std::function<bool(const QUrl &)> openUrl;

signals:
    // The main window is going away: every player window closes now.
    void unloading();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // form1layout.cpp
    void buildControls();

    // Start-up steps that are more than a line.
    void applySkin(const QString &styleSheetPath);
    void applyFaceColour();
    void loadHandPointer(const QString &path);
    void sampleListStep(); // start-up step 7: the stored sample list, built when it is missing
    void createFileListColumns();
    void createFolderListColumns();

    // Connect sections.
    void connectPlayList();
    void connectPlayback();
    void connectListEditing();
    // form1fit.cpp
    void connectFit();
    void updateFitButton();
    void fitWindowsToScreen();

    void Form_QueryUnload();
    void applyPointers();
    void addGivenPaths();
    void openGivenPaths();

    PlayListRebuilder *m_rebuilder = nullptr;
    std::optional<GivenPaths> m_given;
    int m_busy = 0;
    bool m_hasHandPointer = false;
    bool m_unloaded = false;
    // Widgets whose own pointer the hourglass covers while busy, with the pointer to give back.
    QList<std::pair<QPointer<QWidget>, QCursor>> m_coveredPointers;
};

} // namespace tessa
