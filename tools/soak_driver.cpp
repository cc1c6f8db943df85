// Soak driver: the real main window, started from a settings store that asks for "Play only"
// N windows in order with looping, on a folder of short clips; presses "Start Playing" and lets
// the player windows work through the list for a given time, printing the process's memory at
// a fixed interval, the number of video switches and every error report and warning.
//
//   soak_driver --clips DIR [--seconds 600] [--windows 16] [--interval 30]
//
// Run it with XDG_CONFIG_HOME pointing at a folder of its own (scripts/soak does): it writes
// the options it needs into that store. Exit status: 0 when the run ended with every window
// still playing and no error report, 1 otherwise.

#include "displaysession.h"
#include "form1.h"
#include "form2.h"
#include "messageboxes.h"
#include "mpvplayer.h"
#include "playbackcontroller.h"
#include "processsetup.h"
#include "settingsstore.h"
#include "videoplayer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

#include <malloc.h>

using namespace tessa;
using namespace Qt::StringLiterals;

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Error reports and notices never wait for a click here: each is printed and counted.
class CountingBoxes : public MessageBoxes
{
public:
    int shown = 0;
    void inform(const QString &title, const QString &text, Icon) override
    {
        ++shown;
        out() << "error: [" << title << "] " << QString(text).replace(u'\r', u' ').replace(u'\n', u' ') << Qt::endl;
    }
    bool askYesNo(const QString &title, const QString &text) override
    {
        inform(title, text, Icon::None);
        return false;
    }
};

int warnings = 0;

void printWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    ++warnings;
    out() << "warning: " << message << Qt::endl;
    if (type == QtFatalMsg)
        std::abort();
}

// Resident set size and the heap in use, in kB.
qint64 residentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

qint64 heapKb()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<qint64>((info.uordblks + info.hblkhd) / 1024);
}

int countEntries(const QString &folder)
{
    return static_cast<int>(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

struct Counts
{
    qint64 loads = 0; // paths handed to a player (state 9)
    qint64 ends = 0;  // videos that played to their end (state 8)
};

} // namespace

int main(int argc, char *argv[])
{
    // The same set-up and memory upkeep as the program itself.
    setUpProcess();
    applyDisplaySessionChoice();
    QApplication app(argc, argv);
    startMemoryUpkeep(&app);
    QApplication::setApplicationName(u"Tessaview"_s);
    QApplication::setOrganizationName(u"Kestrelix"_s);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({u"clips"_s, u"Folder of short clips to play."_s, u"folder"_s});
    parser.addOption({u"seconds"_s, u"How long to play (default 600)."_s, u"seconds"_s, u"600"_s});
    parser.addOption({u"windows"_s, u"Player windows at a time (default 16)."_s, u"count"_s, u"16"_s});
    parser.addOption({u"interval"_s, u"Seconds between memory figures (default 30)."_s, u"seconds"_s, u"30"_s});
    parser.process(app);
    const QString clips = QDir(parser.value(u"clips"_s)).absolutePath();
    const int seconds = parser.value(u"seconds"_s).toInt();
    const int windowCount = parser.value(u"windows"_s).toInt();
    const int interval = qMax(1, parser.value(u"interval"_s).toInt());
    if (!QDir(clips).exists() || seconds <= 0 || windowCount <= 0) {
        std::fprintf(stderr, "soak_driver: give --clips FOLDER, and positive --seconds and --windows\n");
        return 64;
    }
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")) {
        std::fprintf(stderr, "soak_driver: set XDG_CONFIG_HOME to a folder of its own\n");
        return 64;
    }

    CountingBoxes boxes;
    setMessageBoxes(&boxes);
    settings::setWriteFailureReport(tellUser);
    qInstallMessageHandler(printWarnings);

    // "Play only N" in order, looping over the clip folder, player windows with their frames.
    using settings::Key;
    settings::save(Key::PlayAllVideos, u"False"_s);
    settings::save(Key::PlayOnlyCount, u"True"_s);
    settings::save(Key::SimultaneousCount, QString::number(windowCount));
    settings::save(Key::PlayRandomly, u"False"_s);
    settings::save(Key::PlayInOrder, u"True"_s);
    settings::save(Key::LoopVideos, u"1"_s);
    settings::save(Key::HideChrome, u"0"_s);
    settings::save(Key::RandomStart, u"0"_s);
    settings::save(Key::LimitPlayLength, u"0"_s);
    settings::save(Key::MuteAudio, u"1"_s);
    settings::save(Key::FolderList, settings::folderListText({clips + u'/'}));

    Form1 form;
    form.Form_Load();
    form.show();

    Counts counts;
    QSet<Form2 *> watched;
    auto watchWindows = [&] {
        for (Form2 *window : form.playback->windows()) {
            if (watched.contains(window))
                continue;
            watched.insert(window);
            QObject::connect(&window->player(), &VideoPlayer::playStateChanged, &app, [&counts](int state) {
                if (state == PlayStateTransitioning)
                    ++counts.loads;
                else if (state == PlayStateMediaEnded)
                    ++counts.ends;
            });
        }
    };

    QElapsedTimer clock;
    bool started = false;
    int exitCode = 0;
    qint64 firstMinuteRss = -1, lastRss = -1, peakRss = 0;
    int lastReport = 0;
    const qint64 startLoads = windowCount;

    auto report = [&](int at) {
        const qint64 rss = residentKb();
        peakRss = qMax(peakRss, rss);
        lastRss = rss;
        if (at >= 60 && firstMinuteRss < 0)
            firstMinuteRss = rss;
        int playing = 0;
        const QList<Form2 *> open = form.playback->windows();
        for (Form2 *window : open)
            playing += window->player().playState() == PlayStatePlaying ? 1 : 0;
        out() << QStringLiteral("t=%1s rss=%2MB heap=%3MB switches=%4 ends=%5 windows=%6 playing=%7 threads=%8 fds=%9 reports=%10 warnings=%11")
                     .arg(at)
                     .arg(rss / 1024.0, 0, 'f', 1)
                     .arg(heapKb() / 1024.0, 0, 'f', 1)
                     .arg(qMax<qint64>(0, counts.loads - startLoads))
                     .arg(counts.ends)
                     .arg(open.size())
                     .arg(playing)
                     .arg(countEntries(u"/proc/self/task"_s))
                     .arg(countEntries(u"/proc/self/fd"_s))
                     .arg(boxes.shown)
                     .arg(warnings)
              << Qt::endl;
    };

    QTimer tick;
    tick.setInterval(250);
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        if (!started) {
            // Start once the PlayList has been built from the clip folder.
            if (form.playList().count() <= windowCount) {
                if (clock.isValid() && clock.elapsed() > 60000) {
                    out() << "error: the PlayList holds " << form.playList().count() << " clips, fewer than "
                          << windowCount + 1 << Qt::endl;
                    exitCode = 1;
                    app.quit();
                }
                if (!clock.isValid())
                    clock.start();
                return;
            }
            out() << "soak: " << form.playList().count() << " clips, " << windowCount << " windows, " << seconds
                  << " s; pressing Start Playing" << Qt::endl;
            form.PushButton2->click();
            watchWindows();
            started = true;
            clock.restart();
            report(0);
            return;
        }
        watchWindows();
        const int at = static_cast<int>(clock.elapsed() / 1000);
        if (at >= lastReport + interval) {
            lastReport = at - at % interval;
            report(lastReport);
        }
        if (clock.elapsed() >= qint64(seconds) * 1000) {
            tick.stop();
            const int open = static_cast<int>(form.playback->windows().size());
            const qint64 switches = qMax<qint64>(0, counts.loads - startLoads);
            out() << "soak: " << switches << " switches, " << counts.ends << " ends in " << seconds << " s, "
                  << open << " of " << windowCount << " windows open, " << boxes.shown << " error reports, "
                  << warnings << " warnings" << Qt::endl;
            if (firstMinuteRss > 0) {
                out() << QStringLiteral("soak: rss after the first minute %1 MB, at the end %2 MB (%3%), peak %4 MB")
                             .arg(firstMinuteRss / 1024.0, 0, 'f', 1)
                             .arg(lastRss / 1024.0, 0, 'f', 1)
                             .arg(100.0 * (lastRss - firstMinuteRss) / firstMinuteRss, 0, 'f', 2)
                             .arg(peakRss / 1024.0, 0, 'f', 1)
                      << Qt::endl;
            }
            if (open != windowCount || boxes.shown > 0 || switches == 0)
                exitCode = 1;
            form.PushButton2->click(); // "Stop"
            QTimer::singleShot(500, &app, [&] {
                form.close();
                app.quit();
            });
        }
    });
    tick.start();
    app.exec();
    if (!MpvVideoPlayer::waitForTeardown(10000)) {
        out() << "error: video engines still running 10 s after the stop" << Qt::endl;
        exitCode = 1;
    }
    return exitCode;
}
