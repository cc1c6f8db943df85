/*
 * Computes window sizes and positions in twips from option text and layout state. Any value
 * outside its target integer range becomes a fail() instead of wrapping. The free functions
 * convert and check single values, while RowPlacement carries the running left, top and row
 * counter from one place() call to the next.
 */
#include "geometryrules.h"

#include "errortrap.h"
#include "numeric.h"

#include <cmath>
#include <limits>

namespace tessa {

namespace {

std::int32_t checkedInt32(std::int64_t value)
{
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        fail(failures::overflow());
    return static_cast<std::int32_t>(value);
}

} // namespace

double windowSizeFromOption(const QString &text, int fallback)
{
    if (!isNumeric(text))
        return fallback;
    const double value = toDouble(text);
    if (std::abs(value) > std::numeric_limits<float>::max())
        fail(failures::overflow());
    // Rounds the value to single precision, then widens it back to double.
    return static_cast<float>(value);
}

double checkedSize(double twips)
{
    if (std::isnan(twips) || twips < 0)
        fail(failures::invalidPropertyValue());
    if (twips > std::numeric_limits<std::int32_t>::max())
        fail(failures::overflow());
    return twips;
}

int bareLeft(int left, int w, int playerWidth, int meCount)
{
    if (left == 0)
        return left;
    // Example: left 1000, w 600, player 550, MeCount 4 gives 1000 - 50 - 200 = 750.
    return checkedInt32(std::int64_t(left) - (std::int64_t(w) - playerWidth) - std::int64_t(kMeCountStep) * meCount);
}

int bareTop(int top, int h, int playerHeight)
{
    if (top == 0)
        return top;
    return checkedInt32(std::int64_t(top) - (std::int64_t(h) - playerHeight) - kRowCloseUp);
}

std::int32_t hideChromeInterval(const QString &secondsText)
{
    const std::int32_t interval = toInt32(leadingNumber(secondsText) * 1000);
    if (interval < 0)
        fail(failures::invalidPropertyValue());
    return interval;
}

std::int16_t meCountFor(std::int32_t rowCounter)
{
    // A rowCounter of 1 gives 0 and 3 gives 8; the product is taken in 64 bits so it cannot wrap
    // before the 16-bit check.
    const std::int64_t count = 4 * (std::int64_t(rowCounter) - 1);
    if (count < std::numeric_limits<std::int16_t>::min() || count > std::numeric_limits<std::int16_t>::max())
        fail(failures::overflow());
    return static_cast<std::int16_t>(count);
}

QPoint RowPlacement::place(int width, int height, int screenWidth)
{
    // Screen 1000 wide with nextLeft 700: a 400-wide window starts a new row at left 0. A 300-wide
    // one fits, ending exactly at the edge with nextLeft 1000, so only the following window starts
    // a row.
    if (std::int64_t(m_nextLeft) + width > screenWidth)
        newRow(height);
    const QPoint position(m_nextLeft, m_nextTop);
    m_nextLeft = checkedInt32(std::int64_t(m_nextLeft) + width);
    if (m_nextLeft > screenWidth)
        newRow(height);
    return position;
}

void RowPlacement::advanceRowCounter()
{
    m_rowCounter = checkedInt32(std::int64_t(m_rowCounter) + 1);
}

void RowPlacement::newRow(int height)
{
    m_nextLeft = 0;
    m_nextTop = checkedInt32(std::int64_t(m_nextTop) + height);
    m_rowCounter = 1;
}

} // namespace tessa
