#pragma once

#include "scancontrol.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tessa {

// Runs a folder-walking job on a worker thread so that the UI thread's event loop goes on.
// When the job has ended, on the UI thread: the error reports it collected are shown in
// order, then the completion runs, then finished() is emitted and the object deletes itself.
// The scan is a child of `context`: destroying the context (or the scan) cancels the job,
// waits for it briefly, and the completion never runs. A job stuck in a system call (a dead
// network mount) is left to end on its own; it owns everything it touches.
class BackgroundScan : public QObject
{
    Q_OBJECT

public:
    using Work = std::function<void(ScanControl &)>;
    using Done = std::function<void()>;

    static BackgroundScan *start(QObject *context, Work work, Done done);
    ~BackgroundScan() override;

    void cancel();
    bool isRunning() const;
    int foldersScanned() const;
    int videosFound() const;

    // How often progress() may be emitted while the counts change.
    static constexpr int kProgressIntervalMs = 100;
    // How long destruction waits for a cancelled job to end.
    static constexpr int kCancelWaitMs = 2000;

signals:
    void progress(int foldersScanned, int videosFound);
    void finished();

private:
    struct Job;
    BackgroundScan(QObject *context, Done done);
    void workerDone();
    void emitProgress();

    std::shared_ptr<Job> m_job;
    Done m_done;
    QTimer m_ticker;
    int m_lastFolders = -1;
    int m_lastVideos = -1;
};

// The same with a result: `work(ScanControl &)` runs on the worker and its result is handed
// to `done` on the UI thread. A job that throws hands over a default-made result.
//
//   runInBackground(this, [folder](ScanControl &control) { ...; return names; },
//                   [this](QStringList names) { ... });
template <typename Work, typename Done>
BackgroundScan *runInBackground(QObject *context, Work work, Done done)
{
    using Result = std::decay_t<std::invoke_result_t<Work &, ScanControl &>>;
    auto result = std::make_shared<std::optional<Result>>();
    return BackgroundScan::start(
        context,
        [result, work = std::move(work)](ScanControl &control) mutable { *result = work(control); },
        [result, done = std::move(done)]() mutable { done(result->has_value() ? std::move(**result) : Result{}); });
}

} // namespace tessa
