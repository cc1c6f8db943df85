/*
 * Runs a job on a detached thread while the UI object polls its progress counters on a timer. Once
 * the thread posts back, the object shows the collected reports and runs the completion. The job
 * state lives in a shared Job held by both the object and the thread, so either may outlive the
 * other. The Job's mutex orders the thread setting done against the destructor clearing the
 * receiver pointer.
 */
#include "backgroundscan.h"

#include "errortrap.h"

#include <QLoggingCategory>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcScan, "tessa.scan", QtWarningMsg)

namespace tessa {

struct BackgroundScan::Job
{
    ScanControl control{ScanControl::Reports::Defer};
    Work work;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    BackgroundScan *receiver = nullptr; // cleared, under the mutex, before the scan goes away
};

BackgroundScan *BackgroundScan::start(QObject *context, Work work, Done done)
{
    auto *scan = new BackgroundScan(context, std::move(done));
    scan->m_job->work = std::move(work);
    std::shared_ptr<Job> job = scan->m_job;
    // Detached on purpose: the job holds its own state, so a scan blocked on a dead mount
    // can neither keep the program from closing nor touch freed memory.
    std::thread([job] {
        try {
            job->work(job->control);
        } catch (const std::exception &error) {
            qCWarning(lcScan) << "background scan failed:" << error.what();
        } catch (...) {
            qCWarning(lcScan) << "background scan failed";
        }
        // The work, and anything it captured, is released on the worker before completion is
        // signalled.
        job->work = nullptr;
        std::lock_guard lock(job->mutex);
        job->done = true;
        // This is checked under the same mutex the destructor takes to clear it, so no call is
        // posted after the destructor has run.
        if (job->receiver)
            QMetaObject::invokeMethod(job->receiver, &BackgroundScan::workerDone, Qt::QueuedConnection);
        job->ended.notify_all();
    }).detach();
    return scan;
}

BackgroundScan::BackgroundScan(QObject *context, Done done)
    : QObject(context), m_job(std::make_shared<Job>()), m_done(std::move(done))
{
    m_job->receiver = this;
    m_ticker.setInterval(kProgressIntervalMs);
    connect(&m_ticker, &QTimer::timeout, this, &BackgroundScan::emitProgress);
    m_ticker.start();
}

BackgroundScan::~BackgroundScan()
{
    std::unique_lock lock(m_job->mutex);
    m_job->receiver = nullptr;
    if (!m_job->done) {
        m_job->control.cancel();
        // The wait lasts at most kCancelWaitMs (2000 ms). The predicate also covers a job that
        // ends before the wait starts.
        m_job->ended.wait_for(lock, std::chrono::milliseconds(kCancelWaitMs), [this] { return m_job->done; });
        if (!m_job->done)
            qCWarning(lcScan) << "a cancelled scan is still running; leaving it to end on its own";
    }
}

void BackgroundScan::cancel()
{
    m_job->control.cancel();
}

bool BackgroundScan::isRunning() const
{
    std::lock_guard lock(m_job->mutex);
    return !m_job->done;
}

int BackgroundScan::foldersScanned() const
{
    return m_job->control.foldersScanned.load(std::memory_order_relaxed);
}

int BackgroundScan::videosFound() const
{
    return m_job->control.videosFound.load(std::memory_order_relaxed);
}

void BackgroundScan::emitProgress()
{
    const int folders = foldersScanned();
    const int videos = videosFound();
    // The last counts start at -1, so the first tick emits even when both counts are still 0.
    if (folders == m_lastFolders && videos == m_lastVideos)
        return;
    m_lastFolders = folders;
    m_lastVideos = videos;
    emit progress(folders, videos);
}

void BackgroundScan::workerDone()
{
    m_ticker.stop();
    // The ticker is stopped first, so this emit carries the final counts.
    emitProgress();
    QPointer<BackgroundScan> self(this);
    // A cancelled job shows no reports and runs no completion, but finished() is still emitted.
    const bool cancelled = m_job->control.cancelled();
    if (!cancelled) {
        // Each report is a modal box with its own event loop, in which anything may happen,
        // this scan's destruction included.
        for (const ScanReport &report : m_job->control.takeReports()) {
            showErrorReport(report.location, report.step, report.description);
            if (!self)
                return;
        }
        if (m_done) {
            // The completion is moved out before the call, so it runs at most once.
            Done done = std::move(m_done);
            done();
            if (!self)
                return;
        }
    }
    emit finished();
    if (self)
        deleteLater();
}

} // namespace tessa
