#include "mpvteardown.h"

#include "framerenderer.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace tessa::mpvteardown {

namespace {

struct Tracker
{
    std::mutex lock;
    std::condition_variable done;
    int pending = 0;
};

// Never destroyed: a disposal still blocked when the process exits must not find it gone.
Tracker &tracker()
{
    static Tracker *instance = new Tracker;
    return *instance;
}

void finish(std::unique_ptr<FrameRenderer> renderer, mpv_render_context *context, mpv_handle *handle)
{
    if (renderer)
        renderer->stop();
    if (context)
        mpv_render_context_free(context);
    renderer.reset(); // only now: the context's update callback points at it until freed
    if (handle)
        mpv_terminate_destroy(handle);
}

} // namespace

void dispose(std::unique_ptr<FrameRenderer> renderer, mpv_render_context *context, mpv_handle *handle)
{
    Tracker &t = tracker();
    {
        std::lock_guard guard(t.lock);
        ++t.pending;
    }
    struct Job
    {
        std::unique_ptr<FrameRenderer> renderer;
        mpv_render_context *context;
        mpv_handle *handle;
    };
    auto job = std::make_shared<Job>(Job{std::move(renderer), context, handle});
    auto work = [job] {
        finish(std::move(job->renderer), job->context, job->handle);
        Tracker &t = tracker();
        {
            std::lock_guard guard(t.lock);
            --t.pending;
        }
        t.done.notify_all();
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error &) {
        // No thread to be had: do it here rather than leak a running core.
        work();
    }
}

bool waitForAll(int ms)
{
    Tracker &t = tracker();
    std::unique_lock guard(t.lock);
    return t.done.wait_for(guard, std::chrono::milliseconds(ms), [&t] { return t.pending == 0; });
}

int pending()
{
    Tracker &t = tracker();
    std::lock_guard guard(t.lock);
    return t.pending;
}

} // namespace tessa::mpvteardown
