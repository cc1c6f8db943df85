/*
 * Supplies the texts and dialog filters for adding to the lists, and turns chosen, scanned or
 * dropped paths into file-list and folder-list entries. Dialog choices go through
 * dialogFileNameText, which packs them into the classic NUL-separated text, and through
 * entriesFromDialogText, which unpacks that text into normalized entries. The folder walks run
 * each step through a ScanTrap and look at the ScanControl for cancellation as they go. The
 * extension tables use char[5] so that the four-letter "mpeg" and "m3u8" fit with their NUL.
 */
#include "adding.h"

#include "addfolder.h"
#include "errortrap.h"
#include "fileattributes.h"
#include "pathtext.h"

#include <QFileInfo>

#include <algorithm>

namespace tessa {

namespace {

// The separator in the dialog's folder-plus-names text.
constexpr QChar kNul(u'\0');
constexpr char kExtensions[][5] = {"wmv", "flv", "avi", "mpg", "mpeg", "mov", "mp4"};
// Containers that came after the classic seven; the dialog offers them, folder scans do not.
constexpr char kLaterExtensions[][5] = {"mkv", "webm", "m4v", "ts"};
constexpr char kPlayListExtensions[][5] = {"m3u8", "m3u"};

// "*.[wW][mM][vV]" for "wmv": Qt's dialog matches patterns case-sensitively.
template <std::size_t N>
QStringList anyCasePatterns(const char (&extensions)[N][5])
{
    QStringList patterns;
    for (const char *extension : extensions) {
        QString pattern = QStringLiteral("*.");
        for (const char *c = extension; *c; ++c) {
            const QChar lower = QLatin1Char(*c);
            // A letter becomes a bracket pair of both cases and any other character stays as it
            // is: "mp4" gives "*.[mM][pP]4".
            pattern += lower.isLetter() ? QLatin1Char('[') + lower + lower.toUpper() + QLatin1Char(']') : QString(lower);
        }
        patterns.append(pattern);
    }
    return patterns;
}

// A filter shown as "Label (*.a;*.b)". Qt takes the last parenthesised group as the patterns
// and, with the details hidden, shows what precedes it.
template <std::size_t N>
QString nameFilter(const QString &label, const char (&extensions)[N][5])
{
    QStringList shown;
    for (const char *extension : extensions)
        shown.append(QStringLiteral("*.") + QLatin1String(extension));
    // Example: "Play Lists (*.m3u8;*.m3u) (*.[mM]3[uU]8 *.[mM]3[uU])". The shown list is joined
    // with ";" and the real patterns with spaces.
    return QStringLiteral("%1 (%2) (%3)").arg(label, shown.join(QLatin1Char(';')),
                                                anyCasePatterns(extensions).join(QLatin1Char(' ')));
}

QString allFilesFilter()
{
    return QStringLiteral("All Files (*)");
}

bool isNetworkPath(const QString &path, QChar separator)
{
    // Only a backslash-separated path that starts with two backslashes counts; with "/" as the
    // separator nothing is a network path.
    return separator == QLatin1Char('\\') && path.startsWith(QStringLiteral("\\\\"));
}

// A writable regular dot-file: the "._name" side files that other systems leave behind.
bool isHiddenArchiveOnly(const QString &path)
{
    // The attributes must equal exactly this pair; one extra or one missing attribute keeps the
    // file.
    return GetAttr(path) == (attr::Hidden | attr::Archive);
}

// "/a/b/" as "/a/b", as the folder picker gives it; "/" stays.
QString withoutTrailingSeparators(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).path();
}

} // namespace

QString extensionPromptText()
{
    return QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
                          "files, etc.)");
}

QString tooManyFilesText()
{
    return QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");
}

QString videoFileDialogTitle()
{
    return QStringLiteral("Add File(s) - Hold Ctrl or Shift to select multiple files");
}

QStringList videoFilePatterns()
{
    return anyCasePatterns(kExtensions);
}

QString videoFileDialogFilter()
{
    return QStringList{nameFilter(QStringLiteral("Supported Video Files"), kExtensions),
                       nameFilter(QStringLiteral("Other Video Files"), kLaterExtensions), allFilesFilter()}
        .join(QStringLiteral(";;"));
}

QString openPlayListTitle()
{
    return QStringLiteral("Open Play List");
}

QString playListOpenFilter()
{
    return nameFilter(QStringLiteral("Play Lists"), kPlayListExtensions) + QStringLiteral(";;") + allFilesFilter();
}

QString saveFileListTitle()
{
    return QStringLiteral("Save File List As");
}

QString playListSaveFilter()
{
    return nameFilter(QStringLiteral("Play Lists"), kPlayListExtensions);
}

QString savePlayListFailedText(const QString &reason)
{
    return QStringLiteral("The file list could not be saved: %1.").arg(reason);
}

QString dialogFileNameText(const QStringList &chosenPaths)
{
    // No paths gives "" (value(0) of an empty list); one path gives that path alone.
    if (chosenPaths.size() <= 1)
        return chosenPaths.value(0);
    const QString folder = folderOf(chosenPaths.first());
    QString text = folder;
    for (const QString &path : chosenPaths) {
        text += kNul;
        // Example: "/a/x.mp4" and "/a/y.mp4" give "/a", NUL, "x.mp4", NUL, "y.mp4". A name from
        // another folder cannot follow the first folder, so its full path is written instead.
        text += folderOf(path) == folder ? QFileInfo(path).fileName() : path;
    }
    return text;
}

bool fitsFileNameBuffer(const QString &fileNameText)
{
    // The check is strictly less than the buffer size so the closing NUL still fits: 29999
    // characters pass and 30000 do not.
    return fileNameText.size() < kFileNameBufferSize;
}

QStringList entriesFromDialogText(const QString &fileNameText, QChar separator)
{
    const QStringList parts = fileNameText.split(kNul);
    // A single part (one path, or an empty text) is returned as given, without normalizing.
    if (parts.size() == 1)
        return parts;
    QStringList entries;
    const QString &folder = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i)
        entries.append(NormalizePath(folder + separator + parts.at(i), separator));
    return entries;
}

QString folderEntryFor(const QString &chosenFolder, QChar separator)
{
    // The network path gets the separator added but is not normalized.
    if (isNetworkPath(chosenFolder, separator))
        return chosenFolder + separator;
    return NormalizePath(chosenFolder + separator, separator);
}

QStringList subfolderEntries(const QString &chosenFolder, ScanControl &control)
{
    ScanTrap trap(location::addSubfolders, control);
    QString d;
    // The seed ends in "/", as the scan's collection entries do; its normalized form becomes the
    // first entry.
    trap.step(110, [&] { d = chosenFolder + QLatin1Char('/'); });
    QStringList collection;
    QStringList entries;
    trap.step(116, [&] { collection = {d}; });
    trap.step(118, [&] { entries.append(NormalizePath(d)); });
    trap.step(120, [&] { GetSubDirectories2016(collection, true, &control); });
    // Index 0 holds the seed, which was already added above in normalized form, so the loop skips
    // it; the other entries are added exactly as the scan gave them.
    for (qsizetype i = 0; i < collection.size(); ++i) {
        trap.step(122, [] {});
        if (trap.test(124, [&] { return i == 0; }))
            continue;
        trap.step(126, [&] { entries.append(collection.at(i)); });
        trap.step(128, [] {});
    }
    return entries;
}

QStringList filesInFolderTree(const QString &folder, const QString &extension, ScanTrap &trap, ScanControl &control)
{
    QStringList collection;
    QStringList found;
    trap.step(116, [&] { collection = {folder + QLatin1Char('/')}; });
    trap.step(118, [&] { GetSubDirectories2016(collection, true, &control); });
    const QString pattern = QStringLiteral("*.") + extension;
    for (const QString &entry : std::as_const(collection)) {
        trap.step(120, [] {});
        // Cancellation is checked once per folder; a cancelled walk returns the files found so
        // far.
        if (control.cancelled())
            break;
        QString v;
        // Collection entries end in a separator, which is dropped here before the name is joined
        // on.
        trap.step(122, [&] { v = entry.chopped(1); });
        QStringList names;
        trap.step(124, [&] { names = ListFilesByPattern(v, pattern); });
        for (const QString &name : std::as_const(names)) {
            trap.step(126, [] {});
            // Names that begin with "~" are skipped before the file is looked at at all.
            if (trap.test(128, [&] { return name.startsWith(QLatin1Char('~')); }))
                continue;
            QString p;
            trap.step(130, [&] { p = v + QLatin1Char('/') + name; });
            trap.step(132, [&] {
                if (IsOpenableFile(p) && !isHiddenArchiveOnly(p)) {
                    found.append(NormalizePath(p));
                    // Relaxed ordering is enough because the counter is only a tally and nothing
                    // else is ordered by it.
                    control.videosFound.fetch_add(1, std::memory_order_relaxed);
                }
            });
        }
        trap.step(134, [] {});
    }
    return found;
}

QStringList localPathsOf(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        // Non-local URLs are left out, and so are URLs whose local path comes out empty.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QStringList fileListDropEntries(const QStringList &droppedPaths, ScanControl &control)
{
    ScanTrap trap(location::dropOnFileList, control);
    QStringList entries;
    for (const QString &path : droppedPaths) {
        if (control.cancelled())
            break;
        if (IsFolder(path))
            entries += filesInFolderTree(path, QStringLiteral("*"), trap, control);
        else
            entries.append(path);
    }
    return entries;
}

FolderListDrop folderListDropEntries(const QStringList &droppedPaths, ScanControl &control)
{
    FolderListDrop drop;
    for (const QString &path : droppedPaths) {
        if (control.cancelled())
            break;
        if (IsFolder(path))
            drop.folderEntries.append(folderEntryFor(withoutTrailingSeparators(path)));
        else
            drop.fileEntries.append(path);
    }
    return drop;
}

} // namespace tessa

namespace tessa {

QStringList entriesFromChosenFiles(const QStringList &chosenPaths)
{
    const QString text = dialogFileNameText(chosenPaths);
    if (text.isEmpty())
        return {};
    // The common folder is only needed for several paths; with one path, the size test below
    // decides first.
    const QString folder = chosenPaths.size() > 1 ? folderOf(chosenPaths.first()) : QString();
    const bool oneFolder = std::all_of(chosenPaths.cbegin(), chosenPaths.cend(),
                                       [&](const QString &path) { return folderOf(path) == folder; });
    // When every path shares the first path's folder, the packed text unpacks to that folder plus
    // each name; a single path comes back unchanged.
    if (chosenPaths.size() == 1 || oneFolder)
        return entriesFromDialogText(text);
    // Names typed from several folders have no common folder; each keeps its own.
    QStringList entries;
    for (const QString &path : chosenPaths)
        entries.append(NormalizePath(folderOf(path) + QLatin1Char('/') + QFileInfo(path).fileName()));
    return entries;
}

} // namespace tessa
