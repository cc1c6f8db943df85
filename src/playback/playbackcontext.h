#pragma once

#include "playlistsource.h"
#include "playoptions.h"

#include <QString>

#include <cstdint>

namespace tessa {

// What the player windows share with the main window. Everything is read through these
// references at the moment of each event, never copied, so a change made in the main window
// while videos play takes effect at the next event. The main window outlives its player windows.
struct PlaybackContext
{
    const PlayOptionsSource &options;
    const PlayListSource &playList;
    std::int32_t &nextPlayVideo;
};

// The text after the last "/" of a path; a path without one is returned whole.
QString FileNameFromPath(const QString &path);

// PlayList item `index` (1-based). An index outside the list (it can shrink under a running
// window) fails with "Index out of bounds" instead of reading past its end.
QString playListItem(const PlayListSource &playList, std::int64_t index);

} // namespace tessa
