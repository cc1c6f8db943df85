#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

// Readable QString values in GoogleTest's messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tessa::testing {

// A real folder tree in a temporary folder, built by the test; paths are relative to its root.
class TempTree
{
public:
    TempTree() : m_dir(QDir::tempPath() + QStringLiteral("/tessa-scan-XXXXXX")) { m_dir.setAutoRemove(false); }
    // Removed byte by byte: names that are not UTF-8 defeat QDir's own removal.
    ~TempTree()
    {
        if (!m_dir.isValid())
            return;
        ::nftw(
            QFile::encodeName(root()).constData(),
            [](const char *path, const struct stat *, int type, struct FTW *) {
                if (type == FTW_DP)
                    ::chmod(path, 0700);
                return ::remove(path) == 0 ? 0 : 0;
            },
            32, FTW_DEPTH | FTW_PHYS);
    }

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }
    // The scan-list entry of a folder: its path and a trailing "/".
    QString entry(const QString &relative = {}) const
    {
        return relative.isEmpty() ? root() + QLatin1Char('/') : path(relative) + QLatin1Char('/');
    }

    void folder(const QString &relative) const { QDir().mkpath(path(relative)); }
    void file(const QString &relative, mode_t mode = 0644) const
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).path());
        const int fd = ::open(QFile::encodeName(full).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            ::close(fd);
        ::chmod(QFile::encodeName(full).constData(), mode);
    }
    void files(const QStringList &relatives) const
    {
        for (const QString &relative : relatives)
            file(relative);
    }
    // Names that no QString can carry (invalid UTF-8) are made from raw bytes.
    void rawFolder(const QByteArray &relative) const
    {
        ::mkdir((QFile::encodeName(root()) + '/' + relative).constData(), 0755);
    }
    void rawFile(const QByteArray &relative) const
    {
        const int fd = ::open((QFile::encodeName(root()) + '/' + relative).constData(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    void link(const QString &relative, const QString &target) const
    {
        ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData());
    }
    void fifo(const QString &relative) const { ::mkfifo(QFile::encodeName(path(relative)).constData(), 0644); }
    void chmod(const QString &relative, mode_t mode) const
    {
        ::chmod(QFile::encodeName(path(relative)).constData(), mode);
    }

    // Entries with the root cut off, for readable comparisons ("" is the root's own entry).
    QStringList relative(const QStringList &entries) const
    {
        QStringList result;
        for (const QString &entry : entries)
            result.append(entry.startsWith(root() + QLatin1Char('/')) ? entry.mid(root().size() + 1) : entry);
        return result;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace tessa::testing
