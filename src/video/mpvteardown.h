#pragma once

#include <memory>

struct mpv_handle;
struct mpv_render_context;

namespace tessa {

class FrameRenderer;

// Ends players off the GUI thread. Stopping a core waits for its threads, which can take
// long (a file on a dead network mount keeps its reader in a system call), so each
// disposal runs on a detached thread of its own: it stops the render thread, frees the
// render context, then destroys the core, in that order.
namespace mpvteardown {

// Takes ownership of all three; any of them may be null.
void dispose(std::unique_ptr<FrameRenderer> renderer, mpv_render_context *context, mpv_handle *handle);

// Waits up to `ms` milliseconds for every disposal to finish; true when none is left.
bool waitForAll(int ms);
int pending();

} // namespace mpvteardown
} // namespace tessa
