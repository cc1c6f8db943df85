#pragma once

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct mpv_render_context;

namespace tessa {

// Draws one player's pictures through mpv's software renderer on a thread of its own, so
// that scaling and colour conversion of many players do not queue up on the GUI thread.
//
// Threads: requestUpdate() is called from mpv's threads (the render-update callback);
// setTargetSize(), setFrameReady() and withNewestFrame() from the GUI thread; everything
// else happens on the render thread. The newest finished picture is swapped in under a
// short lock; the GUI thread draws it under that same lock and nothing else waits on it.
// The renderer must outlive its render context's update callback, so the teardown thread
// owns it until the context is freed.
class FrameRenderer
{
public:
    explicit FrameRenderer(mpv_render_context *context);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer &) = delete;
    FrameRenderer &operator=(const FrameRenderer &) = delete;

    // Called on the render thread after each new picture; it may only post to the GUI
    // thread. Replacing it waits for a call in progress, so after setFrameReady({}) returns
    // the old callback is never called again.
    void setFrameReady(std::function<void()> callback);

    void requestUpdate();
    // The size in device pixels that pictures are drawn at; a change redraws the current one.
    void setTargetSize(QSize size);
    // Ends the thread (waits for a picture in progress to finish).
    void stop();

    // Lends the newest picture to `draw` under the frame lock; `serial` counts new pictures.
    void withNewestFrame(const std::function<void(const QImage &image, quint64 serial)> &draw) const;
    QImage newestFrame() const;
    quint64 framesRendered() const;

private:
    struct Buffer
    {
        std::unique_ptr<uchar, void (*)(void *)> data{nullptr, nullptr};
        QSize size;
        int stride = 0;
        QImage image;
        void ensure(QSize wanted);
    };

    void run();
    void renderInto(Buffer &buffer, bool skip);
    static void onUpdate(void *self);

    mpv_render_context *m_context;
    std::thread m_thread;

    mutable std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_updatePending = false;
    bool m_redrawPending = false;
    bool m_stopping = false;
    QSize m_targetSize;

    mutable std::mutex m_frameLock;
    Buffer m_front;
    Buffer m_back;
    quint64 m_serial = 0;

    std::mutex m_callbackLock;
    std::function<void()> m_frameReady;
};

} // namespace tessa
