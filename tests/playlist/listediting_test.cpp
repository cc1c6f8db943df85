#include "listediting.h"

#include <gtest/gtest.h>

using namespace tessa;

TEST(DragExchange, MovesTheDraggedEntryOnePlaceAtATime)
{
    QStringList texts{"A", "B", "C", "D"};
    struct Move
    {
        int target;
        QStringList after;
        int draggedAfter;
    };
    // Press on B, move down over C and D, then back up over the entry now holding D.
    const Move moves[] = {
        {2, {"A", "C", "B", "D"}, 2},
        {3, {"A", "C", "D", "B"}, 3},
        {2, {"A", "C", "B", "D"}, 2},
        {2, {"A", "C", "B", "D"}, 2},  // over itself: nothing moves
        {-1, {"A", "C", "B", "D"}, 2}, // over no entry
    };
    int dragged = 1;
    for (const Move &move : moves) {
        dragged = exchangeDraggedText(texts, dragged, move.target);
        EXPECT_EQ(texts, move.after) << "target " << move.target;
        EXPECT_EQ(dragged, move.draggedAfter);
    }
}

TEST(DragExchange, SameTextOrNoDraggedEntryChangesNothing)
{
    QStringList texts{"A", "B", "B"};
    EXPECT_EQ(exchangeDraggedText(texts, 1, 2), 1);
    EXPECT_EQ(texts, (QStringList{"A", "B", "B"}));
    EXPECT_EQ(exchangeDraggedText(texts, -1, 0), -1);
    EXPECT_EQ(exchangeDraggedText(texts, 5, 0), 5); // a stale position
    EXPECT_EQ(texts, (QStringList{"A", "B", "B"}));
}

TEST(DragScroll, RevealsByThePointersPlaceOnTheScreen)
{
    struct Case
    {
        int screenY;
        int target;
        int rows;
        std::optional<int> reveal;
    };
    const Case cases[] = {
        {0, 3, 10, 2},   {304, 3, 10, 2},           {305, 3, 10, std::nullopt}, {364, 3, 10, std::nullopt},
        {365, 3, 10, 4}, {1079, 3, 10, 4},          {100, 0, 10, std::nullopt}, // nothing above the first
        {900, 9, 10, std::nullopt},                 // nothing below the last
        {100, -1, 10, std::nullopt},                {900, -1, 10, std::nullopt}, // no target
    };
    for (const Case &c : cases)
        EXPECT_EQ(rowToReveal(c.screenY, c.target, c.rows), c.reveal) << "y " << c.screenY << " target " << c.target;
}
