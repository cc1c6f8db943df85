// What each player decodes and how it draws, chosen for how its picture is shown: no sound
// while muted, no deblocking while the picture is drawn at half its size or less, and a cheap
// scaler while it is drawn smaller than the video.

#include "mpvplayer.h"

#include "decodechoice.h"
#include "mpvevents.h"
#include "mpvnames.h"
#include "videoview.h"

#include <mpv/client.h>

#include <QEvent>

namespace tessa {

void MpvVideoPlayer::setMute(bool on)
{
    m_mute = on;
    setFlag(mpv::kMute, on);
    // A muted video decodes no sound at all; unmuted, the engine opens the sound track again
    // where the picture is. A file of sound alone keeps its track: without one it would not
    // play at all. A file yet to open is decided as it opens (chooseDecoding()).
    if (m_filePicture.hasVideo)
        setText(mpv::kAid, soundTrack().constData());
    updateBar();
}

QByteArray MpvVideoPlayer::soundTrack() const
{
    return m_mute && m_filePicture.hasVideo ? QByteArray(mpv::kNo) : m_soundTrack;
}

QSize MpvVideoPlayer::shownSize() const
{
    return m_view ? m_view->size() * m_view->devicePixelRatio() : QSize();
}

void MpvVideoPlayer::chooseDecoding()
{
    // Called while the engine waits at its hook, before it opens any decoder: what is set now
    // is what the decoders open with. The engine answers these calls from inside its wait.
    m_filePicture = {};
    mpv_node tracks;
    if (mpv_get_property(m_mpv, mpv::kTrackList, MPV_FORMAT_NODE, &tracks) >= 0) {
        m_filePicture = mpvevents::filePicture(tracks);
        mpv_free_node_contents(&tracks);
    }
    mpv_set_property_string(m_mpv, mpv::kAid, soundTrack().constData());
    if (m_fixedLoopFilter.isEmpty()) {
        m_skipsDeblocking = decodechoice::drawnAtHalfOrLess(m_filePicture.size, shownSize());
        mpv_set_property_string(m_mpv, mpv::kVdLavcSkipLoopFilter, m_skipsDeblocking ? mpv::kAll : mpv::kDefault);
    }
    chooseScaling();
}

void MpvVideoPlayer::chooseScaling()
{
    if (m_fixedScaling || !m_filePicture.hasVideo)
        return;
    const bool smaller = decodechoice::drawnSmaller(m_filePicture.size, shownSize());
    if (m_scaledDown == smaller)
        return;
    m_scaledDown = smaller;
    // The renderer reads these before its next picture; nothing has to open again.
    const decodechoice::Scaling chosen = decodechoice::scalingFor(smaller);
    setText(mpv::kZimgScaler, chosen.scaler);
    setText(mpv::kZimgDither, chosen.dither);
    setText(mpv::kZimgThreads, chosen.threads);
}

bool MpvVideoPlayer::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the view's own events reach here while it is being destroyed, when it
    // can no longer be looked at as a VideoView.
    if (event->type() == QEvent::Resize && watched == static_cast<QObject *>(m_view.data()))
        m_resizeSettle.start();
    return VideoPlayer::eventFilter(watched, event);
}

void MpvVideoPlayer::viewResized()
{
    if (m_videoTrack == mpv::kNo || !m_filePicture.hasVideo || !m_machine.fileOpen() || !engine())
        return;
    chooseScaling();
    if (!m_fixedLoopFilter.isEmpty())
        return;
    const bool skip = decodechoice::drawnAtHalfOrLess(m_filePicture.size, shownSize());
    if (skip == m_skipsDeblocking)
        return;
    m_skipsDeblocking = skip;
    setText(mpv::kVdLavcSkipLoopFilter, skip ? mpv::kAll : mpv::kDefault);
    // The decoder reads its options only as it opens: choosing the video track again opens a
    // new one, which starts at the last key picture before the current position.
    setText(mpv::kVid, mpv::kNo);
    setText(mpv::kVid, m_videoTrack.constData());
}

} // namespace tessa
