#pragma once

#include <QImage>
#include <QSize>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct mpv_render_context;

namespace tessa {

class X11Output;

// Draws one player's pictures through mpv's software renderer on a thread of its own, so
// that scaling and colour conversion of many players do not queue up on the GUI thread.
//
// The engine never turns pictures (it is told not to: its software renderer cannot), so a
// video stored sideways is drawn at the turned-back size and turned here.
//
// Each new file starts held: nothing of it is shown, and the previous file's picture is gone,
// until the player has learnt from the engine whether the file has a picture and which way up
// it goes (showPictures()). Until then every picture is passed over, and so are the engine's
// redraws of the previous file's last picture, which it sends when one file follows another;
// a file without a picture stays black.
//
// Where the view has an X window of its own (setOutputWindow()), each new picture goes
// straight into it from the render thread (X11Output) and the GUI thread hears nothing of it;
// otherwise, or when that window cannot take it, the frame-ready callback asks the GUI thread
// to paint it.
//
// Threads: requestUpdate() is called from mpv's threads (the render-update callback);
// setTargetSize(), holdPictures(), showPictures(), setFrameReady(), setOutputWindow() and
// withNewestFrame() from the GUI thread; everything else happens on the render thread. The newest finished picture
// is swapped in under a short lock; the GUI thread draws it under that same lock and nothing
// else waits on it. The renderer must outlive its render context's update callback, so the
// teardown thread owns it until the context is freed.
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
    // The size in device pixels that pictures are drawn at, turned as they are shown; a change
    // redraws the current one. An empty size draws nothing (the view cannot be seen).
    void setTargetSize(QSize size);
    // A new file (or none): drop the picture shown and pass over every picture until
    // showPictures().
    void holdPictures();
    // The current file has a picture that shows upright once turned clockwise by `degrees`
    // (0, 90, 180 or 270): show its pictures from its first new one on.
    void showPictures(int degrees);
    // Puts the pictures drawn at `size` straight into the X window `window` from now on (0:
    // none). Once it returns, nothing more reaches the window it replaces, so that window may
    // then be destroyed.
    void setOutputWindow(quint32 window, QSize size);
    // Ends the thread (waits for a picture in progress to finish).
    void stop();

    // Lends the newest picture to `draw` under the frame lock (a null image while there is
    // none to show); `serial` counts new pictures.
    void withNewestFrame(const std::function<void(const QImage &image, quint64 serial)> &draw) const;
    QImage newestFrame() const;
    quint64 framesRendered() const;
    // The picture `serial` reached the screen (called after it was put there); counts each
    // new picture once. framesShown() counts them.
    void noteShown(quint64 serial);
    quint64 framesShown() const;

private:
    struct Buffer
    {
        std::unique_ptr<uchar, void (*)(void *)> data{nullptr, nullptr};
        quint32 segment = 0; // shared with the X server through `output` (0: not shared)
        QSize size;
        int stride = 0;
        QImage image;
        // Shared memory when `share`; memory that is shared already stays so.
        void ensure(QSize wanted, X11Output *output = nullptr, bool share = false);
    };

    // Whether pictures of the current file may be shown.
    enum class Showing {
        Held,       // not yet known whether the file has a picture, or it has none
        FirstFresh, // known; waiting for the file's first new picture
        All,        // every picture and redraw
    };

    void run();
    bool nextFrameIsNew();
    void render(Buffer &buffer);
    void skip();
    bool putDirectly();
    void noteShownLocked(quint64 serial);
    static void onUpdate(void *self);

    mpv_render_context *m_context;
    std::thread m_thread;

    mutable std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_updatePending = false;
    bool m_redrawPending = false;
    bool m_stopping = false;
    bool m_connectPending = false; // a window to put pictures into has come: connect ahead
    QSize m_targetSize;
    Showing m_showing = Showing::Held;
    bool m_freshWhileHeld = false; // the engine's current picture is a new one of this file
    bool m_firstPending = false;   // the next drawing is the file's first picture
    int m_degrees = 0;
    quint64 m_holds = 0; // counts holdPictures(), so a picture drawn across one is dropped

    mutable std::mutex m_frameLock;
    Buffer m_front;
    Buffer m_back;
    Buffer m_unturned; // what the engine draws when the picture is turned afterwards
    bool m_frontShown = false;
    quint64 m_serial = 0;
    std::chrono::steady_clock::time_point m_frontTime; // when the picture of m_serial was finished
    quint64 m_shownSerial = 0;
    quint64 m_framesShown = 0;

    // Taken by the render thread while it puts a picture, and by setOutputWindow().
    std::mutex m_outputLock;
    quint32 m_window = 0;
    QSize m_windowSize;
    std::unique_ptr<X11Output> m_output; // made on the first window, used by the render thread

    std::mutex m_callbackLock;
    std::function<void()> m_frameReady;
};

} // namespace tessa
