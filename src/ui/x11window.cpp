/*
 * Reads and requests the window manager's frame extents and sends geometry in device pixels over
 * Qt's own XCB connection. Each function looks the connection up anew and does nothing, or answers
 * nothing, when Qt is not running on X11. requestFrameExtents sends a client message to the root
 * window; the answer arrives as a PropertyNotify, which the one native event filter passes to the
 * callback that watchFrameExtents set. Each request is flushed at once rather than left for Qt's
 * next flush.
 */
#include "x11window.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tessa::x11 {

namespace {

xcb_connection_t *connection()
{
    // Null when there is no application yet or the platform is not X11, since nativeInterface then
    // yields no X11 interface.
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

struct FreeReply
{
    // XCB replies are allocated with malloc and left to the caller, so ReplyPtr frees them on
    // every return path.
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // only_if_exists is 0, so the server creates the atom if needed; a failed request gives a null
    // reply and so XCB_ATOM_NONE.
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Atoms are the server's for as long as it runs; one connection per process.
xcb_atom_t frameExtentsAtom(xcb_connection_t *c)
{
    // Interned on the first call with that call's connection; later calls ignore c, and a first
    // failure stays XCB_ATOM_NONE.
    static const xcb_atom_t value = atom(c, "_NET_FRAME_EXTENTS");
    return value;
}

xcb_atom_t requestFrameExtentsAtom(xcb_connection_t *c)
{
    static const xcb_atom_t value = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    return value;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

class FrameExtentsFilter final : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (!changed || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks events sent by another client; masking it lets those count as property
        // changes too.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        xcb_connection_t *c = connection();
        // Only a newly set value is reported, not a deleted property.
        if (c && property->state == XCB_PROPERTY_NEW_VALUE && property->atom == frameExtentsAtom(c))
            changed(property->window);
        return false; // Qt notes the new frame for itself too
    }

    std::function<void(WId)> changed;
};

} // namespace

bool available()
{
    return connection() != nullptr;
}

std::optional<QMargins> frameExtents(WId window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return std::nullopt;
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window), frameExtentsAtom(c), XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // Exactly four 32-bit CARDINALs, 16 bytes, are accepted; anything else reads as not set.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
        || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // left, right, top, bottom
    const auto *value = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // Reordered into QMargins' left, top, right, bottom: values 1, 1, 25, 4 become QMargins(1, 25,
    // 1, 4).
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

void requestFrameExtents(WId window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    xcb_client_message_event_t request;
    std::memset(&request, 0, sizeof request);
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = xcb_window_t(window);
    request.type = requestFrameExtentsAtom(c);
    // Goes to the root window with both substructure masks, where the window manager takes such
    // requests.
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(c);
}

void watchFrameExtents(std::function<void(WId)> changed)
{
    static FrameExtentsFilter *filter = nullptr;
    if (!qGuiApp || !available())
        return;
    // Installed once; later calls only replace the callback, and nothing is installed while there
    // is no X connection.
    if (!filter) {
        filter = new FrameExtentsFilter; // lives as long as the process
        qGuiApp->installNativeEventFilter(filter);
    }
    filter->changed = std::move(changed);
}

void moveUnmapped(WId window, QPoint devicePosition)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    const qint32 values[] = {devicePosition.x(), devicePosition.y()};
    xcb_configure_window(c, xcb_window_t(window), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c);
}

void resizeClient(WId window, QSize deviceSize)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    // X refuses a zero width or height, so each is raised to at least 1.
    const quint32 values[] = {quint32(qMax(1, deviceSize.width())), quint32(qMax(1, deviceSize.height()))};
    xcb_configure_window(c, xcb_window_t(window), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(c);
}

} // namespace tessa::x11
