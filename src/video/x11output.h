#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace tessa {

// Puts one player's pictures into its view's X window from the player's render thread, over
// a connection of its own to the X server, so that a new picture reaches the screen without
// waiting for the GUI thread. Pictures in shared memory (MIT-SHM) cost the server one copy;
// without it they go through the connection, in requests no longer than the server takes.
//
// $TESSA_DIRECT_VIDEO=noshm leaves shared memory unused, as on a server without it.
//
// Threads: everything here belongs to the render thread, except sync(), which the GUI thread
// may call while the render thread is kept from putting (xcb connections are thread safe).
class X11Output
{
public:
    // Nothing happens until connect().
    X11Output() = default;
    ~X11Output();
    X11Output(const X11Output &) = delete;
    X11Output &operator=(const X11Output &) = delete;

    // Connects to the X server of $DISPLAY on the first call; false when there is none to
    // reach, and ever after once the connection has failed.
    bool connect();
    bool connected() const;
    // Connected to a server that reads pictures from our memory.
    bool sharesMemory() const;

    // Memory of `bytes` that the server reads pictures from; null without MIT-SHM. segment
    // names it in put() and release(); free the memory with freeShared().
    struct Shared
    {
        uchar *data = nullptr;
        quint32 segment = 0;
    };
    Shared allocateShared(std::size_t bytes);
    // The server forgets the segment (a put from it still in progress finishes first).
    void release(quint32 segment);
    static void freeShared(void *data);

    // Puts `image` (32 bits a pixel, 0xffRRGGBB, lines `stride` bytes apart) at the top left
    // of `window`; `segment` names the shared memory that holds it, 0 for memory of our own.
    // False when the window cannot take our pictures (its visual is not 24-bit true colour)
    // or the connection has failed: the caller shows the picture another way.
    bool put(quint32 window, const QImage &image, int stride, quint32 segment);
    // Waits (a second at most) until the server has read the picture last put from `segment`.
    void waitUntilRead(quint32 segment);
    // Waits until the server has handled every request sent so far.
    void sync();

private:
    struct Pending
    {
        quint32 segment;
        quint32 sequence;
    };

    bool suits(quint32 window);
    void handleEvents();
    void forgetWindow();

    xcb_connection_t *m_connection = nullptr;
    bool m_failed = false;
    bool m_shm = false;
    quint8 m_shmFirstEvent = 0;
    std::size_t m_maxRequestBytes = 0;

    quint32 m_window = 0;
    bool m_windowSuits = false;
    quint32 m_gc = 0;
    quint8 m_depth = 0;
    std::vector<Pending> m_pending;
    std::vector<uchar> m_packed; // a picture's lines without their padding, for plain puts
};

} // namespace tessa
