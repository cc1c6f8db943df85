#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct mpv_handle;

namespace tessa {

struct MpvOption
{
    QByteArray name;
    QByteArray value;
    friend bool operator==(const MpvOption &, const MpvOption &) = default;
};

// Everything a player sets before the engine starts: quiet (nothing on the terminal, no
// on-screen controls or overlays, no scripts, no key bindings), lean (no network helpers,
// no external subtitle or audio lookups, no saved positions) and with the pictures drawn
// by us. `hasAlsaDevice` says whether ALSA has a playback device: without one, alsa-lib
// writes its configuration errors straight to stderr, so ALSA is then left off the list.
// `hardwareDecoder` is the copy-back GPU decoder to try (decodechoice::hardwareDecoder()), "no"
// for software decoding alone.
QList<MpvOption> baseMpvOptions(bool hasAlsaDevice, const QByteArray &hardwareDecoder = "no");

// Whether this machine has an ALSA playback device (/dev/snd/pcmC*D*p).
bool hasAlsaPlaybackDevice();

// Reads extra options from a text such as "speed=100 aid=no vo=null" (the developer
// variable TESSA_MPV_OPTIONS): blank-separated name=value pairs. Only options that change
// timing, decoding or output are taken, and only with plain values (letters, digits and
// . , : + - _), so the variable cannot make the engine load scripts, read configuration,
// open sockets or write files. Each refused entry is named in `refused`.
QList<MpvOption> parseMpvOptions(const QString &text, QStringList *refused = nullptr);

struct MpvPlayerOptions
{
    // Applied after the built-in options, so they can replace them (tests use "speed=100",
    // "vo=null" and the like).
    QList<MpvOption> extra;
    // Also apply the developer variable TESSA_MPV_OPTIONS (see parseMpvOptions()).
    bool readEnvironment = true;
};

// The built-in options for this machine, then those of `options` (and of the developer variable
// when asked): later entries replace earlier ones of the same name.
QList<MpvOption> mpvOptionsFor(const MpvPlayerOptions &options);

// The value that the last entry named `name` gives, or `fallback` when none does.
QByteArray mpvOptionValue(const QList<MpvOption> &options, const char *name, const QByteArray &fallback);

// A started engine with the built-in options, then those of `options`; null when none could be
// started (the reason is logged). An option the engine refuses is logged and passed over.
mpv_handle *startMpvCore(const QList<MpvOption> &options);

} // namespace tessa
