/*
 * Pure row arithmetic for dragging in the file list: one exchange of texts per mouse move, and the
 * choice of which neighbour row to scroll into view.
 */
#include "listediting.h"

namespace tessa {

int exchangeDraggedText(QStringList &texts, int dragged, int target)
{
    const auto valid = [&](int row) { return row >= 0 && row < texts.size(); };
    if (!valid(dragged) || !valid(target) || texts.at(dragged) == texts.at(target))
        return dragged;
    // Example: ["a","b","c"] with dragged 0 and target 2 gives ["c","b","a"] and returns 2.
    texts.swapItemsAt(dragged, target);
    return target;
}

std::optional<int> rowToReveal(int screenY, int target, int rowCount)
{
    if (target < 0 || target >= rowCount)
        return std::nullopt;
    if (screenY < kRevealAboveBelowY && target > 0)
        return target - 1;
    if (screenY >= kRevealBelowFromY && target + 1 < rowCount)
        return target + 1;
    return std::nullopt;
}

} // namespace tessa
