/*
 * Tests the pure rules behind window layout and the playback options. RowPlacement is fed windows
 * one at a time, keeps a running position and a row counter, and wraps to a new row when a window
 * would pass the screen's width. meCountFor turns that counter into MeCount, and playerWidthFor,
 * playerHeightFor, bareLeft and bareTop give a bare window's player size and position. The option
 * converters and list helpers throw Failure for values out of range.
 */
#include "errortrap.h"
#include "geometryrules.h"
#include "playbackcontext.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessa {
namespace {

// One RowPlacement serves every call, so each position depends on the windows placed before it.
std::vector<QPoint> placeAll(int count, int width, int height, int screenWidth)
{
    RowPlacement placement;
    std::vector<QPoint> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back(placement.place(width, height, screenWidth));
    return positions;
}

// The screen is 6705 * 7 / 2 = 23467 twips wide: three windows end at 20115, and a fourth would
// end at 26820, so it wraps.
TEST(RowPlacement, ThreeWindowsPerRowOnAScreenThreeAndAHalfWide)
{
    const int w = 6705, h = 5865;
    const auto positions = placeAll(7, w, h, w * 7 / 2);
    const std::vector<QPoint> expected{{0, 0}, {w, 0}, {2 * w, 0}, {0, h}, {w, h}, {2 * w, h}, {0, 2 * h}};
    EXPECT_EQ(positions, expected);
}

// Three windows of 100 end at exactly 300 on a 300-wide screen and stay in the first row; only the
// fourth wraps.
TEST(RowPlacement, AWindowMayEndExactlyAtTheRightEdge)
{
    const auto positions = placeAll(4, 100, 50, 300);
    const std::vector<QPoint> expected{{0, 0}, {100, 0}, {200, 0}, {0, 50}};
    EXPECT_EQ(positions, expected);
}

// A 2000-wide window never fits in 1500, so each one wraps even from x 0. Window k therefore lands
// at y = (2k + 1) * h.
TEST(RowPlacement, WindowsWiderThanTheScreenLeaveAnEmptyRowAboveEach)
{
    const int h = 700;
    const auto positions = placeAll(4, 2000, h, 1500);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(positions[k], QPoint(0, (2 * k + 1) * h)) << "window " << k;
}

// Three windows of 100 fit in 350, so the fourth wraps. Its 12 is read before the wrapping place
// resets the counter, so the fifth reads 0.
TEST(RowPlacement, RowCounterFeedsMeCountAndResetsAtEachWrap)
{
    // HideChrome on: MeCount is taken before the window is placed, so the first window of a
    // new row still gets the count of the row before it.
    const int w = 100;
    RowPlacement placement;
    std::vector<int> meCounts;
    for (int i = 0; i < 7; ++i) {
        meCounts.push_back(meCountFor(placement.rowCounter()));
        placement.advanceRowCounter();
        placement.place(w, 10, 350);
    }
    EXPECT_EQ(meCounts, (std::vector<int>{0, 4, 8, 12, 0, 4, 8}));
}

// The screen is 15 wide and the windows 10, so the second and third wrap. The second lands at
// 1.5e9; the third would start at 3e9, past the 32-bit int range, and throws.
TEST(RowPlacement, RowsBeyondThirtyTwoBitsFailInsteadOfWrapping)
{
    RowPlacement placement;
    EXPECT_NO_THROW(placement.place(10, 1'500'000'000, 15));
    EXPECT_EQ(placement.place(10, 1'500'000'000, 15), QPoint(0, 1'500'000'000));
    EXPECT_THROW(placement.place(10, 1'500'000'000, 15), Failure);
}

// 6705 - 50 = 6655 and 5865 - 570 = 5295. With MeCount 4 the window moves left by 250, with
// MeCount 8 by 450, and the second row moves up by 1140.
TEST(BareGeometry, ThreeWindowsInARowCloseUp)
{
    const int w = 6705, h = 5865;
    const int pw = playerWidthFor(w), ph = playerHeightFor(h);
    EXPECT_EQ(pw, 6655);
    EXPECT_EQ(ph, 5295);
    EXPECT_EQ(bareLeft(0, w, pw, 0), 0);
    EXPECT_EQ(bareLeft(w, w, pw, 4), w - 250);
    EXPECT_EQ(bareLeft(2 * w, w, pw, 8), 2 * w - 450);
    EXPECT_EQ(bareTop(0, h, ph), 0);
    EXPECT_EQ(bareTop(h, h, ph), h - 1140);
}

TEST(OptionConversions, WindowSizeHideIntervalAndMeCount)
{
    // Text that is not a number, and empty text, give the fallback passed in. A fraction is kept
    // as a float, and 1e300 throws.
    EXPECT_EQ(windowSizeFromOption(QStringLiteral("5865"), kFallbackWindowHeight), 5865);
    EXPECT_EQ(windowSizeFromOption(QStringLiteral("abc"), kFallbackWindowHeight), 570);
    EXPECT_EQ(windowSizeFromOption(QString(), kFallbackWindowWidth), 50);
    EXPECT_FLOAT_EQ(windowSizeFromOption(QStringLiteral("100.1"), 50), 100.1f);
    EXPECT_THROW(windowSizeFromOption(QStringLiteral("1e300"), 50), Failure);
    EXPECT_THROW(checkedSize(-1), Failure);
    EXPECT_THROW(checkedSize(1e30), Failure);
    EXPECT_EQ(checkedSize(0), 0);

    struct Case
    {
        const char *seconds;
        int interval;
    };
    // Seconds become whole milliseconds: 0.0005 gives 0 and 0.0015 gives 2. A leading number is
    // read from "3 seconds", and any other text gives 0.
    for (const Case &c : {Case{"10", 10000}, Case{"2.5", 2500}, Case{"0.0005", 0}, Case{"0.0015", 2},
                          Case{"3 seconds", 3000}, Case{"abc", 0}, Case{"", 0}})
        EXPECT_EQ(hideChromeInterval(QString::fromLatin1(c.seconds)), c.interval) << c.seconds;
    EXPECT_THROW(hideChromeInterval(QStringLiteral("-1")), Failure);
    // 3000000 seconds is 3e9 milliseconds, past the int range.
    EXPECT_THROW(hideChromeInterval(QStringLiteral("3000000")), Failure);
    EXPECT_THROW(meCountFor(8193), Failure);
}

TEST(PlaybackHelpers, FileNameFromPathAndCheckedItems)
{
    // The name is the text after the last slash, so a path ending in a slash gives an empty name.
    EXPECT_EQ(FileNameFromPath(QStringLiteral("/videos/a b.mp4")), QStringLiteral("a b.mp4"));
    EXPECT_EQ(FileNameFromPath(QStringLiteral("plain.avi")), QStringLiteral("plain.avi"));
    EXPECT_EQ(FileNameFromPath(QStringLiteral("/folder/")), QString());
    const FixedPlayList list({QStringLiteral("/a"), QStringLiteral("/b")});
    // Items are counted from 1. Index 0, an index past the end and any index into an empty list
    // all throw.
    EXPECT_EQ(playListItem(list, 2), QStringLiteral("/b"));
    EXPECT_THROW(playListItem(list, 3), Failure);
    EXPECT_THROW(playListItem(list, 0), Failure);
    EXPECT_THROW(playListItem(FixedPlayList(), 1), Failure);
}

} // namespace
} // namespace tessa
