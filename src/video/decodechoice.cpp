#include "decodechoice.h"

#include <QDir>

#include <algorithm>
#include <QFileInfo>

namespace tessa::decodechoice {

bool drawnAtHalfOrLess(QSize video, QSize view)
{
    if (video.isEmpty() || view.isEmpty())
        return false;
    // The fitted picture is scaled by the smaller of the two ratios in both directions; half or
    // less means 2 * view <= video in the direction that limits it. Whole numbers: no rounding.
    const qint64 byWidth = qint64(view.width()) * video.height();   // scale by width, times w * h
    const qint64 byHeight = qint64(view.height()) * video.width(); // scale by height, times w * h
    const qint64 scale = std::min(byWidth, byHeight);
    return 2 * scale <= qint64(video.width()) * video.height();
}

QByteArray hardwareDecoder(bool nvidiaDevice, bool renderNode)
{
    if (nvidiaDevice)
        return QByteArrayLiteral("nvdec-copy");
    if (renderNode)
        return QByteArrayLiteral("vaapi-copy");
    return QByteArrayLiteral("no");
}

bool hasNvidiaDevice()
{
    return QFileInfo::exists(QStringLiteral("/dev/nvidiactl"));
}

bool hasRenderNode()
{
    const QDir dri(QStringLiteral("/dev/dri"));
    return !dri.entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files).isEmpty();
}

} // namespace tessa::decodechoice
