#pragma once

#include <QStringList>

#include <optional>

namespace tessa {

// The decisions behind reordering the file list by dragging, kept apart from the widgets.

// One mouse move of a drag: the dragged entry at `dragged` meets the entry under the pointer
// at `target` (rows from 0; -1 for none). When both exist and their texts differ, the two texts
// are exchanged in `texts` and the dragged entry is now at `target`; the result is the row the
// dragged entry holds afterwards (unchanged when nothing moved).
int exchangeDraggedText(QStringList &texts, int dragged, int target);

// The classic list scrolled by where the pointer is on the screen, not in the window: above
// this line the entry above the target is revealed, from the second line on the entry below.
inline constexpr int kRevealAboveBelowY = 305;
inline constexpr int kRevealBelowFromY = 365;

// The row to make visible for a pointer at `screenY` (device-independent pixels from the top of
// the screen) over row `target` of `rowCount` rows, or none.
std::optional<int> rowToReveal(int screenY, int target, int rowCount);

} // namespace tessa
