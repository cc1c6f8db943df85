/*
 * Builds the icon from its four built-in bitmaps, 48 to 256 pixels, each added at its own size.
 */
#include "applicationicon.h"

namespace tessa {

QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/tessaview.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace tessa
