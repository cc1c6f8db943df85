/*
 * Reports either go straight to the modal error box or, when deferring, are queued under a mutex
 * until the UI thread takes them all.
 */
#include "scancontrol.h"

#include "errortrap.h"

#include <exception>
#include <new>

namespace tessa {

void ScanControl::report(const QString &location, int step, const QString &description)
{
    if (m_mode == Reports::ShowAtOnce) {
        showErrorReport(location, step, description);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_reports.append({location, step, description});
}

QList<ScanReport> ScanControl::takeReports()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_reports, {});
}

} // namespace tessa
