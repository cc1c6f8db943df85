/*
 * Runs one render thread per player that sleeps on a condition variable until mpv reports an
 * update, the target size changes or stop() is called. Each wake-up answers mpv with an update
 * call, then renders into the back buffer and swaps it with the front one under the frame lock.
 * The GUI thread reads only the front buffer, under that same lock. The frame-ready callback runs
 * under its own lock, so replacing it waits for a call in progress. The destructor stops and joins
 * the thread.
 */
#include "framerenderer.h"

#include <mpv/render.h>

#include <QtGlobal>

#include <cstdlib>

namespace tessa {

namespace {
// mpv's software renderer takes its fast paths only with 64-byte aligned lines.
constexpr int kAlignment = 64;
}

void FrameRenderer::Buffer::ensure(QSize wanted)
{
    // An allocated buffer of the same size is reused as it is, so steady playback allocates
    // nothing.
    if (wanted == size && data)
        return;
    // Rounds each line up to a multiple of 64 bytes: a width of 100 gives 400 bytes and a stride
    // of 448, while a width of 320 gives 1280, which is kept as it is.
    stride = ((wanted.width() * 4) + kAlignment - 1) / kAlignment * kAlignment;
    // mpv may write up to a whole stride past the last line, so one spare line is allocated.
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(wanted.height() + 1);
    // aligned_alloc needs a size that is a multiple of the alignment, which stride times lines
    // always is. If it fails, data is null and the image below is null.
    data = {static_cast<uchar *>(std::aligned_alloc(kAlignment, bytes)), std::free};
    size = wanted;
    // The QImage wraps the buffer's memory rather than owning it, so it is rebuilt every time the
    // memory is.
    image = data ? QImage(data.get(), wanted.width(), wanted.height(), stride, QImage::Format_RGB32) : QImage();
    // A fresh buffer starts black, so a picture drawn before mpv has written it shows no stale
    // memory.
    if (!image.isNull())
        image.fill(Qt::black);
}

FrameRenderer::FrameRenderer(mpv_render_context *context) : m_context(context)
{
    // A notice that arrives before the thread waits is not lost: it sets m_updatePending, which
    // the wait predicate checks first.
    mpv_render_context_set_update_callback(m_context, &FrameRenderer::onUpdate, this);
    m_thread = std::thread([this] { run(); });
}

FrameRenderer::~FrameRenderer()
{
    stop();
}

void FrameRenderer::setFrameReady(std::function<void()> callback)
{
    std::lock_guard lock(m_callbackLock);
    m_frameReady = std::move(callback);
}

void FrameRenderer::onUpdate(void *self)
{
    static_cast<FrameRenderer *>(self)->requestUpdate();
}

void FrameRenderer::requestUpdate()
{
    {
        std::lock_guard lock(m_wakeLock);
        m_updatePending = true;
    }
    m_wake.notify_one();
}

void FrameRenderer::setTargetSize(QSize size)
{
    {
        std::lock_guard lock(m_wakeLock);
        if (size == m_targetSize)
            return;
        m_targetSize = size;
        m_redrawPending = true;
    }
    m_wake.notify_one();
}

void FrameRenderer::stop()
{
    {
        std::lock_guard lock(m_wakeLock);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void FrameRenderer::run()
{
    for (;;) {
        bool redraw = false;
        QSize size;
        {
            std::unique_lock lock(m_wakeLock);
            // The predicate covers spurious wake-ups and notifications sent before the wait began.
            m_wake.wait(lock, [this] { return m_stopping || m_updatePending || m_redrawPending; });
            if (m_stopping)
                return;
            m_updatePending = false;
            // Flags and size are copied and cleared under the lock, so changes made during
            // rendering wake the next pass.
            redraw = m_redrawPending;
            m_redrawPending = false;
            size = m_targetSize;
        }

        // Every update callback must be answered by an update call; a new picture must be
        // rendered (or skipped) or the engine waits for it and then drops it.
        const uint64_t flags = mpv_render_context_update(m_context);
        const bool newFrame = (flags & MPV_RENDER_UPDATE_FRAME) != 0;
        if (!newFrame && !redraw)
            continue;

        // With no size, or no memory, the picture is still consumed by a skipped render so mpv
        // does not stall.
        if (size.isEmpty()) {
            renderInto(m_back, true);
            continue;
        }
        m_back.ensure(size);
        if (m_back.image.isNull()) {
            renderInto(m_back, true);
            continue;
        }
        renderInto(m_back, false);
        {
            std::lock_guard lock(m_frameLock);
            // The old front becomes the next back buffer. The serial counts only new pictures, not
            // redraws at a new size.
            std::swap(m_front, m_back);
            if (newFrame)
                ++m_serial;
        }
        std::lock_guard lock(m_callbackLock);
        if (m_frameReady)
            m_frameReady();
    }
}

void FrameRenderer::renderInto(Buffer &buffer, bool skip)
{
    if (skip) {
        int skipRendering = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skipRendering},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_context, params);
        return;
    }
    int size[2] = {buffer.size.width(), buffer.size.height()};
    size_t stride = static_cast<size_t>(buffer.stride);
    // The byte order of QImage::Format_RGB32 in memory.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    char format[] = "bgr0";
#else
    char format[] = "0rgb";
#endif
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, buffer.data.get()},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_context, params);
}

// draw runs under the non-recursive frame lock, so it must not call newestFrame or framesRendered.
void FrameRenderer::withNewestFrame(const std::function<void(const QImage &, quint64)> &draw) const
{
    std::lock_guard lock(m_frameLock);
    draw(m_front.image, m_serial);
}

QImage FrameRenderer::newestFrame() const
{
    std::lock_guard lock(m_frameLock);
    // A deep copy, because the front buffer is reused two swaps later.
    return m_front.image.copy();
}

quint64 FrameRenderer::framesRendered() const
{
    std::lock_guard lock(m_frameLock);
    return m_serial;
}

} // namespace tessa
