/*
 * Thin entry points over the folder walk and the shared folder reader: sub-folder discovery hands
 * off to walkFolders, file listing reads one folder and keeps names that match and open, and two
 * stat tests answer single-path questions.
 */
#include "addfolder.h"

#include "errortrap.h"
#include "fileattributes.h"
#include "folderreader.h"
#include "folderwalk.h"
#include "nametext.h"
#include "scanfaults.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessa {

void GetSubDirectories2016(QStringList &scanList, bool recurse, ScanControl *control)
{
    // The caller's control is used as is, with whatever report mode it was made with.
    if (control) {
        walkFolders(scanList, recurse, *control);
        return;
    }
    // Without a control, a local one shows each report as it happens; the walk's per-folder
    // results are dropped here.
    ScanControl atOnce(ScanControl::Reports::ShowAtOnce);
    walkFolders(scanList, recurse, atOnce);
}

QStringList ListFilesByPattern(const QString &folder, const QString &pattern)
{
    const QByteArray native = QFile::encodeName(folder);
    if (scanfaults::active()) {
        // An injected error number goes through the same split as a real one: unreadable or gone
        // gives no names, anything else fails.
        if (const int error = scanfaults::injected(scanfaults::Operation::ListFiles, [&] { return folder; })) {
            if (isUnreadableOrGone(error))
                return {};
            fail(errnoDescription(error));
        }
    }
    const int fd = openFolderToRead(native.constData());
    if (fd < 0) {
        // A link loop or an over-long path also gives no names.
        if (isUnreadableOrGone(errno) || errno == ELOOP || errno == ENAMETOOLONG)
            return {};
        fail(errnoDescription(errno));
    }
    std::vector<QByteArray> names;
    const int error = readFolderEntries(fd, [&](const char *name, size_t length, unsigned char type) {
        // Links and unknown types are not skipped here; isOpenableAt with knownRegular false looks
        // through them and keeps only regular files.
        if (type == DT_DIR)
            return;
        const QByteArrayView view(name, static_cast<qsizetype>(length));
        if (!isValidUtf8(view) || !matchesWildcard(QString::fromUtf8(view), pattern))
            return;
        if (isOpenableAt(fd, name, type == DT_REG))
            names.push_back(view.toByteArray());
    });
    ::close(fd);
    // The folder is closed before a read error is acted on, so the descriptor is released either
    // way.
    if (error)
        fail(errnoDescription(error));
    // The names are sorted as bytes and converted afterwards; only valid UTF-8 names reach this
    // list.
    std::sort(names.begin(), names.end(), [](const QByteArray &a, const QByteArray &b) { return naturalLess(a, b); });
    QStringList result;
    result.reserve(static_cast<qsizetype>(names.size()));
    for (const QByteArray &name : names)
        result.append(QString::fromUtf8(name));
    return result;
}

bool IsOpenableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    // The type is tested before the open, so a FIFO or device is never opened.
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool IsFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace tessa
