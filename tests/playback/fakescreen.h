#pragma once

#include "screen.h"

namespace tessa::testing {

// A screen of a chosen size in twips; installs itself for its lifetime.
class FakeScreen final : public ScreenGeometry
{
public:
    FakeScreen(int widthTwips, int heightTwips) : width(widthTwips), height(heightTwips) { setScreenGeometry(this); }
    ~FakeScreen() override { setScreenGeometry(nullptr); }
    int widthTwips() const override { return width; }
    int heightTwips() const override { return height; }

    int width;
    int height;
};

} // namespace tessa::testing
