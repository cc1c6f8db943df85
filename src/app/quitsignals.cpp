#include "quitsignals.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcQuitSignals, "tessa.app.signals", QtWarningMsg)

namespace tessa {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The handler only writes the signal's number into this pipe (write() is safe in a handler,
// next to nothing else is); the event loop reads it.
int signalPipe[2] = {-1, -1};

void onQuitSignal(int number)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    // A full pipe already holds a close for the event loop to do: nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

QPointer<QSocketNotifier> &notifier()
{
    static QPointer<QSocketNotifier> current;
    return current;
}

} // namespace

void catchQuitSignals()
{
    if (signalPipe[0] >= 0)
        return;
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcQuitSignals) << "cannot catch the quit signals:" << std::strerror(errno);
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kQuitSignals) {
        // A signal that the starter chose to ignore (nohup ignores SIGHUP, a shell's background
        // job SIGINT) stays ignored: the program is meant to outlive it.
        struct sigaction old = {};
        if (::sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
}

void closeOnQuitSignal(QWidget *window)
{
    if (signalPipe[0] < 0)
        return;
    delete notifier().data();
    notifier() = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier(), &QSocketNotifier::activated, window, [window] {
        char numbers[64];
        while (::read(signalPipe[0], numbers, sizeof numbers) > 0) {
        }
        // A repeat closes again, which does no harm; it must not cut the first close short
        // either, since a logout's SIGTERM is followed by a SIGHUP at once.
        window->close();
    });
}

} // namespace tessa
