/*
 * Path and playlist helpers shared by the playback windows; playListItem range-checks its 64-bit
 * index before narrowing it to int.
 */
#include "playbackcontext.h"

#include "errortrap.h"

namespace tessa {

QString FileNameFromPath(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString playListItem(const PlayListSource &playList, std::int64_t index)
{
    if (index < 1 || index > playList.count())
        fail(QStringLiteral("Index out of bounds"));
    return playList.item(static_cast<int>(index));
}

} // namespace tessa
