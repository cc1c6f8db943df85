#pragma once

namespace tessa {

// The screen as the playback logic sees it: the primary screen's full geometry, in twips.
class ScreenGeometry
{
public:
    virtual ~ScreenGeometry() = default;
    virtual int widthTwips() const = 0;
    virtual int heightTwips() const = 0;
};

// The process-wide instance; the real primary screen unless a test installs its own.
ScreenGeometry &screenGeometry();
// Installs a replacement (not owned); nullptr restores the real screen.
void setScreenGeometry(ScreenGeometry *screen);

} // namespace tessa
