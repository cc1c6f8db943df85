#include "mpvoptions.h"

#include "decodechoice.h"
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

QList<MpvOption> baseMpvOptions(bool hasAlsaDevice, const QByteArray &hardwareDecoder)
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
        // The GPU decodes where the machine has one, and hands the pictures back to main memory
        // for the software renderer ("-copy"). Only the one decoder that the machine's devices
        // point to is tried: probing every kind (VDPAU among them) prints from libraries the
        // engine cannot silence. Where it fails the engine decodes in software, silently.
        {kHwdec, hardwareDecoder},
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
        // Small pictures: one decoding thread each keeps many players light (a second one did
        // not help even a single 1080p window keep up: bench/decoding.md), and short
        // read-ahead keeps each player's memory small.
        {kVdLavcThreads, "1"},
        // Each decoder runs on a thread of its own, up to three pictures ahead of the one shown:
        // with many players sharing the cores, a decoder that lost the race for a moment catches
        // up instead of its picture coming too late and being dropped. Three 720p pictures are
        // about 4 MB, three 1080p ones 9 MB; larger pictures are held one at a time (a 4K one
        // is 12 MB, 25 MB at 10 bits), so many 4K windows do not each hold three.
        {kVdQueueEnable, kYes},
        {kVdQueueMaxSamples, "3"},
        {kVdQueueMaxBytes, "12MiB"},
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
                                 kZimgScaler, kSwsFast, kSwsAllowZimg, kZimgDither, kZimgThreads,
                                 kVdLavcSkipLoopFilter, kVdQueueEnable, kVdQueueMaxSamples, kVdQueueMaxBytes})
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

QList<MpvOption> mpvOptionsFor(const MpvPlayerOptions &options)
{
    static const bool alsa = hasAlsaPlaybackDevice();
    static const QByteArray hardware =
        decodechoice::hardwareDecoder(decodechoice::hasNvidiaDevice(), decodechoice::hasRenderNode());
    QList<MpvOption> all = baseMpvOptions(alsa, hardware);
    all += options.extra;
    if (options.readEnvironment) {
        QStringList refused;
        all += parseMpvOptions(qEnvironmentVariable("TESSA_MPV_OPTIONS"), &refused);
        if (!refused.isEmpty())
            qCWarning(lcEngine) << "TESSA_MPV_OPTIONS: not taken:" << refused;
    }
    return all;
}

QByteArray mpvOptionValue(const QList<MpvOption> &options, const char *name, const QByteArray &fallback)
{
    QByteArray value = fallback;
    for (const MpvOption &option : options) {
        if (option.name == name)
            value = option.value;
    }
    return value;
}

mpv_handle *startMpvCore(const QList<MpvOption> &all)
{
    // libva writes its own lines ("libva info: VA-API version ...") to stderr when a VA-API
    // decoder opens, before the engine can route them to its (silent) log. Set once, before the
    // first engine starts any thread of its own; a value the user set is kept.
    static const bool vaQuiet = [] {
        if (!qEnvironmentVariableIsSet("LIBVA_MESSAGING_LEVEL"))
            qputenv("LIBVA_MESSAGING_LEVEL", "0");
        return true;
    }();
    Q_UNUSED(vaQuiet);
    mpv_handle *handle = mpv_create();
    if (!handle) {
        qCWarning(lcEngine) << "the video engine could not be created";
        return nullptr;
    }
    for (const MpvOption &option : all) {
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
