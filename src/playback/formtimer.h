#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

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

    // Runs `handler` at every tick, held while an error report is open (ReportGate). A tick
    // that waited is dropped when the timer was disabled in the meantime: a switched-off timer
    // never fires again, however many of its ticks queued up behind the report. `context` owns
    // the timer; nothing runs once it is gone.
    void whenTicked(QObject *context, std::function<void()> handler);

signals:
    void tick();

private:
    void update(bool restart);

    QTimer m_timer;
    bool m_enabled = false;
    int m_interval = 0;
    std::uint64_t m_disablings = 0;
};

} // namespace tessa
