#include "fitrules.h"

#include "geometry.h"
#include "geometryrules.h"
#include "numeric.h"

#include <algorithm>
#include <cmath>

namespace tessa {

namespace {

// Whole pixels: a window is never asked for a fraction of one, so N of them really fit.
int floorToPixel(double twips)
{
    return static_cast<int>(std::floor(twips / kTwipsPerPixel)) * kTwipsPerPixel;
}

int ceilToPixel(double twips)
{
    return static_cast<int>(std::ceil(twips / kTwipsPerPixel)) * kTwipsPerPixel;
}

} // namespace

std::optional<FitSize> fitWindowSize(const FitArea &area)
{
    if (area.count < 1 || area.width <= 0 || area.height <= 0)
        return std::nullopt;

    // What a window spends around its picture. The player sits inside the fixed allowances and
    // is cut off by the real frame, whichever takes more; its controls take the bottom of it.
    const int chromeWidth = ceilToPixel(std::max(kPlayerWidthAllowance, area.frame.left() + area.frame.right()));
    const int chromeHeight = ceilToPixel(std::max(kPlayerHeightAllowance + area.controlBarHeight,
                                                  area.frame.top() + area.frame.bottom() + area.controlBarHeight));

    FitSize best;
    double bestPicture = -1;
    for (int columns = 1; columns <= area.count; ++columns) {
        const int rows = (area.count + columns - 1) / columns;
        const int cellWidth = floorToPixel(double(area.width) / columns);
        const int cellHeight = floorToPixel(double(area.height) / rows);
        const double boxWidth = cellWidth - chromeWidth;
        const double boxHeight = cellHeight - chromeHeight;
        const double picture = std::max(0.0, std::min(boxWidth, boxHeight * 16 / 9));
        // Ties go to fewer columns: the same picture with fewer windows per row.
        if (picture > bestPicture) {
            bestPicture = picture;
            best = {chromeWidth + int(picture), chromeHeight + int(picture * 9 / 16), columns, rows};
        }
        if (rows == 1)
            break; // more columns only make narrower cells
    }
    best.width = std::max(kFallbackWindowWidth, floorToPixel(best.width));
    best.height = std::max(kFallbackWindowHeight, floorToPixel(best.height));
    return best;
}

int windowsForNextStart(const PlayOptionsSource &options, int playListCount)
{
    if (options.playAllVideos())
        return playListCount;
    if (!options.playOnlyCount())
        return 0;
    const QString count = options.simultaneousCount();
    if (!isNumeric(count) || toDouble(count) >= playListCount)
        return playListCount;
    return std::max(0, toInt32(toDouble(count)));
}

} // namespace tessa
