/*
 * Asks the installed folder picker for a folder, then strips trailing slashes from the answer.
 */
#include "pickfolder.h"

#include "dialogs.h"

namespace tessa {

QString PickFolder(QWidget *owner, const QString &prompt, const QString &startFolder)
{
    QString chosen = folderPicker().chooseFolder(owner, prompt, startFolder);
    if (chosen.isEmpty())
        return chosen;
    // The size check keeps "/" whole: "/media/" becomes "/media", "//" becomes "/".
    while (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/')))
        chosen.chop(1);
    return chosen;
}

} // namespace tessa
