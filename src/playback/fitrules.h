#pragma once

#include "playoptions.h"

#include <QMargins>

#include <optional>

namespace tessa {

// What "Fit" sizes the player windows for, all in twips.
struct FitArea
{
    int width = 0;  // the available area of the screen (without panels and docks)
    int height = 0;
    int count = 0;  // windows the next start would open
    QMargins frame; // a framed player window's frame extents
    int controlBarHeight = 0; // the player's own controls under the picture
};

struct FitSize
{
    int width = 0; // outer window size, twips, whole pixels unless raised to a minimum
    int height = 0;
    int columns = 0;
    int rows = 0;
    friend bool operator==(const FitSize &, const FitSize &) = default;
};

// The window size that gives each of `count` framed windows the largest 16:9 picture while
// all of them, in rows, stay inside the area: every number of columns is tried, and the window
// is then cut down to that picture plus its frame and controls (a picture never needs more).
// The result keeps the options' minimums (570 high, 50 wide) even where that cannot fit.
// Nothing for no windows or an empty area.
std::optional<FitSize> fitWindowSize(const FitArea &area);

// How many windows "Start Playing" would open for a PlayList of `playListCount` videos: all of
// them with "Play all videos", the "Play only" count (rounded) when it is lower, else all; a
// count that is not a number counts as all, as the start itself goes on with all of them.
int windowsForNextStart(const PlayOptionsSource &options, int playListCount);

} // namespace tessa
