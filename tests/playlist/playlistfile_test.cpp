/*
 * Tests the play list file code. parsePlayList turns bytes into absolute paths plus a count of
 * entries left out, playListText chooses between UTF-8 and Latin-1, and absoluteCleanPath resolves
 * a path against a base folder. playListContent and savePlayList write lists, readPlayListFile
 * decides what it will read, and isPlayListName checks names. The writer's output is fed back
 * through the parser, so the two must stay inverse for every path the writer accepts.
 */
#include "playlistfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>

// Lets gtest print a QString as quoted UTF-8, with CR and LF escaped, so a path holding a line
// break shows on one line in a failure message.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toUtf8().replace('\n', "\\n").replace('\r', "\\r").constData() << '"';
}
// Prints a list in braces, each item quoted and followed by a blank.
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '{';
    for (const QString &text : texts)
        PrintTo(text, out), *out << ' ';
    *out << '}';
}

using namespace tessa;

namespace {

// Base folder for relative entries. It does not exist, and the parsed paths still come back under
// it, so parsing works on the text alone.
const QString kFolder = QStringLiteral("/lists/here");

} // namespace

// Each case gives raw bytes and expects the absolute paths in order plus leftOut. For example,
// ../../../../beyond.mpg from /lists/here stops at the root and gives /beyond.mpg. Lines starting
// with # are skipped, and LF, CRLF and a lone CR all end a line. File URLs have their percent
// escapes decoded. The four URLs of other schemes or hosts give leftOut 4, and the entry holding a
// NUL gives 1.
TEST(PlayListReader, EntriesRelativeEntriesUrlsAndWhatIsLeftOut)
{
    const struct
    {
        const char *what;
        QByteArray content;
        QStringList paths;
        int leftOut;
    } cases[] = {
        {"relative entries come from the list's folder",
         "a.mp4\nsub/b.avi\nsub/../c.mov\n../up.wmv\n../../../../beyond.mpg",
         {"/lists/here/a.mp4", "/lists/here/sub/b.avi", "/lists/here/c.mov", "/lists/up.wmv", "/beyond.mpg"}, 0},
        {"extended tags, blank lines and blanks around entries",
         "#EXTM3U\r\n#EXTINF:12,Some title\r\n  /v/with blanks.mp4 \t\r\n\r\n   \n\r#comment\n/v/x.flv",
         {"/v/with blanks.mp4", "/v/x.flv"}, 0},
        {"a lone CR ends a line too", "/a.mp4\r/b.mp4\r\r/c.mp4", {"/a.mp4", "/b.mp4", "/c.mp4"}, 0},
        {"file URLs, with or without localhost",
         "file:///v/a%20b.mp4\nFILE://localhost/v/c.mp4\nfile:/v/d.mp4",
         {"/v/a b.mp4", "/v/c.mp4", "/v/d.mp4"}, 0},
        {"other URLs and other machines' files are left out",
         "http://example.org/v.mp4\nrtsp://cam/live\nfile://server/v/e.mp4\nhttps://x/y.m3u8\n/kept.mp4",
         {"/kept.mp4"}, 4},
        {"a Windows path is a name here, not a URL", "C:\\Videos\\a.avi", {"/lists/here/C:\\Videos\\a.avi"}, 0},
        {"an entry holding NUL names no file", QByteArray("/a\0b.mp4\n/ok.mp4", 16), {"/ok.mp4"}, 1},
        {"a byte order mark is not part of the first entry", "\xEF\xBB\xBF/bom.mp4", {"/bom.mp4"}, 0},
        {"paths are cleaned", "/v//a/./b.mp4\n/v/c/", {"/v/a/b.mp4", "/v/c"}, 0},
        {"nothing", "", {}, 0},
    };
    for (const auto &c : cases) {
        const PlayListEntries entries = parsePlayList(c.content, kFolder);
        EXPECT_EQ(entries.paths, c.paths) << c.what;
        EXPECT_EQ(entries.leftOut, c.leftOut) << c.what;
    }
}

// The content is read as UTF-8 only if all of it is valid; otherwise each byte becomes the
// character of the same value. That is why the valid C3 A9 on the first line of the second case
// turns into two characters. A leading byte order mark is dropped in the Latin-1 case too.
TEST(PlayListReader, Utf8OrElseLatin1)
{
    const struct
    {
        QByteArray content;
        QString text;
    } cases[] = {
        {"/v/caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.avi", QStringLiteral("/v/café 日本.avi")},
        // One byte that is not UTF-8 makes the whole file Latin-1, earlier lines included.
        {"/v/\xC3\xA9.avi\n/w/caf\xE9.avi", QStringLiteral("/v/Ã©.avi\n/w/café.avi")},
        {"\xEF\xBB\xBF/bom/\xE9", QStringLiteral("/bom/é")},
        // An encoded surrogate or an overlong form is not valid UTF-8 either.
        {"/s/\xED\xA0\x80", QStringLiteral("/s/\u00ED\u00A0\u0080")},
        {"/o/\xC0\xAF", QStringLiteral("/o/\u00C0\u00AF")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(playListText(c.content), c.text) << c.content.toHex().constData();
}

// Relative paths join the base; ".", empty parts and a trailing slash go; ".." climbs but never
// above "/" ("/a/../../b" gives "/b"); "/..x" is an ordinary name; and an empty path gives the
// base itself.
TEST(AbsoluteCleanPath, RelativeFromTheBaseAndNeverAboveTheRoot)
{
    const struct
    {
        const char *path;
        const char *clean;
    } cases[] = {
        {"a.mp4", "/base/dir/a.mp4"},     {"./x/../y//z/", "/base/dir/y/z"}, {"../../../../up", "/up"},
        {"/abs//p/./q", "/abs/p/q"},      {"/..", "/"},                     {"/../..", "/"},
        {"/../x/..", "/"},                {"/..x/y", "/..x/y"},              {"..", "/base"},
        {"/a/../../b", "/b"},             {"", "/base/dir"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(absoluteCleanPath(QString::fromUtf8(c.path), QStringLiteral("/base/dir")), QString::fromUtf8(c.clean))
            << c.path;
}

TEST(PlayListWriter, RoundTripsEveryNameAndWritesPlainLinesWherePossible)
{
    const QStringList paths{
        QStringLiteral("/v/with blanks.mp4"),  QStringLiteral("/v/ünïcödé 日本.mkv"),
        QStringLiteral("/v/100%.mp4"),         QStringLiteral("/v/a%20b.mp4"),
        QStringLiteral("/v/#hash?.mp4"),       QStringLiteral("/v/file:x.mp4"),
        QStringLiteral("/v/line\nbreak.avi"),  QStringLiteral("/v/cr\rand tab\t.avi"),
        QStringLiteral("/v/trailing blank "),  QStringLiteral("/v/next line\u0085.avi"),
        QStringLiteral("/v/\u00A0nbsp\u00A0"), QStringLiteral("/"),
    };
    const QByteArray content = playListContent(paths);
    const PlayListEntries back = parsePlayList(content, QStringLiteral("/elsewhere"));
    EXPECT_EQ(back.paths, paths);
    EXPECT_EQ(back.leftOut, 0);

    const QList<QByteArray> lines = content.split('\n');
    EXPECT_EQ(lines.first(), "#EXTM3U");
    EXPECT_EQ(lines.value(1), "#EXTINF:-1,with blanks.mp4");
    EXPECT_EQ(lines.value(2), "/v/with blanks.mp4");
    EXPECT_EQ(lines.value(4), QStringLiteral("/v/ünïcödé 日本.mkv").toUtf8());
    // A percent sign alone does not force URL form; the path is written as it is.
    EXPECT_EQ(lines.value(6), "/v/100%.mp4");
    // A name a line cannot carry goes as a URL; its title line stays one line.
    EXPECT_EQ(lines.value(13), "#EXTINF:-1,line break.avi");
    EXPECT_TRUE(lines.value(14).startsWith("file:///v/line")) << lines.value(14).constData();
    // Twenty-five line breaks, 1 + 2 × 12, so every line ends with LF and no line break from a
    // name is ever written raw.
    EXPECT_EQ(content.count('\n'), 1 + 2 * paths.size());
}

// The current folder is set to the temporary folder so that rel/b.avi is made absolute against it;
// the expected path uses that folder's canonical form.
TEST(PlayListWriter, SavesAtomicallyWithAbsolutePaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("list.m3u8"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const std::optional<QString> error = savePlayList(target, {QStringLiteral("/v/a.mp4"), QStringLiteral("rel/b.avi")});
    // The current folder is restored before any ASSERT could end the test early and leave it
    // changed.
    QDir::setCurrent(before);
    ASSERT_FALSE(error.has_value()) << qPrintable(*error);

    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_EQ(parsePlayList(written, QStringLiteral("/elsewhere")).paths,
              (QStringList{QStringLiteral("/v/a.mp4"), QDir(dir.path()).canonicalPath() + QStringLiteral("/rel/b.avi")}));
    // Hidden files are listed too, so any temporary file used for the atomic replace must have
    // been renamed or removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.m3u8")})
        << "no temporary file is left behind";

    // A place that cannot be written: the reason comes back and nothing is changed.
    const std::optional<QString> failed = savePlayList(dir.filePath(QStringLiteral("missing/list.m3u8")), {});
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->isEmpty());
    // Saving onto an existing folder fails and leaves the folder in place.
    const std::optional<QString> onFolder = savePlayList(dir.path(), {QStringLiteral("/v/a.mp4")});
    EXPECT_TRUE(onFolder.has_value());
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

// Only a regular file no larger than kMaxPlayListBytes is read with an empty error. An oversize
// file, a FIFO, a folder and a missing path each give a non-empty error and no content.
TEST(PlayListFile, ReadsRegularFilesOfBoundedSizeOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.m3u"));
    {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("/v/a.mp4\n");
    }
    const QString huge = dir.filePath(QStringLiteral("huge.m3u"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxPlayListBytes + 1)); // sparse: costs no disk
    }
    const QString fifo = dir.filePath(QStringLiteral("fifo.m3u"));
    // The named pipe has no writer, so opening it for reading would block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

    const PlayListFile read = readPlayListFile(good);
    EXPECT_TRUE(read.error.isEmpty());
    EXPECT_EQ(read.content, "/v/a.mp4\n");
    // None of these is read; the FIFO is not even opened (that would wait for a writer).
    for (const QString &path : {huge, fifo, dir.path(), dir.filePath(QStringLiteral("missing.m3u"))}) {
        const PlayListFile failed = readPlayListFile(path);
        EXPECT_FALSE(failed.error.isEmpty()) << qPrintable(path);
        EXPECT_TRUE(failed.content.isEmpty()) << qPrintable(path);
    }
    // The exact text has no final period; the menu's message box adds one after it.
    EXPECT_EQ(readPlayListFile(huge).error, QStringLiteral("Larger than 64 MB"));
}

// Only a final extension of m3u or m3u8 counts, in any letter case. "/x/.m3u" counts even though
// the name is just the extension, while a bare "m3u" with no dot does not.
TEST(PlayListFile, NamesByExtensionInAnyCase)
{
    for (const char *name : {"a.m3u", "a.M3U8", "/x/.m3u", "b.M3u"})
        EXPECT_TRUE(isPlayListName(QString::fromLatin1(name))) << name;
    for (const char *name : {"a.m3u.mp4", "a.pls", "m3u", "a.m3u9"})
        EXPECT_FALSE(isPlayListName(QString::fromLatin1(name))) << name;
}
