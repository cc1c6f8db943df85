#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tessa {

// Paths handed to the program from outside (the command line, "Open With", play lists),
// sorted into the lists as the adding operations would take them.
struct ListAdditions
{
    QStringList files;   // file-list entries: any file that can be read, whatever its type
    QStringList folders; // folder-list entries, made as "Add Folder(s)" makes them
    int leftOut = 0;     // paths that could not be found or read

    bool isEmpty() const { return files.isEmpty() && folders.isEmpty(); }
};

// Sorts one absolute path in: a folder to the folders, a readable regular file to the files,
// anything else (missing, unreadable, a FIFO or device) counted as left out.
void addGivenPath(const QString &absolutePath, ListAdditions &into);

// Sorts in the entries of the play list at `path` in their order; entries that are themselves
// play lists are taken as files. Entries that name nothing readable are counted as left out.
// Returns why the play list itself could not be read, and then adds nothing.
std::optional<QString> addPlayListEntries(const QString &path, ListAdditions &into);

// The message for paths that were left out, e.g. "2 of the given paths could not be found or
// read and were left out."
QString leftOutPathsText(int count);
// The same for the entries of play lists opened from the file list's menu.
QString leftOutEntriesText(int count);
// The message for a play list that could not be read.
QString unreadablePlayListText(const QString &path, const QString &reason);

} // namespace tessa
