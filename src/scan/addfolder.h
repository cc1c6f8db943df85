#pragma once

#include "scancontrol.h"

#include <QString>
#include <QStringList>

namespace tessa {

// The program's only way into the folder tree. Paths use "/" as the separator, and every
// folder entry of a scan list ends in "/".

// Appends to `scanList`, breadth first, every sub-folder of its entries at every depth (one
// level only without `recurse`), each ending in "/". Leaves out trash and metadata folders,
// names it cannot handle, entries of 260 characters or more, and folders that lead back to a
// folder above them; removes entries that turn out unreadable or gone. Sub-folders come in the
// order a file manager shows them. On a worker thread, pass a control that defers its reports;
// without a control, reports are shown at once (UI thread only).
void GetSubDirectories2016(QStringList &scanList, bool recurse, ScanControl *control = nullptr);

// The names of the files in `folder` (not below it) that match `pattern` ("*" any run, "?" one
// character, any case; "*.*" every name) and that can be opened, in file-manager order.
// A missing or unreadable folder gives no names; any other failure of the listing is a Failure.
QStringList ListFilesByPattern(const QString &folder, const QString &pattern);

// True when `path` is a regular file that can be opened for reading. A folder, FIFO, device or
// socket is never opened. Never fails.
bool IsOpenableFile(const QString &path);

// True when `path` names an existing folder (links followed). Never fails.
bool IsFolder(const QString &path);

} // namespace tessa
