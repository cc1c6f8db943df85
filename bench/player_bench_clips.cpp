// The clips the player benchmarks play, and the paced decode limit of a clip.
#include "player_bench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <memory>
#include <vector>

namespace tessa::bench {

namespace {

// A clip that is made on demand: `name` is matched against the clip argument, and the size and bit
// rate feed both the ffmpeg command and the cache file name.
struct BuiltInClip
{
    const char *name;
    int width;
    int height;
    // Bit rate text such as "3M". The buffer size is derived by dropping its last character, so it
    // must be a whole number followed by one unit letter.
    const char *bitrate;
};

// Film-like pictures: the moving test pattern under grain that changes every frame, so the
// encoder cannot skip the texture, at the bit rates of ordinary downloads.
constexpr BuiltInClip kBuiltIn[] = {
    {"720p", 1280, 720, "3M"},
    {"1080p", 1920, 1080, "6M"},
};
// The length of each built-in clip. It is part of the cache file name, so changing it makes new
// files instead of reusing old ones.
constexpr int kBuiltInSeconds = 25;

// Returns the cached file when it exists. Otherwise it encodes into a partial file and renames
// that file only after ffmpeg succeeds, so a failed or killed encode never leaves a file at `path`
// that a later call would take as finished.
QString makeTexturedClip(const BuiltInClip &built, QString *error)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/tessaview-bench");
    // Every setting appears in the name, for example 1280x720 at 3M gives
    // "clip-1280x720-30fps-25s-grain-3M.mp4".
    const QString path = folder + QStringLiteral("/clip-%1x%2-30fps-%3s-grain-%4.mp4").arg(built.width).arg(built.height).arg(kBuiltInSeconds).arg(QLatin1String(built.bitrate));
    if (QFile::exists(path))
        return path;
    QDir().mkpath(folder);
    // The partial name keeps the .mp4 ending because ffmpeg chooses the container from the output
    // file's extension.
    const QString partial = path + QStringLiteral(".part.mp4");
    const QString bitrate = QLatin1String(built.bitrate);
    // The rate buffer is twice the bit rate: "6M" is chopped to "6", which doubles to 12 and gives
    // "12M".
    const QString buffer = QString::number(2 * QString(bitrate).chopped(1).toInt()) + QLatin1Char('M');
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                  QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc2=size=%1x%2:rate=30").arg(built.width).arg(built.height),
                  QStringLiteral("-vf"), QStringLiteral("noise=alls=20:allf=t+u"), QStringLiteral("-t"), QString::number(kBuiltInSeconds),
                  QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                  QStringLiteral("-b:v"), bitrate, QStringLiteral("-maxrate"), bitrate, QStringLiteral("-bufsize"), buffer,
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("60"),
                  QStringLiteral("-an"), partial});
    std::fprintf(stderr, "player_bench: making the %s clip (once)\n", built.name);
    // Allows up to 15 minutes. A timeout, a crash or a nonzero exit all count as failure, and the
    // process is killed and awaited before the partial file is removed.
    if (!ffmpeg.waitForFinished(900000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        ffmpeg.kill();
        ffmpeg.waitForFinished(5000);
        QFile::remove(partial);
        *error = QStringLiteral("could not make the %1 clip (is ffmpeg installed?)").arg(QLatin1String(built.name));
        return {};
    }
    if (!QFile::rename(partial, path)) {
        *error = QStringLiteral("could not store the clip in ") + folder;
        return {};
    }
    return path;
}

// Turns an ffprobe rate into a number: "30000/1001" gives about 29.97 and "30" gives 30. A zero or
// unreadable denominator gives 0, which resolveClip treats as having no usable stream.
double rate(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    const double num = parts.value(0).toDouble();
    const double den = parts.size() > 1 ? parts[1].toDouble() : 1.0;
    return den > 0 ? num / den : 0;
}

} // namespace

// "360p" comes from benchClip, the names in kBuiltIn are made on demand, and any other name is
// taken as a file path relative to the working folder. The result is then probed for the width,
// height and average rate of its first video stream.
bool resolveClip(const QString &name, ClipInfo *clip, QString *error)
{
    QString path;
    if (name == QLatin1String("360p")) {
        path = benchClip();
        if (path.isEmpty()) {
            *error = QStringLiteral("could not make the 360p clip (is ffmpeg installed?)");
            return false;
        }
    } else {
        for (const BuiltInClip &built : kBuiltIn) {
            if (name == QLatin1String(built.name)) {
                path = makeTexturedClip(built, error);
                if (path.isEmpty())
                    return false;
            }
        }
        // Reached only when no built-in name matched, because a built-in name either sets `path`
        // or returns early.
        if (path.isEmpty())
            path = QFileInfo(name).absoluteFilePath();
    }
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                 QStringLiteral("-show_entries"), QStringLiteral("stream=width,height,avg_frame_rate"), QStringLiteral("-of"),
                 QStringLiteral("csv=p=0"), QStringLiteral("-i"), path});
    const bool ran = probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    // With csv=p=0 ffprobe prints a single line such as "1280,720,30/1".
    const QStringList fields = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(QLatin1Char(','));
    // Only the width and the rate are checked; the height is taken as printed.
    if (!ran || fields.size() < 3 || fields[0].toInt() <= 0 || rate(fields[2]) <= 0) {
        *error = QStringLiteral("cannot read a video stream in ") + path;
        return false;
    }
    clip->path = path;
    clip->width = fields[0].toInt();
    clip->height = fields[1].toInt();
    clip->fps = rate(fields[2]);
    return true;
}

// Starts all the decoders together so that they compete for the CPUs. -re paces each one at the
// clip's speed, -stream_loop -1 repeats the clip, and -t stops it after `seconds`. The CPU spent
// by child processes over the run is charged to the decoders.
DecodeLimit pacedDecodeLimit(const ClipInfo &clip, int streams, double seconds)
{
    DecodeLimit result;
    result.streams = streams;
    result.cpus = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    const double before = childrenCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    std::vector<std::unique_ptr<QProcess>> decoders;
    for (int i = 0; i < streams; ++i) {
        auto ffmpeg = std::make_unique<QProcess>();
        ffmpeg->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        ffmpeg->start(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                       QStringLiteral("-re"), QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-stream_loop"),
                       QStringLiteral("-1"), QStringLiteral("-t"), QString::number(seconds), QStringLiteral("-i"), clip.path,
                       QStringLiteral("-an"), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        decoders.push_back(std::move(ffmpeg));
    }
    bool finished = true;
    for (auto &ffmpeg : decoders) {
        // The wait allows four times the clip time plus 30 s, which leaves room for decoders that
        // fall behind their pace.
        if (!ffmpeg->waitForFinished(static_cast<int>(seconds * 4000) + 30000) || ffmpeg->exitCode() != 0)
            finished = false;
    }
    result.wallSeconds = wall.nsecsElapsed() / 1e9;
    if (!finished)
        return result; // no figure from decoders that failed
    // Example: 16 streams for 10 s that use 24 CPU-seconds give 0.15 per stream. On 8 CPUs the
    // limit is then 8 / 0.15, about 53 streams.
    result.cpuPerStream = (childrenCpuSeconds() - before) / (streams * seconds);
    result.limit = result.cpuPerStream > 0 ? result.cpus / result.cpuPerStream : 0;
    return result;
}

} // namespace tessa::bench
