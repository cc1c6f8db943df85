#pragma once

#include <QObject>
#include <QTimer>

namespace tessa {

// A timer that behaves like a form's timer control: it ticks every `interval` ms while it is
// enabled, and an interval of 0 never fires (a QTimer would fire at every pass of the event
// loop). Enabling a running timer does not restart its count; changing the interval does.
class FormTimer : public QObject
{
    Q_OBJECT

public:
    explicit FormTimer(int interval = 0, QObject *parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int interval() const { return m_interval; }
    void setInterval(int milliseconds); // negative values are the caller's to refuse
    bool isRunning() const { return m_timer.isActive(); }

signals:
    void tick();

private:
    void update(bool restart);

    QTimer m_timer;
    bool m_enabled = false;
    int m_interval = 0;
};

} // namespace tessa
