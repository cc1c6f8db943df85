#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace tessa {

// Collapses doubled separators in one pass from left to right, without looking back, so three
// in a row become two. With "\" as the separator a path that begins with it is a network path:
// its leading run of separators becomes exactly two and the rest is collapsed. With "/" there
// is no network form and the whole text is collapsed ("//a" gives "/a", "///a" gives "//a").
QString NormalizePath(const QString &path, QChar separator = QLatin1Char('/'));

// True when some item equals `text` exactly (case-sensitive). Every item is visited.
bool ListContainsText(const QStringList &list, const QString &text);

} // namespace tessa
