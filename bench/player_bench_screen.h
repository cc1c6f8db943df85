#pragma once

// What reaches the screen, seen from outside the players: an X client of its own that counts
// the pictures each window shows from the X DAMAGE events of the window and of every window
// under it (also those made later, such as a child window a render thread draws into).
//
// The server sends a picture's damage in pieces (a put image comes as several rectangles,
// sometimes milliseconds apart), and pieces of one picture never overlap: a rectangle that
// overlaps what has come since the last picture began starts the next picture. A picture is
// counted once its pieces cover a quarter of the top-level window, so small updates such as a
// control bar's clock are not pictures. The server reports drawing into a child window on the
// child and on every window above it, so each watched window counts its pictures on its own
// and a top-level window shows the most that any of its windows counted.

#include <QByteArray>
#include <QRect>
#include <QRegion>
#include <QString>

#include <xcb/xcb.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tessa::bench {

class ScreenFrameCounter
{
public:
    ScreenFrameCounter();
    ~ScreenFrameCounter();
    ScreenFrameCounter(const ScreenFrameCounter &) = delete;
    ScreenFrameCounter &operator=(const ScreenFrameCounter &) = delete;

    bool ok() const { return m_connection != nullptr; }
    QString error() const { return m_error; }

    // Forgets the windows watched so far and watches these top-level windows.
    void watch(const std::vector<quint32> &topLevels);
    void startCounting();
    // Pictures per watched window since startCounting().
    std::vector<quint64> stopCounting();
    // CPU time the counter's own thread has used, in seconds.
    double threadCpuSeconds() const { return m_threadCpuNs.load() / 1e9; }

    // The top-level window named `title`, 0 when there is none yet.
    quint32 findWindowNamed(const QByteArray &title);
    // The window's rectangle on the screen and whether it is mapped and viewable.
    QRect screenRect(quint32 window);
    bool viewable(quint32 window);
    QSize screenSize() const;

private:
    struct Drawn
    {
        int owner = 0;       // index of the top-level window
        QRegion picture;     // what the current picture has covered so far
        bool counted = true; // a picture under way when counting starts is not counted
        quint64 frames = 0;
    };
    void addTree(xcb_window_t window, int index);
    void onDamage(xcb_window_t drawable, const QRect &rect);
    void loop();
    QByteArray textProperty(xcb_window_t window, xcb_atom_t property);

    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
    quint8 m_damageEvent = 0;
    QString m_error;
    std::mutex m_mutex;
    std::unordered_map<xcb_window_t, Drawn> m_drawn; // every watched window
    std::vector<xcb_window_t> m_damages;
    std::vector<qint64> m_topArea; // the top-level windows' areas
    bool m_counting = false;
    std::atomic<bool> m_quit{false};
    std::atomic<qint64> m_threadCpuNs{0};
    std::thread m_thread;
};

} // namespace tessa::bench
