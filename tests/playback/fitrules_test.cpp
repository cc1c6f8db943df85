#include "fitrules.h"
#include "geometryrules.h"

#include <QSize>

#include <gtest/gtest.h>

namespace tessa {
namespace {

constexpr int px = 15; // twips per pixel

// openbox's frame around a sizable window, and a control bar 30 pixels high.
const QMargins kOpenbox(1 * px, 21 * px, 1 * px, 5 * px);
constexpr int kBar = 30 * px;

struct FitCase
{
    const char *name;
    int areaWidth, areaHeight, count;
    QMargins frame;
    int bar;
    FitSize expected;
};

class FitWindowSize : public ::testing::TestWithParam<FitCase>
{};

// Worked by hand: every column count's cell, less 60 twips of width (the 50-twip allowance in
// whole pixels) and the larger of the 570-twip allowance and the frame plus the bar, gives a
// box; the widest 16:9 picture in it wins, and the window is that picture plus the same.
const FitCase kWorked[] = {
    {"one window, no window manager", 1920 * px, 1080 * px, 1, {}, 0, {1856 * px, 1080 * px, 1, 1}},
    {"four under a panel: two by two", 1920 * px, 1050 * px, 4, kOpenbox, kBar, {816 * px, 525 * px, 2, 2}},
    {"a hundred on a small laptop: seventeen across", 1366 * px, 768 * px, 100, kOpenbox, kBar,
     {80 * px, 110 * px, 17, 6}},
    {"three on a portrait screen: one above the other", 1080 * px, 1920 * px, 3, {}, kBar, {1020 * px, 640 * px, 1, 3}},
    {"more windows than pixels: the least a framed window takes", 320 * px, 200 * px, 5000, kOpenbox, kBar,
     {4 * px, 68 * px, 1, 5000}},
};

TEST_P(FitWindowSize, GivesTheLargestPictureThatFits)
{
    const FitCase &c = GetParam();
    const std::optional<FitSize> fit = fitWindowSize({c.areaWidth, c.areaHeight, c.count, c.frame, c.bar});
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->columns, c.expected.columns);
    EXPECT_EQ(fit->rows, c.expected.rows);
    EXPECT_EQ(fit->width, c.expected.width);
    EXPECT_EQ(fit->height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(Worked, FitWindowSize, ::testing::ValuesIn(kWorked), [](const auto &info) {
    std::string name = info.param.name;
    for (char &ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// Whatever the screen and the count: the windows that the start lays out in rows (wrapping at
// the screen's width) end inside the area, and no window is below the options' minimums.
TEST(FitWindowSize, WindowsLaidOutInRowsStayInsideTheArea)
{
    const QSize screens[] = {{1920, 1050}, {1366, 768}, {3840, 2160}, {1280, 1024},
                             {1080, 1920}, {800, 600},  {2560, 1080}};
    const int counts[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 16, 25, 49, 100};
    for (const QSize screen : screens) {
        for (const int count : counts) {
            for (const QMargins &frame : {QMargins(), kOpenbox}) {
                const int width = screen.width() * px;
                const int height = screen.height() * px;
                const std::optional<FitSize> fit = fitWindowSize({width, height, count, frame, kBar});
                ASSERT_TRUE(fit);
                SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height() << ", " << count
                                                << " windows of " << fit->width << "x" << fit->height << " twips");
                EXPECT_GE(fit->width, kFallbackWindowWidth);
                EXPECT_GE(fit->height, kFallbackWindowHeight);
                EXPECT_EQ(fit->width % px, 0);
                EXPECT_EQ(fit->height % px, 0);
                RowPlacement placement;
                int bottom = 0;
                for (int i = 0; i < count; ++i) {
                    const QPoint at = placement.place(fit->width, fit->height, width);
                    EXPECT_LE(at.x() + fit->width, width);
                    bottom = std::max(bottom, at.y() + fit->height);
                }
                EXPECT_LE(bottom, height);
            }
        }
    }
}

TEST(FitWindowSize, NothingToFitWithoutWindowsOrArea)
{
    EXPECT_FALSE(fitWindowSize({1920 * px, 1080 * px, 0, {}, kBar}));
    EXPECT_FALSE(fitWindowSize({0, 1080 * px, 4, {}, kBar}));
    EXPECT_FALSE(fitWindowSize({1920 * px, -1, 4, {}, kBar}));
}

TEST(WindowsForNextStart, CountsAsTheStartDoes)
{
    struct Case
    {
        bool all, only;
        const char *count;
        int playList, expected;
    };
    const Case cases[] = {
        {true, false, "4", 8, 8},    // play all: every video
        {false, true, "4", 8, 4},    // play only 4 of 8
        {false, true, "10", 8, 8},   // more than there are: all of them
        {false, true, "8", 8, 8},
        {false, true, "2.5", 8, 2},  // rounded half to even, as the start rounds
        {false, true, "3.5", 8, 4},
        {false, true, "abc", 8, 8},  // not a number: the start goes on with all of them
        {false, true, "0", 8, 0},
        {false, false, "4", 8, 0},   // neither chosen: the start opens nothing
    };
    for (const Case &c : cases) {
        PlayOptionValues options;
        options.all = c.all;
        options.onlyCount = c.only;
        options.count = QString::fromLatin1(c.count);
        EXPECT_EQ(windowsForNextStart(options, c.playList), c.expected) << c.all << c.only << " " << c.count;
    }
}

} // namespace
} // namespace tessa
