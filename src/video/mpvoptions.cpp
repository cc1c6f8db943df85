#include "mpvoptions.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace tessa {

QList<MpvOption> baseMpvOptions(bool hasAlsaDevice)
{
    return {
        {"vo", "libmpv"},
        {"terminal", "no"},
        {"msg-level", "all=no"},
        {"config", "no"},
        {"load-scripts", "no"},
        {"osc", "no"},
        {"ytdl", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"osd-level", "0"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        {"audio-display", "no"},
        {"resume-playback", "no"},
        // A video file is played as itself: a file that is really a stream playlist (HLS and
        // the like) under a video name must not make the engine open other files or URLs.
        {"access-references", "no"},
        {"save-position-on-quit", "no"},
        {"ao", hasAlsaDevice ? "pulse,alsa" : "pulse"},
        {"audio-fallback-to-null", "yes"},
        {"audio-client-name", "tessaview"},
        // The software renderer takes no hardware frames, and probing the GPU decoders
        // (VDPAU, CUDA) prints from libraries the engine cannot silence; decoding small
        // pictures in software is cheap.
        {"hwdec", "no"},
        // The software renderer cannot turn pictures, yet the engine hands it every picture
        // with its rotation tag and a source area measured on the turned picture: a phone
        // video stored sideways (tagged 90 or 270) aborted the whole process (mp_image_crop's
        // assertion, libmpv 0.35), and one tagged 180 played upside down. So the engine never
        // turns pictures; the renderer turns them by the track's tag instead.
        {"video-rotate", "no"},
        // The end of a video must stay observable (eof-reached) instead of the core going idle.
        {"keep-open", "yes"},
        {"idle", "yes"},
        {"volume", "50"},
        {"volume-max", "100"},
        // Small pictures: one decoding thread each keeps many players light, and short
        // read-ahead keeps each player's memory small.
        {"vd-lavc-threads", "1"},
        {"demuxer-max-bytes", "4MiB"},
        {"demuxer-max-back-bytes", "1MiB"},
    };
}

bool hasAlsaPlaybackDevice()
{
    const QDir snd(QStringLiteral("/dev/snd"));
    static const QRegularExpression playback(QStringLiteral("^pcmC\\d+D\\d+p$"));
    const QStringList names = snd.entryList(QDir::System | QDir::Files);
    for (const QString &name : names) {
        if (playback.match(name).hasMatch())
            return true;
    }
    return false;
}

QList<MpvOption> parseMpvOptions(const QString &text, QStringList *refused)
{
    static const QSet<QString> allowed = {
        QStringLiteral("speed"),          QStringLiteral("untimed"),
        QStringLiteral("vo"),             QStringLiteral("ao"),
        QStringLiteral("aid"),            QStringLiteral("vid"),
        QStringLiteral("sid"),            QStringLiteral("hwdec"),
        QStringLiteral("vd-lavc-threads"), QStringLiteral("video-sync"),
        QStringLiteral("framedrop"),      QStringLiteral("hr-seek"),
        QStringLiteral("cache"),          QStringLiteral("demuxer-max-bytes"),
        QStringLiteral("demuxer-max-back-bytes"), QStringLiteral("demuxer-readahead-secs"),
        QStringLiteral("audio-fallback-to-null"), QStringLiteral("video-timing-offset"),
        QStringLiteral("sws-scaler"),     QStringLiteral("zimg-scaler"),
        QStringLiteral("sws-fast"),       QStringLiteral("vd-lavc-skiploopfilter"),
    };
    static const QRegularExpression plainValue(QStringLiteral("^[A-Za-z0-9.,:+_-]+$"));

    QList<MpvOption> options;
    const QStringList entries = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        const QString name = equals > 0 ? entry.left(equals) : QString();
        const QString value = equals > 0 ? entry.mid(equals + 1) : QString();
        if (!allowed.contains(name) || !plainValue.match(value).hasMatch()) {
            if (refused)
                refused->append(entry);
            continue;
        }
        options.append({name.toUtf8(), value.toUtf8()});
    }
    return options;
}

} // namespace tessa
