/*
 * True when stat() succeeds on the encoded path; empty paths and embedded NULs are refused first.
 */
#include "fileexists.h"

#include <QFile>

#include <sys/stat.h>

namespace tessa {

bool FileExists(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace tessa
