/*
 * Wraps a QTimer so it ticks only while enabled with a positive interval, and update() is the one
 * place that starts or stops it. Handlers from whenTicked run through ReportGate, each carrying
 * the disabling count read when the tick fired.
 */
#include "formtimer.h"

#include "errortrap.h"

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
    if (!enabled)
        ++m_disablings;
    update(true);
}

void FormTimer::whenTicked(QObject *context, std::function<void()> handler)
{
    connect(this, &FormTimer::tick, context, [this, context, handler] {
        ReportGate::instance().runWhenClear(context, [this, handler, disablings = m_disablings] {
            // A disable between the tick and this run raises m_disablings, so a tick held behind a
            // report is dropped.
            if (disablings == m_disablings)
                handler();
        });
    });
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
