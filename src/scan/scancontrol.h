#pragma once

#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace tessa {

// One failure met by a scan, to be shown as an error report.
struct ScanReport
{
    QString location;
    int step = 0;
    QString description;

    friend bool operator==(const ScanReport &, const ScanReport &) = default;
};

// Shared between a scan and whoever waits for it. The scan counts its progress and looks at
// the cancel flag between folders. Error reports cannot be shown from a worker thread (they
// are modal boxes), so a scan on a worker collects them here and the UI thread shows them in
// order afterwards; a control that is not deferring shows each report at once.
class ScanControl
{
public:
    enum class Reports { ShowAtOnce, Defer };

    explicit ScanControl(Reports mode = Reports::ShowAtOnce) : m_mode(mode) {}
    ScanControl(const ScanControl &) = delete;
    ScanControl &operator=(const ScanControl &) = delete;

    std::atomic<int> foldersScanned{0};
    std::atomic<int> videosFound{0};

    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    void report(const QString &location, int step, const QString &description);
    // The deferred reports so far, oldest first; they are removed from the control.
    QList<ScanReport> takeReports();

private:
    Reports m_mode;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    QList<ScanReport> m_reports;
};

// The error trap of a procedure that may run on a worker thread: like Trap, a failing step is
// reported with this procedure's location text and the step's number and the procedure goes
// on with its next step, but the report goes through a ScanControl.
class ScanTrap
{
public:
    ScanTrap(QString location, ScanControl &control) : m_location(std::move(location)), m_control(control) {}

    int currentStep() const { return m_step; }
    int failures() const { return m_failures; }

    template <typename Body>
    void step(int number, Body &&body)
    {
        m_step = number;
        try {
            std::forward<Body>(body)();
        } catch (...) {
            reportCurrent();
        }
    }

    // A branch condition or loop head; a failing one counts as true, so its body runs next.
    template <typename Condition>
    bool test(int number, Condition &&condition)
    {
        m_step = number;
        try {
            return static_cast<bool>(std::forward<Condition>(condition)());
        } catch (...) {
            reportCurrent();
            return true;
        }
    }

    template <typename Compute>
    auto value(int number, Compute &&compute) -> std::optional<decltype(compute())>
    {
        m_step = number;
        try {
            return std::forward<Compute>(compute)();
        } catch (...) {
            reportCurrent();
            return std::nullopt;
        }
    }

    void report(int number, const QString &description);

private:
    void reportCurrent();

    QString m_location;
    ScanControl &m_control;
    int m_step = 0;
    int m_failures = 0;
};

} // namespace tessa
