#include "settingsstore.h"

#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMap>
#include <QMutex>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSettings, "tessa.settings", QtWarningMsg)

namespace tessa {

namespace {

using SectionKey = std::pair<QString, QString>;

struct StoreState
{
    QMutex mutex;
    // Values whose write failed, per file: reads see them, and the next write that succeeds
    // takes them along, so nothing the user changed is lost while the folder is read-only.
    QHash<QString, QMap<SectionKey, QString>> unwritten;
    bool failed = false;
    bool told = false;
    settings::WriteFailureReport report;
};

StoreState &state()
{
    static StoreState s;
    return s;
}

struct FileContent
{
    bool readable = true; // false: it exists but could not be read, so it must not be replaced
    QByteArray bytes;
    QString error;
};

FileContent readFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return {false, {}, info.isDir() ? QStringLiteral("it is a folder") : file.errorString()};
    FileContent content;
    content.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {false, {}, file.errorString()};
    return content;
}

// The new content is written to "<name>.new-XXXXXX" beside the file and renamed over it. A
// writer killed before its rename leaves that file behind; only the holder of the lock gets that
// far (a writer that could not have the lock in time is the rare exception, and at worst its
// rename fails and the value waits for the next write), so once we hold the lock every such file
// is a leftover, and the name is one that no person gives a file of theirs.
const QString kNewSuffix = QStringLiteral(".new-");

void removeLeftoverTemporaries(const QFileInfo &info)
{
    QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList({info.fileName() + kNewSuffix + QStringLiteral("??????")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!folder.remove(name))
            qCDebug(lcSettings) << "cannot remove the leftover" << name;
    }
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Replaces the file at `path` with `bytes` in one rename, keeping the old file's permissions
// (a new file may be read by its owner only). Never writes over the live file.
bool replaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + QFile::encodeName(kNewSuffix) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = errnoText(errno);
        return false;
    }
    struct stat old;
    if (::stat(target.constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    int failure = 0;
    for (qsizetype done = 0; !failure && done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (wrote > 0)
            done += wrote;
        else if (wrote < 0 && errno != EINTR)
            failure = errno;
    }
    // On disk before the rename, so that a power cut leaves the old file or the new one.
    if (!failure && ::fdatasync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && !failure)
        failure = errno;
    if (!failure && ::rename(temporary.constData(), target.constData()) != 0)
        failure = errno;
    if (!failure)
        return true;
    *error = errnoText(failure);
    ::unlink(temporary.constData());
    return false;
}

// Writes the unwritten values of `path` into it, replacing the file in one rename.
bool flush(const QString &settingsPath, const QMap<SectionKey, QString> &values, QString *error)
{
    // A settings file that is a link (to a folder of dotfiles, say) stays one: its target is
    // what gets replaced.
    const QFileInfo link(settingsPath);
    const QString path = link.isSymLink() ? link.symLinkTarget() : settingsPath;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        *error = QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    // Two running copies of the program must not lose each other's changes: read, change and
    // replace under a lock. A lock that cannot be had in time is not worth losing the value for.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(2000);
    if (!locked)
        qCDebug(lcSettings) << "writing without the lock:" << lock.error();
    else
        removeLeftoverTemporaries(info);

    const FileContent current = readFile(path);
    if (!current.readable) {
        *error = current.error;
        return false;
    }
    ini::Document document(current.bytes);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        document.setValue(it.key().first, it.key().second, it.value());
    const QByteArray bytes = document.toBytes();
    if (bytes == current.bytes)
        return true;

    if (!replaceFile(path, bytes, error))
        return false;
    return true;
}

QString cannotSaveText(const QString &path, const QString &reason)
{
    return QStringLiteral("Your settings cannot be saved.\r\rThe file %1 could not be written (%2).\r\r"
                          "Tessaview goes on working with your changes, and saves them along with the next "
                          "change that it can write. Changes still unsaved when it closes are lost.")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

QString settingsFilePath(const QString &application)
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) // relative paths are to be ignored (XDG)
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QLatin1Char('/') + application + QLatin1Char('/') + application
                           + QStringLiteral(".conf"));
}

QString GetSetting(const QString &application, const QString &section, const QString &key, const QString &defaultValue)
{
    const QString path = settingsFilePath(application);
    StoreState &s = state();
    QMutexLocker locker(&s.mutex);
    const auto pending = s.unwritten.constFind(path);
    if (pending != s.unwritten.cend()) {
        const auto value = pending->constFind({section, key});
        if (value != pending->cend())
            return *value;
    }
    const FileContent content = readFile(path);
    if (!content.readable) {
        qCWarning(lcSettings) << "cannot read" << path << content.error;
        return defaultValue;
    }
    return ini::Document(content.bytes).value(section, key).value_or(defaultValue);
}

void SaveSetting(const QString &application, const QString &section, const QString &key, const QString &value)
{
    const QString path = settingsFilePath(application);
    StoreState &s = state();
    QString tell;
    settings::WriteFailureReport report;
    {
        QMutexLocker locker(&s.mutex);
        QMap<SectionKey, QString> &pending = s.unwritten[path];
        std::optional<QString> stored;
        if (const auto it = pending.constFind({section, key}); it != pending.cend()) {
            stored = *it;
        } else {
            const FileContent content = readFile(path);
            if (content.readable)
                stored = ini::Document(content.bytes).value(section, key);
        }
        if (stored && *stored == value) {
            if (pending.isEmpty()) {
                s.unwritten.remove(path);
                return;
            }
            // Nothing new, but values of earlier writes that failed are still waiting: this is
            // a chance to write them (the folder list stored at closing may be the last one).
        } else {
            pending.insert({section, key}, value);
        }
        QString error;
        if (flush(path, pending, &error)) {
            s.unwritten.remove(path);
            return;
        }
        qCWarning(lcSettings) << "cannot write" << path << error;
        s.failed = true;
        if (!s.told) {
            s.told = true;
            tell = cannotSaveText(path, error);
            report = s.report;
        }
    }
    // Outside the lock: a message box runs a nested event loop, in which more values may be saved.
    if (tell.isEmpty())
        return;
    if (report)
        report(tell);
    else
        std::fprintf(stderr, "%s\n", qPrintable(tell.replace(QLatin1Char('\r'), QLatin1Char('\n'))));
}

namespace settings {

QString read(Key key)
{
    return read(key, QString::fromLatin1(spec(key).defaultText));
}

QString read(Key key, const QString &defaultText)
{
    return GetSetting(kApplication, kSection, QString::fromLatin1(spec(key).name), defaultText);
}

void save(Key key, const QString &value)
{
    SaveSetting(kApplication, kSection, QString::fromLatin1(spec(key).name), value);
}

QString folderListText(const QStringList &folders)
{
    QString text;
    for (const QString &folder : folders)
        text += folder + QLatin1Char(';');
    return text;
}

QStringList folderListFromText(const QString &text)
{
    QStringList folders;
    if (text.isEmpty())
        return folders;
    const QStringList entries = text.split(QLatin1Char(';'));
    for (const QString &entry : entries) {
        // Blank means made of spaces only, as the list was always written.
        if (entry.count(QLatin1Char(' ')) != entry.size())
            folders.append(entry);
    }
    return folders;
}

bool writable()
{
    QMutexLocker locker(&state().mutex);
    return !state().failed;
}

void setWriteFailureReport(WriteFailureReport report)
{
    QMutexLocker locker(&state().mutex);
    state().report = std::move(report);
}

void resetForTesting()
{
    StoreState &s = state();
    QMutexLocker locker(&s.mutex);
    s.unwritten.clear();
    s.failed = false;
    s.told = false;
}

} // namespace settings
} // namespace tessa
