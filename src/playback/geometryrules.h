#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>

namespace tessa {

// The sizing and placement rules of the player windows, all in twips.

// A player sits inside its window this much narrower and lower than the window's outer frame.
inline constexpr int kPlayerWidthAllowance = 50;
inline constexpr int kPlayerHeightAllowance = 570;
// Window size used when the size option is not a number (also the options' minimums).
inline constexpr int kFallbackWindowWidth = 50;
inline constexpr int kFallbackWindowHeight = 570;
// A bare window moves this much further left per MeCount step, and rows close up by this much.
inline constexpr int kMeCountStep = 50;
inline constexpr int kRowCloseUp = 570;

// Window height or width from its option text: the number (as single precision) when the text
// is numeric, else the fallback. A number beyond single precision fails with "Overflow".
double windowSizeFromOption(const QString &text, int fallback);

// Fails with "Invalid property value" for a negative size and "Overflow" beyond 32 bits.
double checkedSize(double twips);

// The player's size inside a framed window of the given outer size.
inline int playerWidthFor(int windowWidth) { return windowWidth - kPlayerWidthAllowance; }
inline int playerHeightFor(int windowHeight) { return windowHeight - kPlayerHeightAllowance; }

// Where a window in normal state moves when its frame goes: w and h are its size just before,
// player the size it takes. A window at left 0 (top 0) keeps that coordinate.
int bareLeft(int left, int w, int playerWidth, int meCount);
int bareTop(int top, int h, int playerHeight);

// The hiding timer's interval: the leading number of the seconds text, times 1000, rounded
// half to even. Fails with "Overflow" beyond 32 bits and "Invalid property value" below 0.
std::int32_t hideChromeInterval(const QString &secondsText);

// MeCount of a window created while the row counter reads rowCounter: 4 x (rowCounter - 1).
std::int16_t meCountFor(std::int32_t rowCounter);

// Lays windows out in rows from the top-left corner of the screen. A window may end exactly at
// the right edge; the next one that would cross it starts a new row under the last window.
class RowPlacement
{
public:
    // Position of the next window of outer size width x height on a screen screenWidth wide.
    QPoint place(int width, int height, int screenWidth);
    void advanceRowCounter();

    std::int32_t nextLeft() const { return m_nextLeft; }
    std::int32_t nextTop() const { return m_nextTop; }
    std::int32_t rowCounter() const { return m_rowCounter; }

private:
    void newRow(int height);

    std::int32_t m_nextLeft = 0;
    std::int32_t m_nextTop = 0;
    std::int32_t m_rowCounter = 1;
};

} // namespace tessa
