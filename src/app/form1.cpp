#include "form1.h"

#include "applicationicon.h"
#include "buildconfig.h"
#include "errorlocations.h"
#include "errortrap.h"
#include "fileexists.h"
#include "geometry.h"
#include "listeditor.h"
#include "messageboxes.h"
#include "mpvplayer.h"
#include "optionrestore.h"
#include "optionspanel.h"
#include "playbackcontroller.h"
#include "playlistrebuild.h"
#include "pointerfile.h"
#include "programinfo.h"
#include "randomsource.h"
#include "samples.h"
#include "settingsstore.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace tessa {

using settings::Key;

Form1::Form1(QWidget *parent)
    : QWidget(parent), homePageUrl(QStringLiteral(TESSA_HOMEPAGE_URL)),
      openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("Form1"));
    m_rebuilder = new PlayListRebuilder(this);
    buildControls();
    connectPlayList();
    connectPlayback();
    connectListEditing();
    connectFit();
    // Whatever ends the program (a session logout, say) stores the folder list as a close would.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_unloaded)
            Form_QueryUnload();
    });
}

Form1::~Form1() = default;

// ---------------------------------------------------------------------------------------------
// Start-up. Every statement is a numbered step of the trap: a step that fails is reported with
// its number and start-up carries on with the next one, so one bad stored value costs only its
// own control.
void Form1::Form_Load()
{
    Trap trap(location::mainWindowLoad);

    // The skin, only when its file is there; without it the window stays white and plain.
    const QString skin = programFolder() + QStringLiteral("/x/o.cjs");
    if (trap.test(100, [&] { return FileExists(skin); })) {
        trap.step(102, [&] { applyFaceColour(); });
        trap.step(104, [&] { applySkin(skin); });
    }
    trap.step(106, [&] { setWindowTitle(QStringLiteral("Tessaview")); });
    trap.step(108, [&] { setWindowIcon(applicationIcon()); });
    // (AppTitle comes from the build's product name; nothing to do for it here.)

    const QString hand = programFolder() + QStringLiteral("/HAND-M.CUR");
    if (trap.test(112, [&] { return FileExists(hand); }))
        trap.step(114, [&] { loadHandPointer(hand); });

    // The one seeding of the random source; then the rare visit to the maker's home page,
    // which never holds up start-up.
    trap.step(116, [&] { seedRandomSourceFromTimeOfDay(); });
    if (trap.test(118, [&] { return RandomIndex(100) == 7; })) {
        trap.step(120, [&] {
            if (!homePageUrl.isEmpty())
                openUrl(QUrl(homePageUrl));
        });
    }

    if (trap.test(122, [&] { return settings::read(Key::SampleList).isEmpty(); }))
        trap.step(124, [&] { sampleListStep(); });

    trap.step(126, [&] { createFileListColumns(); });

    // The options, restored through their own change handling so that dependent fields follow,
    // at the steps the key table gives them; this procedure's own steps lie between them.
    OptionRestoreWalk restoring(trap, [this](Key key) { options->restore(key); });
    restoring.runBefore(138);
    trap.step(138, [&] { options->Text3->setEnabled(options->Check2->isChecked()); });
    restoring.runBefore(144);
    trap.step(144, [&] { options->applyPlayAtTimeRule(); });
    restoring.runBefore(150);
    // (The PlayList is a plain list, not a list view: it has no columns to create.)
    trap.step(150, [&] { createFolderListColumns(); });

    if (m_given) {
        trap.step(152, [&] { addGivenPaths(); });
    } else {
        QString storedFolders;
        trap.step(152, [&] { storedFolders = settings::read(Key::FolderList); });
        if (!storedFolders.isEmpty()) {
            QStringList folders;
            trap.step(154, [&] { folders = settings::folderListFromText(storedFolders); });
            for (const QString &folder : std::as_const(folders))
                trap.step(156, [&] { ListView5->addTopLevelItem(new QTreeWidgetItem(QStringList{folder})); });
        }
    }
    trap.step(158, [&] { CorrelateListviewsWrapper(); });
    restoring.runRest();

    applyPointers();
    // After the window has been shown: a box or player windows must not come before it.
    if (m_given)
        QMetaObject::invokeMethod(this, &Form1::openGivenPaths, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Paths given at start.
void Form1::useGivenPaths(GivenPaths given)
{
    m_given = std::move(given);
}

void Form1::addGivenPaths()
{
    for (const QString &file : std::as_const(m_given->lists.files))
        ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{file}));
    for (const QString &folder : std::as_const(m_given->lists.folders))
        ListView5->addTopLevelItem(new QTreeWidgetItem(QStringList{folder}));
}

void Form1::openGivenPaths()
{
    if (m_given->lists.leftOut > 0)
        messageBoxes().inform(AppTitle(), leftOutPathsText(m_given->lists.leftOut));
    // The press waits for the rebuild that start-up began, and plays the list it makes.
    if (m_given->play)
        playback->PushButton2_Click();
}

void Form1::applyFaceColour()
{
    // The window and everything drawn on its background (frames, check boxes, option buttons,
    // labels) take the button-face colour; fields and lists keep their own.
    QPalette face = palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
}

void Form1::applySkin(const QString &styleSheetPath)
{
    QFile file(styleSheetPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(file.error() == QFileDevice::PermissionsError ? failures::permissionDenied() : failures::fileNotFound());
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

void Form1::loadHandPointer(const QString &path)
{
    HandPointer = loadPointerFile(path);
    m_hasHandPointer = true;
}

void Form1::sampleListStep()
{
    SaveSampleList();
}

void Form1::createFileListColumns()
{
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({QStringLiteral(" Video File(s)")});
    ListView1->header()->resizeSection(0, twipsToPixels(7000));
}

void Form1::createFolderListColumns()
{
    // The second column is one twip wide: there, but never seen.
    ListView5->setColumnCount(2);
    ListView5->setHeaderLabels({QStringLiteral(" Video Folder(s):"), QString()});
    ListView5->header()->setMinimumSectionSize(1);
    ListView5->header()->resizeSection(0, twipsToPixels(6800));
    ListView5->header()->resizeSection(1, qMax(1, twipsToPixels(1)));
}

// ---------------------------------------------------------------------------------------------
// The PlayList.
void Form1::connectPlayList()
{
    connect(m_rebuilder, &PlayListRebuilder::started, this, &Form1::beginBusy);
    connect(m_rebuilder, &PlayListRebuilder::idle, this, &Form1::endBusy);
    connect(m_rebuilder, &PlayListRebuilder::progress, this, &Form1::showScanProgress);
    connect(m_rebuilder, &PlayListRebuilder::finished, this, &Form1::showPlayListCount);
}

void Form1::CorrelateListviewsWrapper()
{
    QStringList files;
    files.reserve(ListView1->topLevelItemCount());
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        files.append(ListView1->topLevelItem(i)->text(0));
    QStringList folders;
    folders.reserve(ListView5->topLevelItemCount());
    for (int i = 0; i < ListView5->topLevelItemCount(); ++i)
        folders.append(ListView5->topLevelItem(i)->text(0));
    m_rebuilder->request(files, folders);
}

const PlayListSource &Form1::playList() const
{
    return *m_rebuilder;
}

void Form1::showScanProgress(int foldersScanned, int videosFound)
{
    statusLine->setText(QStringLiteral("Scanning: %1 folders, %2 videos found").arg(foldersScanned).arg(videosFound));
}

void Form1::showPlayListCount(int count)
{
    statusLine->setText(count == 1 ? QStringLiteral("1 video in the play list")
                                   : QStringLiteral("%1 videos in the play list").arg(count));
}

// ---------------------------------------------------------------------------------------------
// Playback: PushButton2 starts and stops the player windows, which read the options, the
// PlayList and NextPlayVideo of this window at every event; they all close when it unloads.
void Form1::connectPlayback()
{
    playback = new PlaybackController(PushButton2, *options, playList(), NextPlayVideo,
                                      {[this] { beginBusy(); }, [this] { endBusy(); }}, mpvVideoPlayerFactory(), this);
    connect(this, &Form1::unloading, playback, &PlaybackController::closeAll);
    // A start pressed while the lists were changing plays the list they lead to. Queued: the
    // start opens windows, which is no work to do inside the rebuilder's own signal.
    playback->setPlayListPending([this] { return playListPending(); });
    connect(m_rebuilder, &PlayListRebuilder::idle, playback, &PlaybackController::playListSettled,
            Qt::QueuedConnection);
}

bool Form1::playListPending() const
{
    return m_rebuilder->isRunning()
           || (listEditor && (listEditor->isWorking() || listEditor->keyRebuildPending()));
}

// ---------------------------------------------------------------------------------------------
// Filling and editing the lists: the adding buttons, "Clear List", the samples, drops, removal
// and reordering. Walks of folder trees run off the UI thread under the busy pointer, counted in
// the status line.
void Form1::connectListEditing()
{
    ListEditorHost host;
    host.window = this;
    host.fileList = ListView1;
    host.folderList = ListView5;
    host.lastFolderPath = &LastFolderPath;
    host.isBusy = [this] { return isBusy(); };
    host.beginBusy = [this] { beginBusy(); };
    host.endBusy = [this] { endBusy(); };
    host.rebuild = [this] { CorrelateListviewsWrapper(); };
    host.scanProgress = [this](int folders, int files) { showScanProgress(folders, files); };
    host.setPointer = [this](QWidget *widget, const QCursor *pointer) { setOwnPointer(widget, pointer); };
    listEditor = new ListEditor(std::move(host), this);
    listEditor->connectButtons(PushButton1, PushButton3, PushButton4, PushButton5, PushButton15, PushButton21);
}

// ---------------------------------------------------------------------------------------------
// Pointers.
void Form1::beginBusy()
{
    if (++m_busy == 1) {
        applyPointers();
        updateFitButton();
    }
}

void Form1::endBusy()
{
    if (m_busy == 0)
        return;
    if (--m_busy == 0) {
        applyPointers();
        updateFitButton();
    }
}

void Form1::setOwnPointer(QWidget *widget, const QCursor *pointer)
{
    if (!isBusy()) {
        if (pointer)
            widget->setCursor(*pointer);
        else
            widget->unsetCursor();
        return;
    }
    // Busy: the hourglass stays, and what is to come back afterwards is this pointer, or none.
    // Putting back the pointer the widget had when the busy period began would bring back a
    // drag pointer after its drag is over.
    m_coveredPointers.removeIf([widget](const auto &covered) { return covered.first == widget; });
    if (pointer) {
        m_coveredPointers.append({widget, *pointer});
        widget->setCursor(Qt::WaitCursor);
    } else {
        widget->unsetCursor(); // the window's hourglass shows through
    }
}

void Form1::applyPointers()
{
    const QList<QPushButton *> buttons{PushButton1, PushButton2, PushButton3, PushButton4,
                                       PushButton5, PushButton6, PushButton15, PushButton21,
                                       options->fitButton};
    if (isBusy()) {
        // The hourglass over the whole window: a child with a pointer of its own (a push button's
        // hand, a field's text cursor) would otherwise show that instead.
        if (!m_coveredPointers.isEmpty())
            return;
        setCursor(Qt::WaitCursor);
        for (QWidget *child : findChildren<QWidget *>()) {
            if (child->testAttribute(Qt::WA_SetCursor)) {
                m_coveredPointers.append({child, child->cursor()});
                child->setCursor(Qt::WaitCursor);
            }
        }
        return;
    }
    for (const auto &[widget, pointer] : std::as_const(m_coveredPointers)) {
        if (widget)
            widget->setCursor(pointer);
    }
    m_coveredPointers.clear();
    unsetCursor();
    for (QPushButton *button : buttons) {
        if (m_hasHandPointer)
            button->setCursor(HandPointer);
        else
            button->unsetCursor();
    }
}

// ---------------------------------------------------------------------------------------------
// Closing: never refused, nothing asked.
void Form1::closeEvent(QCloseEvent *event)
{
    Form_QueryUnload();
    event->accept();
    if (!m_unloaded) {
        m_unloaded = true;
        emit unloading();
    }
}

void Form1::Form_QueryUnload()
{
    // A run started with paths keeps its hands off the folder list stored for plain starts.
    if (m_given)
        return;
    Trap trap(location::mainWindowClose);
    QStringList folders;
    trap.step(100, [&] {
        for (int i = 0; i < ListView5->topLevelItemCount(); ++i)
            folders.append(ListView5->topLevelItem(i)->text(0));
    });
    trap.step(102, [&] { settings::save(Key::FolderList, settings::folderListText(folders)); });
}

} // namespace tessa
