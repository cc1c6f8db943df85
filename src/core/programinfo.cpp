/*
 * Finds the folder the program's resources live in and builds the default message-box title. The
 * folder is the override from setProgramFolder when one is set. Otherwise it is the installed
 * share folder if that exists beside the binary's parent folder, and failing that the binary's own
 * folder. The title is built once from the build's product name.
 */
#include "programinfo.h"

#include "buildconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tessa {

namespace {
QString &overrideFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString programFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    const QString binDir = QCoreApplication::applicationDirPath();
    const QString installed = QDir::cleanPath(binDir + QStringLiteral("/../share/tessaview"));
    if (QFileInfo(installed).isDir())
        return installed;
    return binDir;
}

void setProgramFolder(const QString &folder)
{
    QString cleaned = folder;
    // Trailing slashes go, but a lone "/" stays so the root is still a folder; an empty text stays
    // empty and so clears the override.
    while (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    overrideFolder() = cleaned;
}

QString appTitleFor(const QString &productName)
{
    constexpr int kMaxLength = 40;
    QString title = productName;
    if (!title.contains(QLatin1Char(' ')))
        return title.left(kMaxLength);
    // The first pass always cuts a word, so "Tessa View" becomes "Tessa" though it is short; after
    // that, cutting goes on while the result is longer than 40.
    do {
        const qsizetype lastBlank = title.lastIndexOf(QLatin1Char(' '));
        if (lastBlank < 0)
            return title.left(kMaxLength);
        title.truncate(lastBlank);
    } while (title.size() > kMaxLength);
    return title;
}

QString AppTitle()
{
    static const QString title = appTitleFor(QStringLiteral(TESSA_PRODUCT_NAME));
    return title;
}

} // namespace tessa
