#pragma once

#include "errortrap.h"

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
class ScanTrap : public Trap
{
public:
    ScanTrap(QString location, ScanControl &control)
        : Trap(std::move(location), [&control](const QString &where, int step, const QString &description) {
              control.report(where, step, description);
          })
    {
    }
};

} // namespace tessa
