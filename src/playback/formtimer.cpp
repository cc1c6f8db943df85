#include "formtimer.h"

namespace tessa {

FormTimer::FormTimer(int interval, QObject *parent) : QObject(parent), m_interval(interval)
{
    connect(&m_timer, &QTimer::timeout, this, &FormTimer::tick);
}

void FormTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    update(true);
}

void FormTimer::setInterval(int milliseconds)
{
    const bool changed = milliseconds != m_interval;
    m_interval = milliseconds;
    update(changed);
}

void FormTimer::update(bool restart)
{
    if (!m_enabled || m_interval <= 0) {
        m_timer.stop();
        return;
    }
    if (restart || !m_timer.isActive())
        m_timer.start(m_interval);
}

} // namespace tessa
