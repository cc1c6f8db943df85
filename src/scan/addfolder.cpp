#include "addfolder.h"

#include "errortrap.h"
#include "fileattributes.h"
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
    if (control) {
        walkFolders(scanList, recurse, *control);
        return;
    }
    ScanControl atOnce(ScanControl::Reports::ShowAtOnce);
    walkFolders(scanList, recurse, atOnce);
}

QStringList ListFilesByPattern(const QString &folder, const QString &pattern)
{
    const QByteArray native = QFile::encodeName(folder);
    if (scanfaults::active()) {
        if (const int error = scanfaults::injected(scanfaults::Operation::ListFiles, [&] { return folder; })) {
            if (isUnreadableOrGone(error))
                return {};
            fail(errnoDescription(error));
        }
    }
    const int fd = ::open(native.isEmpty() ? "" : native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (isUnreadableOrGone(errno) || errno == ELOOP || errno == ENAMETOOLONG)
            return {};
        fail(errnoDescription(errno));
    }
    std::vector<QByteArray> names;
    int error = 0;
    alignas(struct dirent64) char buffer[32 * 1024];
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t offset = 0; offset < got;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            if (entry->d_type == DT_DIR)
                continue;
            const QByteArrayView name(entry->d_name);
            if (name == "." || name == ".." || !isValidUtf8(name))
                continue;
            if (!matchesWildcard(QString::fromUtf8(name), pattern))
                continue;
            if (isOpenableAt(fd, entry->d_name, entry->d_type == DT_REG))
                names.push_back(name.toByteArray());
        }
    }
    ::close(fd);
    if (error)
        fail(errnoDescription(error));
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
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool HasUnsafeNameChars(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c < 32 || (c >= 127 && c <= 159) || c == u'?' || c == 0xFFFD)
            return true;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate())
                return true;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return true;
        }
    }
    return false;
}

bool HasUnsafeNameBytes(QByteArrayView name)
{
    const auto *p = reinterpret_cast<const unsigned char *>(name.data());
    const auto *end = p + name.size();
    bool ascii = true;
    for (; p < end; ++p) {
        const unsigned char c = *p;
        if (c < 32 || c == 127 || c == '?')
            return true;
        if (c >= 0x80)
            ascii = false;
    }
    if (ascii)
        return false;
    if (!isValidUtf8(name))
        return true;
    // C1 controls, U+0080 to U+009F, are C2 80 to C2 9F in UTF-8. A replacement character
    // (EF BF BD) stands for one that could not be represented, which counts as a "?".
    p = reinterpret_cast<const unsigned char *>(name.data());
    for (; p + 1 < end; ++p) {
        if (*p == 0xC2 && p[1] >= 0x80 && p[1] <= 0x9F)
            return true;
        if (*p == 0xEF && p + 2 < end && p[1] == 0xBF && p[2] == 0xBD)
            return true;
    }
    return false;
}

bool IsFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool matchesWildcard(const QString &name, const QString &pattern)
{
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
        return true;
    const QList<uint> text = name.toCaseFolded().toUcs4();
    const QList<uint> glob = pattern.toCaseFolded().toUcs4();
    // Greedy match with one backtrack point: the last "*" seen.
    qsizetype t = 0, g = 0, starG = -1, starT = 0;
    while (t < text.size()) {
        if (g < glob.size() && (glob[g] == '?' || (glob[g] != '*' && glob[g] == text[t]))) {
            ++t;
            ++g;
        } else if (g < glob.size() && glob[g] == '*') {
            starG = g++;
            starT = t;
        } else if (starG >= 0) {
            g = starG + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*')
        ++g;
    return g == glob.size();
}

} // namespace tessa
