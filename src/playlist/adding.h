#pragma once

#include "errorlocations.h"
#include "scancontrol.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tessa {

inline const QString kPickFolderPrompt = QStringLiteral("Please select folder:");
QString extensionPromptText();
QString tooManyFilesText();

// The file-open dialog of "Add Video File(s)".
QString videoFileDialogTitle();
// Qt name filters, each with a label and patterns that match in any letter case (the dialog
// hides the patterns): first and chosen at the start the classic one of the seven extensions,
// then the containers that came later (mkv, webm, m4v, ts), then all files.
QString videoFileDialogFilter();
// The patterns of the first filter, e.g. "*.[wW][mM][vV]".
QStringList videoFilePatterns();

// The dialogs of the file list's "Open Play List..." and "Save File List As...".
QString openPlayListTitle();
QString playListOpenFilter(); // play lists (.m3u, .m3u8), then all files
QString saveFileListTitle();
QString playListSaveFilter(); // extended M3U
inline const QString kPlayListSuffix = QStringLiteral("m3u8");
QString savePlayListFailedText(const QString &reason);

// The room the dialog has for the chosen names, in characters.
inline constexpr int kFileNameBufferSize = 30000;

// What the classic dialog hands back for the chosen files: "" for none, the full path for
// one, or the folder followed by each name, all separated by NUL characters.
QString dialogFileNameText(const QStringList &chosenPaths);
// Whether that text, with its closing NUL, fits the dialog's buffer.
bool fitsFileNameBuffer(const QString &fileNameText);
// The file-list entries for a dialog text: one part is taken unchanged; several are the
// folder, a separator and each name, normalized.
QStringList entriesFromDialogText(const QString &fileNameText, QChar separator = QLatin1Char('/'));

// The folder-list entry for a chosen folder: the path and a separator, normalized (so a root
// stays a root); a network path ("\\server\share" with "\" as separator) is taken as it is.
QString folderEntryFor(const QString &chosenFolder, QChar separator = QLatin1Char('/'));

// "Add All Subfolders In Folder": the chosen folder's entry, then every sub-folder at every
// depth in scan order, exactly as the scan forms them. Runs on a worker thread; failures go to
// the control under the button's location text.
QStringList subfolderEntries(const QString &chosenFolder, ScanControl &control);

// The files of `folder` and all its sub-folders that match "*." + `extension` (taken exactly as
// typed, so "*" means every file), in scan order, skipping names that begin with "~", files
// that cannot be opened and writable regular dot-files; each path normalized. `trap` carries
// the calling procedure's location; its steps are those of "Add All Video File(s) In Folder".
QStringList filesInFolderTree(const QString &folder, const QString &extension, ScanTrap &trap, ScanControl &control);

// The local paths of dropped URLs, in the order delivered; anything that is not a local file
// is left out.
QStringList localPathsOf(const QList<QUrl> &urls);

// The file-list entries for paths dropped onto the file list: every file below a dropped
// folder, of any type; any other path unchanged. Runs on a worker thread.
QStringList fileListDropEntries(const QStringList &droppedPaths, ScanControl &control);

// Paths dropped onto the folder list: folders become folder entries as "Add Folder(s)" makes
// them; everything else goes to the file list unchanged.
struct FolderListDrop
{
    QStringList folderEntries;
    QStringList fileEntries;
};
FolderListDrop folderListDropEntries(const QStringList &droppedPaths, ScanControl &control);

} // namespace tessa

namespace tessa {

// The file-list entries for the files chosen in the dialog: one file unchanged; several as
// their folder, a separator and the name, normalized (the dialog's folder-plus-names form).
QStringList entriesFromChosenFiles(const QStringList &chosenPaths);

} // namespace tessa
