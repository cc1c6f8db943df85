/*
 * Runs the benchmark's modes and supplies the helpers they share. Each mode is a static
 * PlayerBenchMode whose constructor adds it to one list. main takes the mode whose flag is the
 * first argument and hands it the arguments that follow, or, when none is named, hands every
 * argument to a mode whose flag is empty. The helpers make and cache the test clip with ffmpeg,
 * total the CPU time of the process and of its children from getrusage, and read memory figures
 * from /proc/self/status.
 */
#include "player_bench.h"

#include "mpvplayer.h"
#include "processsetup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

namespace tessa::bench {

namespace {

std::vector<const PlayerBenchMode *> &modes()
{
    // A function-local static exists before the first mode's constructor pushes into it, whatever
    // order the translation units' statics are initialised in.
    static std::vector<const PlayerBenchMode *> list;
    return list;
}

double seconds(const timeval &t)
{
    // tv_usec counts microseconds, so {2, 500000} gives 2.5.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

} // namespace

PlayerBenchMode::PlayerBenchMode(const char *flag, const char *usage, int (*run)(const QStringList &))
    : flag(flag), usage(usage), run(run)
{
    // Registration order is the order flags are tried and usage lines are printed.
    modes().push_back(this);
}

QString benchClip()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/tessaview-bench");
    const QString path = folder + QStringLiteral("/clip-640x360-30fps-20s.mp4");
    if (QFile::exists(path))
        return path;
    QDir().mkpath(folder);
    // ffmpeg writes under a temporary name that is renamed only after it exits with 0, so the
    // exists check never accepts a clip cut short.
    const QString partial = path + QStringLiteral(".part.mp4");
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=640x360:rate=30"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=330:sample_rate=48000"),
                  QStringLiteral("-t"), QStringLiteral("20"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                  QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                  QStringLiteral("-g"), QStringLiteral("60"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                  QStringLiteral("-b:a"), QStringLiteral("96k"), partial});
    // Waits at most two minutes; a timeout, crash or nonzero exit removes the partial file and
    // returns an empty string, which callers treat as failure.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        QFile::remove(partial);
        return {};
    }
    if (!QFile::rename(partial, path))
        return {};
    return path;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // RUSAGE_CHILDREN covers only children that have ended and been waited for.
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double statusFieldMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double residentMb()
{
    return statusFieldMb("VmRSS");
}

double peakResidentMb()
{
    // VmHWM is the peak resident size so far.
    return statusFieldMb("VmHWM");
}

void printFigure(const char *name, double value, int decimals)
{
    // %.*f takes its precision from decimals; the flush gets each figure out at once when stdout
    // is a pipe.
    std::printf("%s %.*f\n", name, decimals, value);
    std::fflush(stdout);
}

} // namespace tessa::bench

int main(int argc, char **argv)
{
    using namespace tessa::bench;
    tessa::setUpProcess();
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    // A mode is named by its flag first; anything else (options included) goes to the default mode.
    QString flag;
    for (const PlayerBenchMode *mode : modes()) {
        // Modes with an empty flag are skipped here, so the default mode never consumes the first
        // argument.
        if (*mode->flag && arguments.value(0) == QLatin1String(mode->flag)) {
            flag = arguments.takeFirst();
            break;
        }
    }
    const auto usage = [] {
        QTextStream err(stderr);
        err << "usage:\n";
        for (const PlayerBenchMode *mode : modes())
            err << "  player_bench " << mode->usage << "\n";
    };

    for (const PlayerBenchMode *mode : modes()) {
        if (flag == QLatin1String(mode->flag)) {
            const int result = mode->run(arguments);
            // Engines still ending would otherwise be cut off mid-teardown.
            tessa::MpvVideoPlayer::waitForTeardown(10000);
            // The modes return 2 for bad arguments, which earns the usage text.
            if (result == 2)
                usage();
            return result;
        }
    }
    // No mode matched, so the arguments cannot be run.
    usage();
    return 2;
}
