/*
 * Works out the size at which a view's pictures are drawn, and turns 32-bit pictures by quarter
 * turns. The engine's rotation goes through quarterTurnDegrees, turnedSize gives the size of the
 * target image to prepare, and turnPicture fills that image pixel by pixel without reallocating
 * either one.
 */
#include "picturetransform.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace tessa {

QSize pictureTargetSize(QSize view, QSize visible, QSize screen)
{
    if (view.isEmpty() || visible.isEmpty())
        return {0, 0};
    if (view.width() <= screen.width() && view.height() <= screen.height())
        return view;
    // The visible lengths are never larger than the view's, so the smaller ratio decides: a
    // 4000x3000 view with 1000x800 visible gives min(1, 0.25, 0.267) = 0.25 and is drawn at
    // 1000x750.
    const double scale = std::min({1.0, double(visible.width()) / view.width(), double(visible.height()) / view.height()});
    // Rounded: the side that sets the scale comes out exactly at its visible length.
    return {std::max(1, int(std::lround(view.width() * scale))), std::max(1, int(std::lround(view.height() * scale)))};
}

int quarterTurnDegrees(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    // fmod keeps the sign of its input, so the +4 folds negative quarters back into range: -100
    // degrees gives -1 quarter, then 3, so 270.
    const double quarters = std::round(std::fmod(degrees, 360.0) / 90.0);
    return ((static_cast<int>(quarters) % 4 + 4) % 4) * 90;
}

QSize turnedSize(QSize size, int degrees)
{
    return degrees == 90 || degrees == 270 ? size.transposed() : size;
}

void turnPicture(const QImage &source, QImage &target, int degrees)
{
    Q_ASSERT(source.depth() == 32 && target.depth() == 32 && target.size() == turnedSize(source.size(), degrees));
    const int w = target.width();
    const int h = target.height();
    const int sw = source.width();
    const int sh = source.height();
    const auto *src = reinterpret_cast<const quint32 *>(source.constBits());
    // Source lines may be padded, so rows are stepped by bytesPerLine counted in pixels rather
    // than by the width.
    const qsizetype srcLine = source.bytesPerLine() / 4;
    // Quarter turns read the source down its columns; tiles keep both sides in the cache.
    constexpr int kTile = 64;
    for (int ty0 = 0; ty0 < h; ty0 += kTile) {
        for (int tx0 = 0; tx0 < w; tx0 += kTile) {
            const int ty1 = std::min(h, ty0 + kTile);
            const int tx1 = std::min(w, tx0 + kTile);
            for (int ty = ty0; ty < ty1; ++ty) {
                auto *out = reinterpret_cast<quint32 *>(target.scanLine(ty));
                for (int tx = tx0; tx < tx1; ++tx) {
                    int sx = tx;
                    int sy = ty;
                    switch (degrees) {
                    // A clockwise quarter turn puts the source pixel at column ty, row sh-1-tx
                    // into target (tx, ty), so the target's left column comes from the source's
                    // bottom row.
                    case 90:
                        sx = ty;
                        sy = sh - 1 - tx;
                        break;
                    case 180:
                        sx = sw - 1 - tx;
                        sy = sh - 1 - ty;
                        break;
                    case 270:
                        sx = sw - 1 - ty;
                        sy = tx;
                        break;
                    default:
                        break;
                    }
                    out[tx] = src[sy * srcLine + sx];
                }
            }
        }
    }
}

} // namespace tessa
