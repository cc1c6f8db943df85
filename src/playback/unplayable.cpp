/*
 * Tells users why a file did not play by looking at the file itself. stat decides between missing
 * and unreadable, and a regular file is opened for reading to prove it can be read. Anything that
 * gets past both checks is reported as not a playable video.
 */
#include "unplayable.h"

#include "playbackcontext.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessa {

QString unplayableReason(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (path.isEmpty() || ::stat(native.constData(), &st) != 0)
        return path.isEmpty() || errno == ENOENT || errno == ENOTDIR ? QStringLiteral("missing")
                                                                     : QStringLiteral("cannot be read");
    // Only regular files are opened; a folder or device goes straight to the last answer.
    if (S_ISREG(st.st_mode)) {
        // Opened, not just checked for permission: ACLs and read-only mounts have their say.
        const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return QStringLiteral("cannot be read");
        ::close(fd);
    }
    return QStringLiteral("not a playable video");
}

QString unplayableNotice(const QString &path)
{
    return FileNameFromPath(path) + QLatin1Char('\n') + unplayableReason(path);
}

} // namespace tessa
