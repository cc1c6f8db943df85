#pragma once

#include "scancontrol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace tessa {

// Chooses, while a walk reads a folder for its sub-folders, which of its files to keep, so
// that one directory read serves the scan and the file listings together.
class FileSelector
{
public:
    virtual ~FileSelector() = default;
    // The group of a file name (0 <= group < groupCount()), or -1 to leave the file out.
    // Called on the raw UTF-8 bytes of every entry that is not a folder.
    virtual int groupOf(QByteArrayView name) const = 0;
    virtual int groupCount() const = 0;
};

struct ListedFile
{
    QByteArray name;          // valid UTF-8
    int group = 0;
    bool attributes34 = false; // hidden + archive and nothing else: a writable regular dot-file
};

// One folder of a walk's result.
struct WalkedFolder
{
    QString entry;    // as the scan list holds it, ending in "/"
    int listError = 0; // errno of a file listing of this folder that failed, 0 when it did not
    // The files that the selector kept, in listing order (empty without a selector): those
    // that can be opened, and those of attribute set 34, which are not tried.
    std::vector<ListedFile> files;
};

// The breadth-first folder scan over `list` (entries ending in "/"), which it changes in place
// exactly as GetSubDirectories2016 does. With a selector, it also lists the files of every
// folder left in the list, from the same directory read; the result then holds one
// WalkedFolder per entry of the list, in its order. Counts the folders it lists and the files
// it keeps (those of attribute set 34 aside) in the control, and stops early when the control
// is cancelled.
std::vector<WalkedFolder> walkFolders(QStringList &list, bool recurse, ScanControl &control,
                                      const FileSelector *selector = nullptr);

// Whether a file in an open folder can be opened (it is never opened unless it is a regular
// file). `knownRegular` skips the stat when the directory entry already said so.
bool isOpenableAt(int folderFd, const char *name, bool knownRegular);

} // namespace tessa
