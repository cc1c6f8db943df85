/*
 * Collapses doubled separators in path texts, keeping a two-separator network prefix only for "\",
 * and tests list membership.
 */
#include "pathtext.h"

namespace tessa {

namespace {

QString collapseDoubled(QStringView text, QChar separator)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == separator && i + 1 < text.size() && text[i + 1] == separator) {
            result.append(separator);
            i += 2;
        } else {
            result.append(text[i]);
            ++i;
        }
    }
    return result;
}

} // namespace

QString NormalizePath(const QString &path, QChar separator)
{
    if (separator == QLatin1Char('\\') && path.startsWith(separator)) {
        qsizetype first = 1;
        while (first < path.size() && path.at(first) == separator)
            ++first;
        // For "\\\a\\b" the leading run of three becomes "\\" and the rest "a\\b" collapses to
        // "a\b", giving "\\a\b".
        return QString(2, separator) + collapseDoubled(QStringView(path).mid(first), separator);
    }
    return collapseDoubled(path, separator);
}

bool ListContainsText(const QStringList &list, const QString &text)
{
    bool found = false;
    for (const QString &item : list)
        found = (item == text) || found;
    return found;
}

} // namespace tessa
