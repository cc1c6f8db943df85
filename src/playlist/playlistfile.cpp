#include "playlistfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace tessa {

namespace {

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");
// A path the system can open is shorter than PATH_MAX (4096 bytes), and not even written as a
// file URL with every byte percent-encoded does its line come near this; a longer line names
// nothing. Cutting there also keeps the URL parser, which needs many times a line's size in
// memory, away from lines of megabytes.
constexpr qsizetype kMaxEntryLength = 16 * 1024;

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Characters a line cannot carry as they are: line breaks and every other control character
// (C1 included: U+0085 counts as a line break to some readers).
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// "file:..." is read as a local file URL; "scheme://..." is some other URL.
enum class LineKind { Path, FileUrl, OtherUrl };

LineKind kindOf(QStringView line)
{
    if (line.startsWith(u"file:", Qt::CaseInsensitive))
        return LineKind::FileUrl;
    qsizetype i = 0;
    auto isAsciiLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (line.isEmpty() || !isAsciiLetter(line.front()))
        return LineKind::Path;
    while (i < line.size()
           && (isAsciiLetter(line[i]) || (line[i] >= u'0' && line[i] <= u'9') || line[i] == u'+' || line[i] == u'.'
               || line[i] == u'-'))
        ++i;
    return line.sliced(i).startsWith(u"://") ? LineKind::OtherUrl : LineKind::Path;
}

// The local path of a file URL, or nothing for a URL of another machine or none at all.
std::optional<QString> localPathOf(QStringView line)
{
    QUrl url(line.toString());
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    if (url.host().compare(u"localhost", Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    if (!url.host().isEmpty())
        return std::nullopt;
    QString path = url.toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void addEntry(QStringView line, const QString &listFolder, PlayListEntries &entries)
{
    if (line.isEmpty() || line.startsWith(u'#'))
        return;
    if (line.size() > kMaxEntryLength) {
        ++entries.leftOut;
        return;
    }
    QString path;
    switch (kindOf(line)) {
    case LineKind::OtherUrl:
        ++entries.leftOut;
        return;
    case LineKind::FileUrl:
        if (const std::optional<QString> local = localPathOf(line)) {
            path = *local;
            break;
        }
        ++entries.leftOut;
        return;
    case LineKind::Path:
        path = line.toString();
        break;
    }
    // No file name can hold a NUL; the system would cut the name there and find another file.
    if (path.contains(QChar(u'\0'))) {
        ++entries.leftOut;
        return;
    }
    entries.paths.append(absoluteCleanPath(path, listFolder));
}

bool needsUrl(const QString &path)
{
    if (path.isEmpty() || !path.startsWith(u'/') || path.back().isSpace())
        return true;
    return std::any_of(path.cbegin(), path.cend(), isControl);
}

QString titleFor(const QString &path)
{
    QString title = QFileInfo(path).fileName();
    for (QChar &c : title) {
        if (isControl(c))
            c = u' ';
    }
    return title;
}

} // namespace

QString absoluteCleanPath(const QString &path, const QString &base)
{
    QString cleaned = QDir::cleanPath(path.startsWith(u'/') ? path : base + u'/' + path);
    // Qt keeps ".." that climb above the root ("/a/../../b" gives "/../b"); the system stays
    // at the root there.
    qsizetype climbs = 0;
    while (QStringView(cleaned).sliced(climbs).startsWith(u"/..")
           && (cleaned.size() == climbs + 3 || cleaned.at(climbs + 3) == u'/'))
        climbs += 3;
    cleaned.remove(0, climbs);
    return cleaned.isEmpty() ? QStringLiteral("/") : cleaned;
}

QString playListText(QByteArrayView content)
{
    if (content.startsWith(kUtf8Bom))
        content = content.sliced(kUtf8Bom.size());
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(content);
    if (utf8.hasError())
        return QString::fromLatin1(content);
    return text;
}

PlayListEntries parsePlayList(QByteArrayView content, const QString &listFolder)
{
    const QString text = playListText(content);
    PlayListEntries entries;
    QStringView rest(text);
    while (!rest.isEmpty()) {
        qsizetype end = 0;
        while (end < rest.size() && !isLineBreak(rest[end]))
            ++end;
        addEntry(rest.first(end).trimmed(), listFolder, entries);
        // Blank lines are skipped anyway, so "\r\n" needs no case of its own.
        rest = rest.sliced(end < rest.size() ? end + 1 : end);
    }
    return entries;
}

QByteArray playListContent(const QStringList &absolutePaths)
{
    QByteArray content("#EXTM3U\n");
    for (const QString &path : absolutePaths) {
        content += "#EXTINF:-1,";
        content += titleFor(path).toUtf8();
        content += '\n';
        content += needsUrl(path) ? QUrl::fromLocalFile(path).toEncoded() : path.toUtf8();
        content += '\n';
    }
    return content;
}

std::optional<QString> savePlayList(const QString &filePath, const QStringList &paths)
{
    QStringList absolute;
    absolute.reserve(paths.size());
    for (const QString &path : paths)
        absolute.append(path.startsWith(u'/') ? path : absoluteCleanPath(path, QDir::currentPath()));
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray content = playListContent(absolute);
    if (file.write(content) != content.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

PlayListFile readPlayListFile(const QString &path)
{
    const QFileInfo info(path);
    // Opening a FIFO or a device would wait for a writer, or never end.
    if (!info.exists())
        return {{}, QStringLiteral("No such file or directory")};
    if (!info.isFile())
        return {{}, QStringLiteral("Not a regular file")};
    const QString tooLarge = QStringLiteral("Larger than %1 MB").arg(kMaxPlayListBytes / (1024 * 1024));
    if (info.size() > kMaxPlayListBytes)
        return {{}, tooLarge};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    QByteArray content = file.readAll();
    if (content.size() > kMaxPlayListBytes) // it grew meanwhile
        return {{}, tooLarge};
    if (file.error() != QFileDevice::NoError)
        return {{}, file.errorString()};
    return {std::move(content), {}};
}

bool isPlayListName(const QString &path)
{
    return path.endsWith(u".m3u", Qt::CaseInsensitive) || path.endsWith(u".m3u8", Qt::CaseInsensitive);
}

} // namespace tessa
