/*
 * Builds the player's control strip and keeps it in step with playback reports while turning user
 * input into signals. SeekSlider takes over QSlider's mouse handling: a left press jumps to the
 * clicked point and starts a drag that follows the pointer, and only these handlers emit
 * userMoved, so values the program sets never echo back as requests. ControlBar wires buttons and
 * sliders to its signals, turning seek milliseconds into seconds; its setters run at every report,
 * skip work when nothing visible would change, and leave a held slider alone.
 */
#include "controlbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <cmath>

namespace tessa {

QString formatPlayTime(double seconds)
{
    // Negative, NaN and infinite times show as zero and fractions are dropped: 3725.9 gives 1 h, 2
    // min, 5 s, "1:02:05"; 62 gives "1:02", minutes unpadded.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const qint64 whole = static_cast<qint64>(std::floor(seconds));
    const qint64 hours = whole / 3600;
    const qint64 minutes = (whole / 60) % 60;
    const qint64 secs = whole % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(secs, 2, 10, QLatin1Char('0'));
}

SeekSlider::SeekSlider(Qt::Orientation orientation, QWidget *parent) : QSlider(orientation, parent)
{
    setFocusPolicy(Qt::NoFocus);
}

int SeekSlider::valueAt(const QPoint &point) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre goes under the pointer, so the usable span is the groove less one
    // handle: groove at 0 and 200 wide, handle 20, range 0 to 1000, a click at 110 gives offset
    // 100 of 180, about 556.
    const int span = groove.width() - handle.width();
    const int offset = point.x() - groove.x() - handle.width() / 2;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), offset, span, option.upsideDown);
}

void SeekSlider::mousePressEvent(QMouseEvent *event)
{
    // With an empty range, as the seek bar has before a duration is known, or another button, the
    // press passes on to the parent.
    if (event->button() != Qt::LeftButton || maximum() <= minimum()) {
        event->ignore();
        return;
    }
    m_dragging = true;
    // While held down, setTimes and setVolume leave the handle alone.
    setSliderDown(true);
    const int value = valueAt(event->position().toPoint());
    setValue(value);
    emit userMoved(value);
    event->accept();
}

void SeekSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const int value = valueAt(event->position().toPoint());
    // A move within one value step emits nothing, so the same seek is not asked twice.
    if (value != this->value()) {
        setValue(value);
        emit userMoved(value);
    }
    event->accept();
}

void SeekSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        m_dragging = false;
        setSliderDown(false);
    }
    event->accept();
}

ControlBar::ControlBar(QWidget *parent)
    : QWidget(parent),
      m_playPause(new QToolButton(this)),
      m_stop(new QToolButton(this)),
      m_seek(new SeekSlider(Qt::Horizontal, this)),
      m_time(new QLabel(this)),
      m_mute(new QToolButton(this)),
      m_volume(new SeekSlider(Qt::Horizontal, this))
{
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_playPause->setObjectName(QStringLiteral("playPause"));
    m_stop->setObjectName(QStringLiteral("stop"));
    m_seek->setObjectName(QStringLiteral("seek"));
    m_time->setObjectName(QStringLiteral("time"));
    m_mute->setObjectName(QStringLiteral("mute"));
    m_volume->setObjectName(QStringLiteral("volume"));

    for (QToolButton *button : {m_playPause, m_stop, m_mute}) {
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIconSize(QSize(16, 16));
    }
    m_stop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    m_stop->setToolTip(tr("Stop"));
    // Empty until setTimes gives a duration, so presses on it are ignored meanwhile.
    m_seek->setRange(0, 0);
    m_seek->setMinimumWidth(40);
    m_volume->setRange(0, 100);
    m_volume->setFixedWidth(60);
    m_volume->setToolTip(tr("Volume"));
    m_time->setTextFormat(Qt::PlainText);
    // Reserves room for a short time pair; longer text still widens the label.
    m_time->setMinimumWidth(m_time->fontMetrics().horizontalAdvance(QStringLiteral("00:00 / 00:00")));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 4, 1);
    layout->setSpacing(2);
    layout->addWidget(m_playPause);
    layout->addWidget(m_stop);
    layout->addWidget(m_seek, 1);
    layout->addWidget(m_time);
    layout->addWidget(m_mute);
    layout->addWidget(m_volume);

    connect(m_playPause, &QToolButton::clicked, this, &ControlBar::playPauseClicked);
    connect(m_stop, &QToolButton::clicked, this, &ControlBar::stopClicked);
    connect(m_mute, &QToolButton::clicked, this, &ControlBar::muteClicked);
    connect(m_seek, &SeekSlider::userMoved, this, [this](int ms) { emit seekRequested(ms / 1000.0); });
    connect(m_volume, &SeekSlider::userMoved, this, &ControlBar::volumeRequested);

    // The icons start null, so these calls set them even though the values match the defaults.
    setPlaying(false);
    setMuted(false);
    setVolume(50);
    setTimes(0, 0);
}

void ControlBar::setPlaying(bool playing)
{
    // Called at every position report: icons are looked up only when something changed.
    if (playing == m_playing && !m_playPause->icon().isNull())
        return;
    m_playing = playing;
    m_playPause->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playPause->setToolTip(playing ? tr("Pause") : tr("Play"));
}

void ControlBar::setTimes(double position, double duration)
{
    if (!std::isfinite(duration) || duration < 0)
        duration = 0;
    if (!std::isfinite(position) || position < 0)
        position = 0;
    if (duration != m_duration) {
        m_duration = duration;
        // Milliseconds, capped at 2e9 to stay within int, about 555 hours.
        m_seek->setRange(0, static_cast<int>(std::min(duration * 1000.0, 2.0e9)));
    }
    if (!m_seek->isSliderDown()) {
        // Move the handle only by whole pixels: a repaint per picture costs the GUI thread
        // more than the picture does.
        const int value = static_cast<int>(std::min(position, duration) * 1000.0);
        // Milliseconds per pixel of widget width: 600000 ms on 300 pixels gives 2000, so the
        // handle moves only after 2 s; 0 and the maximum are always set so stop and end land
        // exactly.
        const int perPixel = std::max(1, m_seek->maximum() / std::max(1, m_seek->width()));
        if (std::abs(value - m_seek->value()) >= perPixel || value == 0 || value == m_seek->maximum())
            m_seek->setValue(value);
    }
    const QString text = formatPlayTime(position) + QStringLiteral(" / ") + formatPlayTime(duration);
    // Set only when the text changes, not at every report.
    if (text != m_time->text())
        m_time->setText(text);
}

void ControlBar::setMuted(bool muted)
{
    if (muted == m_muted && !m_mute->icon().isNull())
        return;
    m_muted = muted;
    m_mute->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    m_mute->setToolTip(muted ? tr("Sound on") : tr("Mute"));
}

void ControlBar::setVolume(int volume)
{
    // setValue does not emit userMoved, so a reported volume never loops back as a request.
    if (!m_volume->isSliderDown() && volume != m_volume->value())
        m_volume->setValue(volume);
}

QString ControlBar::timeText() const
{
    return m_time->text();
}

} // namespace tessa
