#pragma once

#include "screen.h"

namespace tessa::testing {

// A screen of a chosen size in twips, with its top-left corner where a test puts it (a second
// screen beside the first, say); installs itself for its lifetime.
class FakeScreen final : public ScreenGeometry
{
public:
    FakeScreen(int widthTwips, int heightTwips) : width(widthTwips), height(heightTwips) { setScreenGeometry(this); }
    ~FakeScreen() override { setScreenGeometry(nullptr); }
    int widthTwips() const override { return width; }
    int heightTwips() const override { return height; }
    QPoint originTwips() const override { return origin; }

    int width;
    int height;
    QPoint origin;
};

} // namespace tessa::testing
