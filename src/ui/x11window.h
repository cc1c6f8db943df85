#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QtGui/qwindowdefs.h>

#include <functional>
#include <optional>

// What Qt does not offer for top-level windows on an X server: the window manager's frame
// extents in device pixels, asking for them before a window maps, and geometry requests in
// device pixels. All of it does nothing (or answers nothing) on any other platform.
namespace tessa::x11 {

// True when the program talks to an X server.
bool available();

// _NET_FRAME_EXTENTS of `window` in device pixels, as the window manager has set it (none when
// it has not, or when no X server is there).
std::optional<QMargins> frameExtents(WId window);

// Asks the window manager, through _NET_REQUEST_FRAME_EXTENTS, to set _NET_FRAME_EXTENTS on
// `window` (not mapped yet) to the extents it would give it. The answer comes as a property
// change that watchFrameExtents() reports.
void requestFrameExtents(WId window);

// Calls `changed` on the UI thread with the window whenever _NET_FRAME_EXTENTS of one of this
// program's windows is set. One watcher for the process; a later call replaces it.
void watchFrameExtents(std::function<void(WId)> changed);

// Places a window that is not mapped yet at a position in device pixels. Qt positions whole
// device-independent pixels only; the window manager puts the frame's top-left corner there
// when the window maps (Qt asks for north-west gravity for a window that was moved).
void moveUnmapped(WId window, QPoint devicePosition);

// Sets the size of a window's client area in device pixels and nothing else: no position
// (the window manager keeps the frame's top-left corner) and no state (a minimised window
// stays minimised; Qt's own resize also sends a position, which brings it back).
void resizeClient(WId window, QSize deviceSize);

} // namespace tessa::x11
