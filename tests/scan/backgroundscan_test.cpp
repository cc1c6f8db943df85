/*
 * Runs folder scans on a worker thread through runInBackground and checks what the UI thread sees.
 * Reports and the final list arrive there in the order the worker produced them. Destroying the
 * context object cancels the scan, deletes it and drops its completion. The scan fault injector
 * and Gate hold the worker inside its first folder listing, so cancellation is tested at a known
 * point.
 */
#include "addfolder.h"
#include "backgroundscan.h"
#include "fakemessageboxes.h"
#include "scanfaults.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace tessa;
using tessa::testing::FakeMessageBoxes;
using tessa::testing::TempTree;

TEST(BackgroundScan, ResultReachesTheUiThreadAfterTheReportsInOrder)
{
    TempTree tree;
    tree.folder("a/b");
    FakeMessageBoxes boxes;
    QObject context;
    QStringList events;
    // Each report shows up as a message box; only the text before the first carriage return is
    // kept, so events holds just the words passed to report.
    boxes.onShow = [&](const FakeMessageBoxes::Shown &shown) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        events.append(shown.text.section(QLatin1Char('\r'), 0, 0));
    };
    bool done = false;
    QThread *workThread = nullptr;
    BackgroundScan *scan = runInBackground(
        &context,
        [&](ScanControl &control) {
            workThread = QThread::currentThread();
            control.report("in here ", 100, "first");
            QStringList list{tree.entry("a")};
            GetSubDirectories2016(list, true, &control);
            control.report("in here ", 102, "second");
            return list;
        },
        [&](QStringList list) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            events.append(QStringLiteral("done: ") + tree.relative(list).join(','));
            done = true;
        });
    // The spies attach after the scan has started; they still catch its signals because results
    // come back through the event loop, which runs here only inside finished.wait.
    QSignalSpy finished(scan, &BackgroundScan::finished);
    QSignalSpy progress(scan, &BackgroundScan::progress);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(done);
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    // Folder entries end in a slash as relative() gives them: the scan of a lists a itself and
    // then a/b.
    EXPECT_EQ(events, (QStringList{"first", "second", "done: a/,a/b/"}));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toInt(), 2); // both folders counted
}

// Holds the worker inside the scan until the test lets it go.
class Gate
{
public:
    // Counts the waiter and wakes awaitWaiter, then polls every millisecond, because a cancel
    // request is not signalled through m_changed and a plain wait would sleep through it.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        // A cancelled scan goes on at once, as it would from a slow folder.
        while (!m_open && !scanfaults::cancelRequested())
            m_changed.wait_for(lock, std::chrono::milliseconds(1));
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Returns once some worker has entered wait, so the test acts while the scan is known to be
    // inside a folder listing.
    void awaitWaiter()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting > 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_open = false;
};

TEST(BackgroundScan, DestroyingTheContextCancelsAndTheCompletionNeverRuns)
{
    TempTree tree;
    // Forty folders, each with a subfolder, give the scan far more listings than the cancel test
    // lets it reach.
    for (int i = 0; i < 40; ++i)
        tree.folder(QStringLiteral("t/f%1/g").arg(i));
    Gate gate;
    std::atomic<int> listed{0};
    // Only the first folder listing blocks; listed counts every listing, so the checks below can
    // see how far the worker got.
    scanfaults::setInjector([&](scanfaults::Operation operation, const QString &) {
        if (operation == scanfaults::Operation::ListFolders && listed.fetch_add(1) == 0)
            gate.wait();
        return 0;
    });
    bool done = false;
    auto *context = new QObject;
    QPointer<BackgroundScan> scan = runInBackground(
        context,
        [&](ScanControl &control) {
            QStringList list{tree.entry("t")};
            GetSubDirectories2016(list, true, &control);
            return list;
        },
        [&](QStringList) { done = true; });
    gate.awaitWaiter();
    delete context; // waits for the cancelled worker, which stops at the next folder
    EXPECT_TRUE(scan.isNull());
    const int seen = listed.load();
    // At most the held listing and one more may run before the worker notices the cancel.
    EXPECT_LE(seen, 2);
    // Any completion already queued would run here; done staying false shows none was.
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    EXPECT_EQ(listed.load(), seen); // the worker has ended
    // Clears the injector so later tests list folders without the gate.
    scanfaults::setInjector({});
}
