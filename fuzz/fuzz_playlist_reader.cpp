#include "playlistfile.h"

#include <QByteArray>

#include <cstdlib>

// Play lists come from anywhere: whatever the bytes, reading never crashes or hangs, what it
// gives grows no faster than its input, and what it gives is written and read back unchanged.
//
// An input whose first byte is odd is a recipe rather than a play list, so that short inputs
// reach what short inputs cannot: lines of 256 KB, thousands of "../", runs of NUL bytes and
// broken UTF-8. Each pair of bytes after it repeats one fragment (first byte) a number of times
// (second byte, scaled); whatever is left over is appended as it is. Recipes stop at 256 KB.

namespace {

// Sixty-four times the longest path the system opens: a huge line for the reader, and still
// small enough for a million runs under the sanitizers in an hour or so.
constexpr qsizetype kMaxRecipeBytes = 256 * 1024;

const QByteArray kFragments[] = {
    QByteArray("../"),          QByteArray("a/"),           QByteArray("./"),
    QByteArray("\0", 1),        QByteArray("\xC3"),         QByteArray("\xFF\xFE"),
    QByteArray("\xED\xA0\x80"), QByteArray("\xF4\x90\x80\x80"), QByteArray("\r\n"),
    QByteArray("\n"),           QByteArray("#EXTINF:-1,"),  QByteArray("file://"),
    QByteArray("%"),            QByteArray("%00"),          QByteArray("http://"),
    QByteArray("\xE6\x97\xA5"), QByteArray(" "),            QByteArray("/"),
    QByteArray("x"),            QByteArray("\xEF\xBB\xBF"), QByteArray("localhost"),
};

QByteArray fromRecipe(const std::uint8_t *data, std::size_t size)
{
    QByteArray content;
    std::size_t i = 0;
    for (; i + 1 < size && content.size() < kMaxRecipeBytes; i += 2) {
        const QByteArray &fragment = kFragments[data[i] % std::size(kFragments)];
        // 0..251 repeats, or 16384..65536 for the top four values: huge inputs now and then,
        // not at every run.
        const int times = data[i + 1] < 0xFC ? data[i + 1] : (data[i + 1] - 0xFB) * 16384;
        for (int n = 0; n < times && content.size() < kMaxRecipeBytes; ++n)
            content += fragment;
    }
    content.append(reinterpret_cast<const char *>(data + i), qsizetype(size - i));
    return content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray content = data[0] & 1 ? fromRecipe(data + 1, size - 1)
                                           : QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString folder = QStringLiteral("/lists/here");
    const tessa::PlayListEntries entries = tessa::parsePlayList(content, folder);

    // Every entry is absolute and no longer than its line plus the folder it was taken from.
    qsizetype total = 0;
    for (const QString &path : entries.paths) {
        if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0')))
            std::abort();
        total += path.size();
    }
    if (total > content.size() + entries.paths.size() * (folder.size() + 1))
        std::abort();
    if (entries.paths.size() + entries.leftOut > content.count('\n') + content.count('\r') + 1)
        std::abort();

    // Written and read back, from another folder, the entries come back unchanged: all that the
    // system could open, that is, shorter than PATH_MAX.
    QStringList openable;
    for (const QString &path : entries.paths) {
        if (path.toUtf8().size() < 4096)
            openable.append(path);
    }
    const tessa::PlayListEntries back = tessa::parsePlayList(tessa::playListContent(openable), QStringLiteral("/x"));
    if (back.paths != openable || back.leftOut != 0)
        std::abort();
    return 0;
}
