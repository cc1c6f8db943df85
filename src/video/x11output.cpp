#include "x11output.h"

#include "framestats.h"

#include <QScopeGuard>
#include <QtGlobal>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace tessa {

namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// The request header of PutImage; the rest of a request is the picture's lines.
constexpr std::size_t kPutImageHeader = 24;

// The visual of a window's depth and id, when it is one that our pixels (0x00RRGGBB) suit.
bool trueColour24(const xcb_setup_t *setup, quint8 depth, xcb_visualid_t visual)
{
    if (depth != 24)
        return false; // a 32-bit visual would read our padding byte as transparency
    bool formatSuits = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == depth)
            formatSuits = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    }
    if (!formatSuits)
        return false;
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != visual)
                    continue;
                return (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR)
                    && v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
            }
        }
    }
    return false;
}

} // namespace

X11Output::~X11Output()
{
    // The server drops our segments and graphics context with the connection.
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool X11Output::connect()
{
    if (m_connection || m_failed)
        return connected();
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) {
        m_failed = true;
        return false;
    }
    m_maxRequestBytes = std::size_t(xcb_get_maximum_request_length(m_connection)) * 4;
    if (qgetenv("TESSA_DIRECT_VIDEO") == "noshm")
        return true;
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(m_connection, &xcb_shm_id);
    if (shm && shm->present) {
        const ReplyPtr<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(m_connection, xcb_shm_query_version(m_connection), nullptr));
        m_shm = version != nullptr;
        m_shmFirstEvent = shm->first_event;
    }
    return true;
}

bool X11Output::connected() const
{
    return m_connection && !m_failed && !xcb_connection_has_error(m_connection);
}

bool X11Output::sharesMemory() const
{
    return m_shm && connected();
}

X11Output::Shared X11Output::allocateShared(std::size_t bytes)
{
    if (!sharesMemory())
        return {};
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return {};
    void *data = shmat(id, nullptr, 0);
    if (data == reinterpret_cast<void *>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return {};
    }
    const quint32 segment = xcb_generate_id(m_connection);
    xcb_generic_error_t *error = xcb_request_check(m_connection, xcb_shm_attach_checked(m_connection, segment, id, 1));
    // Marked for removal now: it goes once both sides have let go of it.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        // A server that cannot see our memory (another machine, another IPC namespace) gets
        // its pictures through the connection from now on.
        std::free(error);
        shmdt(data);
        m_shm = false;
        return {};
    }
    return {static_cast<uchar *>(data), segment};
}

void X11Output::release(quint32 segment)
{
    if (!segment || !connected())
        return;
    xcb_shm_detach(m_connection, segment);
    xcb_flush(m_connection);
    std::erase_if(m_pending, [segment](const Pending &p) { return p.segment == segment; });
}

void X11Output::freeShared(void *data)
{
    if (data)
        shmdt(data);
}

bool X11Output::suits(quint32 window)
{
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    if (!geometry || !attributes)
        return false;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const quint8 ourOrder = XCB_IMAGE_ORDER_LSB_FIRST;
#else
    const quint8 ourOrder = XCB_IMAGE_ORDER_MSB_FIRST;
#endif
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    if (setup->image_byte_order != ourOrder || !trueColour24(setup, geometry->depth, attributes->visual))
        return false;
    m_depth = geometry->depth;
    m_gc = xcb_generate_id(m_connection);
    const quint32 noExposures = 0;
    xcb_create_gc(m_connection, m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return true;
}

void X11Output::forgetWindow()
{
    if (m_gc && connected())
        xcb_free_gc(m_connection, m_gc);
    m_gc = 0;
    m_window = 0;
    m_windowSuits = false;
}

bool X11Output::put(quint32 window, const QImage &image, int stride, quint32 segment)
{
    // Sizes in requests are 16-bit; a view that fits on a screen is far from that.
    if (!connected() || image.isNull() || image.depth() != 32 || stride / 4 > 0xffff || image.height() > 0xffff)
        return false;
    if (window != m_window) {
        forgetWindow();
        m_window = window;
        m_windowSuits = suits(window);
    }
    handleEvents();
    if (!m_windowSuits)
        return false;
    const int width = image.width();
    const int height = image.height();
    if (segment) {
        // The server tells us when it has read the picture; until then it is not drawn over.
        const xcb_void_cookie_t cookie
            = xcb_shm_put_image(m_connection, window, m_gc, quint16(stride / 4), quint16(height), 0, 0, quint16(width),
                                quint16(height), 0, 0, m_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, segment, 0);
        m_pending.push_back({segment, cookie.sequence});
    } else {
        // Lines without their padding, in bands that each fit into one request.
        const std::size_t line = std::size_t(width) * 4;
        const int bandLines = int(std::max<std::size_t>(1, (m_maxRequestBytes - kPutImageHeader) / line));
        for (int top = 0; top < height; top += bandLines) {
            const int lines = std::min(bandLines, height - top);
            m_packed.resize(line * std::size_t(lines));
            for (int y = 0; y < lines; ++y)
                std::memcpy(m_packed.data() + line * std::size_t(y), image.constScanLine(top + y), line);
            xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, m_gc, quint16(width), quint16(lines), 0,
                          qint16(top), 0, m_depth, quint32(m_packed.size()), m_packed.data());
        }
    }
    xcb_flush(m_connection);
    return connected();
}

void X11Output::handleEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const quint8 type = event->response_type & 0x7f;
        if (m_shm && type == quint8(m_shmFirstEvent + XCB_SHM_COMPLETION)) {
            const auto *done = reinterpret_cast<const xcb_shm_completion_event_t *>(event);
            const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                         [done](const Pending &p) { return p.segment == done->shmseg; });
            if (it != m_pending.end())
                m_pending.erase(it);
        } else if (type == 0) {
            // A put that failed sends no completion. Most likely the window went away before
            // the view told us so: it gets no more of our pictures.
            const auto *error = reinterpret_cast<const xcb_generic_error_t *>(event);
            std::erase_if(m_pending, [error](const Pending &p) { return p.sequence == error->full_sequence; });
            if (error->error_code == XCB_WINDOW || error->error_code == XCB_DRAWABLE || error->error_code == XCB_MATCH)
                m_windowSuits = false;
        }
        std::free(event);
    }
}

void X11Output::waitUntilRead(quint32 segment)
{
    const auto pending = [&] {
        return std::any_of(m_pending.begin(), m_pending.end(), [segment](const Pending &p) { return p.segment == segment; });
    };
    if (!connected())
        return;
    handleEvents();
    if (!pending())
        return;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(1);
    const auto counted = qScopeGuard([start] { framestats::waitedForServer(std::chrono::steady_clock::now() - start); });
    while (pending()) {
        if (!connected() || std::chrono::steady_clock::now() >= deadline) {
            std::erase_if(m_pending, [segment](const Pending &p) { return p.segment == segment; });
            return;
        }
        // Short waits: a reply that another thread waits for may take our wakeup with it.
        pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        poll(&fd, 1, 5);
        handleEvents();
    }
}

void X11Output::sync()
{
    if (connected())
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace tessa
