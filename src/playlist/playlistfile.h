#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessa {

// M3U play lists, as other players and download tools write them and as "Save File List As..."
// writes them. Only QtCore: the reader runs under the fuzzers, on bytes from anywhere.

// `path` made absolute against the absolute folder `base` and cleaned: no ".", no "..", no
// doubled or trailing "/" ("/a/./b/../c/" gives "/a/c"; ".." above the root stays at the root).
QString absoluteCleanPath(const QString &path, const QString &base);

// The text of a play list file: UTF-8, or Latin-1 when the bytes are not valid UTF-8 (older
// tools wrote the system's single-byte encoding). A byte order mark is dropped.
QString playListText(QByteArrayView content);

struct PlayListEntries
{
    QStringList paths; // absolute and cleaned ("a/../b" as "b"), in the list's order
    int leftOut = 0;   // entries that name no local file: other URLs, names holding NUL, lines
                       // too long to name a file
};

// The entries of a play list's content. Blank lines and "#" lines (the extended format's
// tags) are skipped; each other line, trimmed, is a path or a "file://" URL. Relative paths
// are taken from `listFolder`, the folder the play list is in. Other URLs are left out: the
// player plays files, no streams.
PlayListEntries parsePlayList(QByteArrayView content, const QString &listFolder);

// Extended M3U in UTF-8 for absolute paths: each path under a title line with its file name.
// A path that a line could not carry as it is (line breaks, other control characters, blanks
// at either end) is written as a "file://" URL, which parsePlayList reads back to the same path.
QByteArray playListContent(const QStringList &absolutePaths);

// Writes `paths` (made absolute against the current folder) to `filePath`, atomically: the
// file is replaced whole or, on failure, left as it was. On failure returns why.
std::optional<QString> savePlayList(const QString &filePath, const QStringList &paths);

// Play lists larger than this are not read: no list of videos comes near it, and a file that
// does (a disk image renamed, say) would only fill the memory.
inline constexpr qint64 kMaxPlayListBytes = 64 * 1024 * 1024;

// The bytes of the play list file at `path`, or why it could not be read.
struct PlayListFile
{
    QByteArray content;
    QString error; // empty when read
};
PlayListFile readPlayListFile(const QString &path);

// Whether `path` names a play list by its extension (.m3u or .m3u8, any letter case).
bool isPlayListName(const QString &path);

} // namespace tessa
