/*
 * Sorts outside paths into ListAdditions. addGivenPath sends each path to the folders or the
 * files, or counts it as left out. addPlayListEntries reads and parses a play list, then sorts
 * each entry the same way and adds the parser's own left-out count to the total.
 */
#include "givenpaths.h"

#include "adding.h"
#include "addfolder.h"
#include "playlistfile.h"

#include <QFileInfo>

namespace tessa {

void addGivenPath(const QString &absolutePath, ListAdditions &into)
{
    if (IsFolder(absolutePath)) {
        QString folder = absolutePath;
        // Trailing "/" characters are trimmed (a lone "/" is kept) before folderEntryFor adds
        // exactly one separator.
        while (folder.size() > 1 && folder.endsWith(u'/'))
            folder.chop(1);
        into.folders.append(folderEntryFor(folder));
    } else if (IsOpenableFile(absolutePath)) {
        into.files.append(absolutePath);
    } else {
        ++into.leftOut;
    }
}

std::optional<QString> addPlayListEntries(const QString &path, ListAdditions &into)
{
    const PlayListFile file = readPlayListFile(path);
    if (!file.error.isEmpty())
        return file.error;
    // Relative entries are resolved against the folder that holds the play list.
    const PlayListEntries entries = parsePlayList(file.content, QFileInfo(path).absolutePath());
    into.leftOut += entries.leftOut;
    for (const QString &entry : entries.paths)
        addGivenPath(entry, into);
    return std::nullopt;
}

QString leftOutPathsText(int count)
{
    return QStringLiteral("%1 of the given paths could not be found or read and were left out.").arg(count);
}

QString leftOutEntriesText(int count)
{
    return QStringLiteral("%1 of the play list entries could not be found or read and were left out.").arg(count);
}

QString unreadablePlayListText(const QString &path, const QString &reason)
{
    return QStringLiteral("The play list \"%1\" could not be read: %2.").arg(path, reason);
}

} // namespace tessa
