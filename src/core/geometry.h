#pragma once

namespace tessa {

// Window sizes and positions are kept in twips throughout the logic; the platform boundary
// converts at a fixed 15 twips per device-independent pixel (1440 per inch at 96 dpi).
inline constexpr int kTwipsPerPixel = 15;

constexpr int twipsToPixels(double twips)
{
    // Round half away from zero, as a window system rounds a requested size.
    return static_cast<int>(twips >= 0 ? (twips / kTwipsPerPixel) + 0.5 : (twips / kTwipsPerPixel) - 0.5);
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

} // namespace tessa
