/*
 * Counts the pictures reaching the screen over an X connection of its own. The constructor
 * connects, checks for DAMAGE and starts a thread that runs loop. watch registers top-level
 * windows, and addTree gives every window below each one a damage object and creation notices.
 * loop feeds damage rectangles to onDamage and extends the tree as children appear, while
 * startCounting and stopCounting bracket the measured time. m_drawn, m_damages, m_topArea and
 * m_counting are shared between the caller and the event thread under m_mutex.
 */
#include "player_bench_screen.h"

#include <QSize>

#include <xcb/damage.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>

namespace tessa::bench {

namespace {

// Owns a reply that xcb allocated with malloc and frees it on scope exit; xcb reply functions
// return null on error, which the bool test catches.
template <typename T>
struct Reply
{
    T *p;
    ~Reply() { std::free(p); }
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // With only_if_exists 0 the server creates the atom if needed; no reply gives XCB_ATOM_NONE.
    Reply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr)};
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

ScreenFrameCounter::ScreenFrameCounter()
{
    int screenNumber = 0;
    // A null display name uses DISPLAY, and screenNumber receives the default screen. xcb_connect
    // returns an object even on failure, so it is disconnected here too.
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        m_error = QStringLiteral("cannot connect to the X server");
        return;
    }
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        xcb_disconnect(c);
        m_error = QStringLiteral("the X server has no DAMAGE extension");
        return;
    }
    // The DAMAGE protocol requires a version query before its other requests; the reply itself is
    // unused.
    Reply<xcb_damage_query_version_reply_t> version{xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr)};
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    m_screen = it.data;
    m_damageEvent = damage->first_event;
    m_connection = c;
    // The thread starts last, once every member loop reads is set, and m_connection is set only on
    // success, so ok() is false after any failure.
    m_thread = std::thread([this] { loop(); });
}

ScreenFrameCounter::~ScreenFrameCounter()
{
    if (!m_connection)
        return;
    m_quit = true;
    // loop rechecks m_quit at least every 20 ms, so the join returns soon.
    m_thread.join();
    xcb_disconnect(m_connection);
}

QSize ScreenFrameCounter::screenSize() const
{
    return m_screen ? QSize(m_screen->width_in_pixels, m_screen->height_in_pixels) : QSize();
}

void ScreenFrameCounter::watch(const std::vector<quint32> &topLevels)
{
    if (!m_connection)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Old windows keep their event mask, but creation notices under them are ignored because
        // their parents are gone from m_drawn.
        for (xcb_window_t damage : m_damages)
            xcb_damage_destroy(m_connection, damage);
        m_damages.clear();
        m_drawn.clear();
        m_topArea.assign(topLevels.size(), 0);
    }
    for (size_t i = 0; i < topLevels.size(); ++i) {
        // The geometry round trip runs outside the lock so the event thread is not kept waiting on
        // it. With no reply the area is 0, and then any damage rectangle completes a picture.
        Reply<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, topLevels[i]), nullptr)};
        {
            std::lock_guard lock(m_mutex);
            m_topArea[i] = geometry ? qint64(geometry->width) * geometry->height : 0;
        }
        addTree(topLevels[i], static_cast<int>(i));
    }
    xcb_flush(m_connection);
}

void ScreenFrameCounter::addTree(xcb_window_t window, int index)
{
    {
        std::lock_guard lock(m_mutex);
        // The mask is set before the tree is queried, so a child made in between arrives both
        // ways; this check makes the second arrival do nothing.
        if (m_drawn.count(window))
            return;
        m_drawn[window].owner = index;
        const xcb_window_t damage = xcb_generate_id(m_connection);
        // RAW_RECTANGLES reports every damaged rectangle as its own event, with no need to
        // subtract damage.
        xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        m_damages.push_back(damage);
    }
    // Hear of windows made under this one before asking for the ones already there.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    Reply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr)};
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.p);
    const int count = xcb_query_tree_children_length(tree.p);
    for (int i = 0; i < count; ++i)
        addTree(children[i], index);
}

void ScreenFrameCounter::startCounting()
{
    std::lock_guard lock(m_mutex);
    for (auto &[window, drawn] : m_drawn) {
        drawn.frames = 0;
        drawn.counted = true;
    }
    m_counting = true;
}

std::vector<quint64> ScreenFrameCounter::stopCounting()
{
    std::lock_guard lock(m_mutex);
    m_counting = false;
    std::vector<quint64> frames(m_topArea.size(), 0);
    for (const auto &[window, drawn] : m_drawn)
        frames[static_cast<size_t>(drawn.owner)] = std::max(frames[static_cast<size_t>(drawn.owner)], drawn.frames);
    return frames;
}

void ScreenFrameCounter::onDamage(xcb_window_t drawable, const QRect &rect)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_drawn.find(drawable);
    if (found == m_drawn.end())
        return;
    Drawn &d = found->second;
    if (d.picture.intersects(rect)) {
        d.picture = QRegion();
        d.counted = false;
    }
    d.picture += rect;
    qint64 covered = 0;
    for (const QRect &r : d.picture)
        covered += qint64(r.width()) * r.height();
    // For a 447x391 top level (174777), a 447x100 piece (44700, times 4 is 178800) completes a
    // picture; a 60x20 clock (1200) never does. counted keeps one picture from being counted twice
    // as more pieces arrive.
    if (!d.counted && covered * 4 >= m_topArea[static_cast<size_t>(d.owner)]) {
        d.counted = true;
        if (m_counting)
            ++d.frames;
    }
}

void ScreenFrameCounter::loop()
{
    pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    while (!m_quit) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // Masking with 0x7f clears the bit set on events sent with SendEvent.
            const int type = event->response_type & 0x7f;
            if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
                const auto *damage = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
                onDamage(damage->drawable, QRect(damage->area.x, damage->area.y, damage->area.width, damage->area.height));
            } else if (type == XCB_CREATE_NOTIFY) {
                const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
                int index = -1;
                {
                    std::lock_guard lock(m_mutex);
                    const auto parent = m_drawn.find(created->parent);
                    if (parent != m_drawn.end())
                        index = parent->second.owner;
                }
                // addTree takes m_mutex itself, so it is called after the lock above is released;
                // std::mutex is not recursive.
                if (index >= 0) {
                    addTree(created->window, index);
                    // The loop does not flush otherwise, so the new damage request would wait.
                    xcb_flush(m_connection);
                }
            }
            std::free(event);
        }
        // A broken connection ends the loop; the destructor still joins and disconnects.
        if (xcb_connection_has_error(m_connection))
            break;
        poll(&fd, 1, 20);
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        // Read by threadCpuSeconds on other threads, hence the atomic.
        m_threadCpuNs = qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
    }
}

QByteArray ScreenFrameCounter::textProperty(xcb_window_t window, xcb_atom_t property)
{
    Reply<xcb_get_property_reply_t> reply{
        xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr)};
    if (!reply)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.p)), xcb_get_property_value_length(reply.p));
}

quint32 ScreenFrameCounter::findWindowNamed(const QByteArray &title)
{
    if (!m_connection)
        return 0;
    const xcb_atom_t netName = atom(m_connection, "_NET_WM_NAME");
    // The top levels, and one level below them in case a window manager framed them.
    std::vector<xcb_window_t> windows;
    // m_screen is set whenever m_connection is, so root is safe to read here.
    Reply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr)};
    if (!tree)
        return 0;
    const xcb_window_t *top = xcb_query_tree_children(tree.p);
    for (int i = 0; i < xcb_query_tree_children_length(tree.p); ++i) {
        windows.push_back(top[i]);
        Reply<xcb_query_tree_reply_t> below{xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, top[i]), nullptr)};
        if (!below)
            continue;
        const xcb_window_t *children = xcb_query_tree_children(below.p);
        windows.insert(windows.end(), children, children + xcb_query_tree_children_length(below.p));
    }
    for (xcb_window_t w : windows) {
        // Titles are compared byte for byte, under WM_NAME and, if the atom exists, _NET_WM_NAME;
        // the first match in tree order wins.
        if (textProperty(w, XCB_ATOM_WM_NAME) == title || (netName != XCB_ATOM_NONE && textProperty(w, netName) == title))
            return w;
    }
    return 0;
}

QRect ScreenFrameCounter::screenRect(quint32 window)
{
    if (!m_connection)
        return {};
    Reply<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr)};
    Reply<xcb_translate_coordinates_reply_t> origin{
        xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, window, m_screen->root, 0, 0), nullptr)};
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

bool ScreenFrameCounter::viewable(quint32 window)
{
    if (!m_connection)
        return false;
    Reply<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr)};
    // VIEWABLE means the window and all its ancestors are mapped.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace tessa::bench
