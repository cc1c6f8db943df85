#include "mpvoptions.h"

#include "framerenderer.h"
#include "mpvnames.h"
#include "mpvteardown.h"

#include <mpv/client.h>

#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace tessa {

namespace {
Q_LOGGING_CATEGORY(lcEngine, "tessa.video", QtWarningMsg)
}

QList<MpvOption> baseMpvOptions(bool hasAlsaDevice)
{
    using namespace mpv;
    return {
        {kVo, "libmpv"},
        {kTerminal, kNo},
        {kMsgLevel, "all=no"},
        {kConfig, kNo},
        {kLoadScripts, kNo},
        {kOsc, kNo},
        {kYtdl, kNo},
        {kLoadStatsOverlay, kNo},
        {kLoadOsdConsole, kNo},
        {kLoadAutoProfiles, kNo},
        {kInputDefaultBindings, kNo},
        {kInputVoKeyboard, kNo},
        {kOsdLevel, "0"},
        {kSubAuto, kNo},
        {kAudioFileAuto, kNo},
        {kCoverArtAuto, kNo},
        {kAudioDisplay, kNo},
        {kResumePlayback, kNo},
        // A video file is played as itself: a file that is really a stream playlist (HLS and
        // the like) under a video name must not make the engine open other files or URLs.
        {kAccessReferences, kNo},
        {kSavePositionOnQuit, kNo},
        {kAo, hasAlsaDevice ? "pulse,alsa" : "pulse"},
        {kAudioFallbackToNull, kYes},
        {kAudioClientName, "tessaview"},
        // The software renderer takes no hardware frames, and probing the GPU decoders
        // (VDPAU, CUDA) prints from libraries the engine cannot silence; decoding small
        // pictures in software is cheap.
        {kHwdec, kNo},
        // The software renderer cannot turn pictures, yet the engine hands it every picture
        // with its rotation tag and a source area measured on the turned picture: a phone
        // video stored sideways (tagged 90 or 270) aborted the whole process (mp_image_crop's
        // assertion, libmpv 0.35), and one tagged 180 played upside down. So the engine never
        // turns pictures; the renderer turns them by the track's tag instead.
        {kVideoRotate, kNo},
        // The end of a video must stay observable (eof-reached) instead of the core going idle.
        {kKeepOpen, kYes},
        {kIdle, kYes},
        {kVolume, "50"},
        {kVolumeMax, "100"},
        // Small pictures: one decoding thread each keeps many players light, and short
        // read-ahead keeps each player's memory small.
        {kVdLavcThreads, "1"},
        {kDemuxerMaxBytes, "4MiB"},
        {kDemuxerMaxBackBytes, "1MiB"},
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
    static const QSet<QString> allowed = [] {
        using namespace mpv;
        QSet<QString> names;
        for (const char *name : {kSpeed, kUntimed, kVo, kAo, kAid, kVid, kSid, kHwdec, kVdLavcThreads, kVideoSync,
                                 kFramedrop, kHrSeek, kCache, kDemuxerMaxBytes, kDemuxerMaxBackBytes,
                                 kDemuxerReadaheadSecs, kAudioFallbackToNull, kVideoTimingOffset, kSwsScaler,
                                 kZimgScaler, kSwsFast, kVdLavcSkipLoopFilter})
            names.insert(QString::fromLatin1(name));
        return names;
    }();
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

mpv_handle *startMpvCore(const MpvPlayerOptions &options)
{
    mpv_handle *handle = mpv_create();
    if (!handle) {
        qCWarning(lcEngine) << "the video engine could not be created";
        return nullptr;
    }
    static const bool alsa = hasAlsaPlaybackDevice();
    QList<MpvOption> all = baseMpvOptions(alsa);
    all += options.extra;
    if (options.readEnvironment) {
        QStringList refused;
        all += parseMpvOptions(qEnvironmentVariable("TESSA_MPV_OPTIONS"), &refused);
        if (!refused.isEmpty())
            qCWarning(lcEngine) << "TESSA_MPV_OPTIONS: not taken:" << refused;
    }
    for (const MpvOption &option : std::as_const(all)) {
        const int rc = mpv_set_option_string(handle, option.name.constData(), option.value.constData());
        if (rc < 0)
            qCWarning(lcEngine) << "engine option" << option.name << "=" << option.value << ":" << mpv_error_string(rc);
    }
    if (mpv_initialize(handle) < 0) {
        qCWarning(lcEngine) << "the video engine could not be started";
        mpvteardown::dispose(nullptr, nullptr, handle);
        return nullptr;
    }
    return handle;
}

} // namespace tessa
