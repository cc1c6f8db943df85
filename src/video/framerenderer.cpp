#include "framerenderer.h"

#include "framestats.h"
#include "picturetransform.h"
#include "x11output.h"

#include <mpv/render.h>

#include <QtGlobal>

#include <cstdlib>

#include <pthread.h>

namespace tessa {

namespace {
// mpv's software renderer takes its fast paths only with 64-byte aligned lines.
constexpr int kAlignment = 64;
}

void FrameRenderer::Buffer::ensure(QSize wanted, X11Output *output, bool share)
{
    if (wanted == size && data && (segment || !share))
        return;
    if (segment && output)
        output->release(segment);
    segment = 0;
    data.reset();
    stride = ((wanted.width() * 4) + kAlignment - 1) / kAlignment * kAlignment;
    // mpv may write up to a whole stride past the last line, so one spare line is allocated.
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(wanted.height() + 1);
    const X11Output::Shared shared = share && output ? output->allocateShared(bytes) : X11Output::Shared{};
    if (shared.data) {
        // Page-aligned, so aligned for mpv too.
        data = {shared.data, &X11Output::freeShared};
        segment = shared.segment;
    } else {
        data = {static_cast<uchar *>(std::aligned_alloc(kAlignment, bytes)), std::free};
    }
    size = wanted;
    image = data ? QImage(data.get(), wanted.width(), wanted.height(), stride, QImage::Format_RGB32) : QImage();
    if (!image.isNull())
        image.fill(Qt::black);
}

FrameRenderer::FrameRenderer(mpv_render_context *context) : m_context(context)
{
    mpv_render_context_set_update_callback(m_context, &FrameRenderer::onUpdate, this);
    m_thread = std::thread([this] { run(); });
}

FrameRenderer::~FrameRenderer()
{
    stop();
    // The connection (m_output) ends before the buffers let go of their memory: the server
    // drops its hold on our shared memory with it.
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

void FrameRenderer::holdPictures()
{
    {
        std::lock_guard lock(m_wakeLock);
        m_showing = Showing::Held;
        m_freshWhileHeld = false;
        m_firstPending = false;
        ++m_holds;
    }
    std::lock_guard lock(m_frameLock);
    m_frontShown = false;
}

void FrameRenderer::showPictures(int degrees)
{
    {
        std::lock_guard lock(m_wakeLock);
        if (m_showing != Showing::Held)
            return;
        m_degrees = degrees;
        if (m_freshWhileHeld) {
            // The file's first picture came while it was held: the engine still has it.
            m_showing = Showing::All;
            m_redrawPending = true;
            m_firstPending = true;
        } else {
            m_showing = Showing::FirstFresh;
        }
    }
    m_wake.notify_one();
}

void FrameRenderer::setOutputWindow(quint32 window, QSize size)
{
    bool connectAhead = false;
    {
        std::lock_guard lock(m_outputLock);
        if (window == m_window && size == m_windowSize)
            return;
        const bool leaving = m_window && window != m_window;
        m_window = window;
        m_windowSize = size;
        if (window && !m_output)
            m_output = std::make_unique<X11Output>();
        connectAhead = window && !m_output->connected();
        // Puts already sent travel on a connection other than the one the window is destroyed
        // on: once the server has handled them, none can reach the window after it.
        if (leaving && m_output)
            m_output->sync();
    }
    if (connectAhead) {
        // The render thread connects now rather than in front of the first picture, which
        // would wait for the server's answers while every other window starts as well.
        std::lock_guard lock(m_wakeLock);
        m_connectPending = true;
        m_wake.notify_one();
    }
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
    pthread_setname_np(pthread_self(), "tessa-render");
    for (;;) {
        bool redraw = false;
        bool connect = false;
        quint64 holds = 0;
        {
            std::unique_lock lock(m_wakeLock);
            m_wake.wait(lock, [this] { return m_stopping || m_updatePending || m_redrawPending || m_connectPending; });
            if (m_stopping)
                return;
            connect = m_connectPending;
            m_connectPending = false;
            m_updatePending = false;
            redraw = m_redrawPending;
            m_redrawPending = false;
            holds = m_holds;
        }

        if (connect) {
            std::lock_guard lock(m_outputLock);
            if (m_window && m_output)
                m_output->connect();
        }

        // Every update callback must be answered by an update call; a new picture must be
        // rendered (or skipped) or the engine waits for it and then drops it.
        const uint64_t flags = mpv_render_context_update(m_context);
        const bool newFrame = (flags & MPV_RENDER_UPDATE_FRAME) != 0;
        if (!newFrame && !redraw)
            continue;
        const bool fresh = newFrame && nextFrameIsNew();

        bool show = false;
        bool first = false;
        int degrees = 0;
        QSize size;
        {
            std::lock_guard lock(m_wakeLock);
            // A picture that arrived across a hold may be the previous file's: it counts for
            // nothing.
            if (m_holds == holds) {
                if (m_showing == Showing::Held && fresh)
                    m_freshWhileHeld = true;
                if (m_showing == Showing::FirstFresh && fresh) {
                    m_showing = Showing::All;
                    m_firstPending = true;
                }
                show = m_showing == Showing::All && !m_targetSize.isEmpty();
                if (show) {
                    first = m_firstPending;
                    m_firstPending = false;
                }
            }
            degrees = m_degrees;
            size = m_targetSize;
        }
        if (!show) {
            if (newFrame)
                skip();
            continue;
        }

        X11Output *owner = nullptr;  // of memory shared before, which goes back to it
        X11Output *output = nullptr; // where this picture goes
        {
            std::lock_guard lock(m_outputLock);
            owner = m_output.get();
            if (m_window && m_output && m_output->connect())
                output = m_output.get();
        }
        const bool share = output && output->sharesMemory();
        const auto ensureBack = [&] {
            m_back.ensure(size, owner, share);
            // The server may still be reading the picture put from it two pictures ago.
            if (m_back.segment && output)
                output->waitUntilRead(m_back.segment);
        };
        if (degrees == 0) {
            m_unturned = Buffer{};
            ensureBack();
            render(m_back);
        } else {
            m_unturned.ensure(turnedSize(size, degrees));
            render(m_unturned);
            ensureBack();
            if (!m_unturned.image.isNull() && !m_back.image.isNull())
                turnPicture(m_unturned.image, m_back.image, degrees);
        }
        if (m_back.image.isNull())
            continue;
        {
            std::lock_guard wakeLock(m_wakeLock);
            if (m_holds != holds)
                continue; // a new file began meanwhile
            std::lock_guard frameLock(m_frameLock);
            std::swap(m_front, m_back);
            m_frontShown = true;
            if (newFrame || first) {
                if (m_serial > m_shownSerial)
                    framestats::replaced();
                ++m_serial;
                m_frontTime = std::chrono::steady_clock::now();
            }
        }
        if (putDirectly())
            continue;
        std::lock_guard lock(m_callbackLock);
        if (m_frameReady)
            m_frameReady();
    }
}

bool FrameRenderer::nextFrameIsNew()
{
    // The engine sends its redraws of an older picture as new pictures too; only decoded
    // ones count as the first picture of a file.
    mpv_render_frame_info info{};
    mpv_render_param param{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
    if (mpv_render_context_get_info(m_context, param) < 0)
        return true;
    return (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) && !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);
}

void FrameRenderer::skip()
{
    int skipRendering = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SKIP_RENDERING, &skipRendering},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(m_context, params);
}

void FrameRenderer::render(Buffer &buffer)
{
    if (buffer.image.isNull()) {
        skip();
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

void FrameRenderer::withNewestFrame(const std::function<void(const QImage &, quint64)> &draw) const
{
    std::lock_guard lock(m_frameLock);
    draw(m_frontShown ? m_front.image : QImage(), m_serial);
}

QImage FrameRenderer::newestFrame() const
{
    std::lock_guard lock(m_frameLock);
    return m_frontShown ? m_front.image.copy() : QImage();
}

quint64 FrameRenderer::framesRendered() const
{
    std::lock_guard lock(m_frameLock);
    return m_serial;
}

bool FrameRenderer::putDirectly()
{
    std::lock_guard outputLock(m_outputLock);
    if (!m_window || !m_output || !m_output->connected())
        return false;
    std::lock_guard frameLock(m_frameLock);
    // A picture of another size (the view is being resized) is left to the GUI thread, which
    // scales it to the view.
    if (!m_frontShown || m_front.size != m_windowSize)
        return false;
    if (!m_output->put(m_window, m_front.image, m_front.stride, m_front.segment))
        return false;
    noteShownLocked(m_serial);
    return true;
}

void FrameRenderer::noteShown(quint64 serial)
{
    std::lock_guard lock(m_frameLock);
    noteShownLocked(serial);
}

void FrameRenderer::noteShownLocked(quint64 serial)
{
    if (serial == 0 || serial <= m_shownSerial)
        return;
    m_shownSerial = serial;
    ++m_framesShown;
    if (serial == m_serial)
        framestats::shown(std::chrono::steady_clock::now() - m_frontTime);
}

quint64 FrameRenderer::framesShown() const
{
    std::lock_guard lock(m_frameLock);
    return m_framesShown;
}

} // namespace tessa
