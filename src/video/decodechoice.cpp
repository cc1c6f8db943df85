#include "decodechoice.h"

#include <QDir>

#include <algorithm>
#include <QFileInfo>

namespace tessa::decodechoice {

namespace {

// Whether the fitted picture is scaled by `times` or less, strictly less when `strict`. The
// picture is scaled by the smaller of the two ratios in both directions: view / video in the
// direction that limits it. Whole numbers: no rounding.
bool scaledBy(QSize video, QSize view, int times, bool strict)
{
    if (video.isEmpty() || view.isEmpty())
        return false;
    const qint64 byWidth = qint64(view.width()) * video.height();   // scale by width, times w * h
    const qint64 byHeight = qint64(view.height()) * video.width(); // scale by height, times w * h
    const qint64 scaled = times * std::min(byWidth, byHeight);
    const qint64 whole = qint64(video.width()) * video.height();
    return strict ? scaled < whole : scaled <= whole;
}

} // namespace

bool drawnAtHalfOrLess(QSize video, QSize view)
{
    return scaledBy(video, view, 2, false);
}

bool drawnSmaller(QSize video, QSize view)
{
    return scaledBy(video, view, 1, true);
}

Scaling scalingFor(bool smaller)
{
    if (smaller)
        return {"bilinear", "no", "1"};
    return {"lanczos", "random", "auto"};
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
