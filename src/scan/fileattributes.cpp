/*
 * Turns stat and lstat results into the classic attribute bits, and system error numbers into
 * classic messages. GetAttr strips trailing separators and uses lstat for the link bit and stat
 * for the target. It hands both to attributesOf, which uses the name helpers to mark hidden, trash
 * and metadata folders. isRootFolder and isUnreadableOrGone back the folder walk's keep-or-remove
 * decisions.
 */
#include "fileattributes.h"

#include "errortrap.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace tessa {

namespace {

// Case folding covers ASCII only: adding 32 turns 'A' to 'Z' into 'a' to 'z', and every other byte
// must match exactly.
bool equalsIgnoringAsciiCase(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

// Folders from Windows disks, which count as hidden although their names have no dot.
bool isForeignSystemName(QByteArrayView name)
{
    return equalsIgnoringAsciiCase(name, "$RECYCLE.BIN") || equalsIgnoringAsciiCase(name, "System Volume Information");
}

} // namespace

bool isSystemFolderName(QByteArrayView name)
{
    if (name == ".Trash" || name == ".Trashes" || name == ".Spotlight-V100" || name == ".fseventsd")
        return true;
    // This matches a numbered trash folder such as ".Trash-1000": one or more characters after the
    // dash, all digits. ".Trash-" alone and ".Trash-x" are not matches.
    if (name.startsWith(".Trash-") && name.size() > 7) {
        for (char c : name.sliced(7))
            if (c < '0' || c > '9')
                return false;
        return true;
    }
    return isForeignSystemName(name);
}

QByteArrayView lastPathComponent(QByteArrayView path)
{
    qsizetype end = path.size();
    // Trailing separators are skipped first, so "/" alone gives an empty component.
    while (end > 0 && path[end - 1] == '/')
        --end;
    qsizetype start = end;
    while (start > 0 && path[start - 1] != '/')
        --start;
    return path.sliced(start, end - start);
}

int attributesOf(QByteArrayView name, const struct stat &target, bool isLink)
{
    int attributes = 0;
    const bool folder = S_ISDIR(target.st_mode);
    // Only the owner's write bit counts; the group and other bits are ignored.
    if (!(target.st_mode & S_IWUSR))
        attributes |= attr::ReadOnly;
    if (name.startsWith('.') || (folder && isForeignSystemName(name)))
        attributes |= attr::Hidden;
    // For example, a writable folder ".Trash" gets Hidden 2, System 4 and Directory 16, 22 in all.
    // A read-only one adds 1, for 23.
    if (folder && isSystemFolderName(name))
        attributes |= attr::System;
    if (folder)
        attributes |= attr::Directory;
    if (S_ISREG(target.st_mode))
        attributes |= attr::Archive;
    if (isLink)
        attributes |= attr::Alias;
    return attributes;
}

int GetAttr(const QString &path)
{
    QByteArray native = QFile::encodeName(path);
    // A trailing separator would make lstat look through a link.
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    // Only an empty path can be empty here, because the size check keeps a lone "/".
    if (native.isEmpty())
        fail(failures::fileNotFound());
    struct stat own;
    if (::lstat(native.constData(), &own) != 0)
        fail(errnoDescription(errno));
    const bool isLink = S_ISLNK(own.st_mode);
    struct stat target = own;
    if (isLink && ::stat(native.constData(), &target) != 0)
        target = own; // a dangling link: only what the link itself tells
    return attributesOf(lastPathComponent(native), target, isLink);
}

bool isRootFolder(QByteArrayView path)
{
    QByteArray self = path.toByteArray();
    if (self.isEmpty())
        return false;
    QByteArray parent = self;
    if (!parent.endsWith('/'))
        parent += '/';
    parent += "..";
    struct stat own, up;
    if (::stat(self.constData(), &own) != 0 || ::stat(parent.constData(), &up) != 0)
        return false;
    // At a mount point the parent ".." is on another device. At "/" it is the same inode as the
    // folder itself.
    return own.st_dev != up.st_dev || own.st_ino == up.st_ino;
}

QString errnoDescription(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return failures::permissionDenied();
    case ENOENT:
    case ENOTDIR:
        return failures::pathNotFound();
    case EIO:
        return QStringLiteral("Device I/O error");
    case ENOMEM:
        return QStringLiteral("Out of memory");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many files");
    case ENAMETOOLONG:
        return QStringLiteral("Bad file name or number");
    default:
        // Errors without a classic wording fall back to the system message in the local encoding.
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

bool isUnreadableOrGone(int error)
{
    return error == EACCES || error == EPERM || error == ENOENT || error == ENOTDIR;
}

} // namespace tessa
