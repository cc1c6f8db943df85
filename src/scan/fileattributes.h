#pragma once

#include <QByteArrayView>
#include <QString>

#include <sys/stat.h>

namespace tessa {

// The attribute set of the classic file query, derived from what Linux knows about a path.
namespace attr {
inline constexpr int ReadOnly = 1;   // the owner may not write
inline constexpr int Hidden = 2;     // the name begins with "." (or is another system's metadata folder)
inline constexpr int System = 4;     // a trash or volume-metadata folder
inline constexpr int Directory = 16;
inline constexpr int Archive = 32;   // every regular file
inline constexpr int Alias = 1024;   // a symbolic link
inline constexpr int ProtectedFolder = Directory | Hidden | System;      // 22
inline constexpr int ProtectedAlias = ProtectedFolder | Alias;          // 1046
} // namespace attr

// Trash and volume-metadata folders that desktops and other systems keep on shared disks.
bool isSystemFolderName(QByteArrayView name);
// The last component of a path, trailing separators ignored ("/a/b//" gives "b").
QByteArrayView lastPathComponent(QByteArrayView path);

// The attribute set from a name and the results of stat (followed) and, for a link, lstat.
int attributesOf(QByteArrayView name, const struct stat &target, bool isLink);

// The attribute set of a path; a path that cannot be queried is a Failure ("File not found",
// "Path not found", "Permission denied", ...).
int GetAttr(const QString &path);

// "/" or a mount point: its device differs from its parent's. False when it cannot be told.
bool isRootFolder(QByteArrayView path);

// The description of a failed system call, worded like the classic runtime where it has one.
QString errnoDescription(int error);
// The classic error numbers that a scan treats as "this folder is gone or unreadable":
// 70 (permission denied: EACCES, EPERM) and 76 (path not found: ENOENT, ENOTDIR).
bool isUnreadableOrGone(int error);

} // namespace tessa
