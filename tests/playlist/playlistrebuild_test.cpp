/*
 * Tests PlayListRebuilder, which builds the play list on a worker thread and reports through the
 * started, progress, finished and idle signals. Gate hooks the scan fault injector to hold the
 * worker at a folder listing, so tests can send requests mid-build, check that readers still see
 * the last complete list, and delete the rebuilder while it works. Requests that arrive during a
 * build merge into one more build of the latest request: started and idle frame the whole run, and
 * finished comes once per build.
 */
#include "fakemessageboxes.h"
#include "playlistrebuild.h"
#include "scanfaults.h"
#include "temptree.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <mutex>

using namespace tessa;
using tessa::testing::FakeMessageBoxes;
using tessa::testing::TempTree;

namespace {

// Holds the scan's worker at its first folder listing until the test opens the gate.
class Gate
{
public:
    // The injector runs on the worker. On each ListFolders call it counts the call, wakes
    // awaitWorker, then waits in 1 ms steps until open() is called or a cancel is requested. The
    // timed wait lets it notice a cancel, which nothing here signals. It returns 0 for every
    // operation, so no fault is injected.
    Gate()
    {
        scanfaults::setInjector([this](scanfaults::Operation operation, const QString &) {
            if (operation == scanfaults::Operation::ListFolders) {
                listings.fetch_add(1);
                std::unique_lock lock(m_mutex);
                ++m_waiting;
                m_changed.notify_all();
                // A cancelled scan goes on at once, as it would from a slow folder.
                while (!m_open && !scanfaults::cancelRequested())
                    m_changed.wait_for(lock, std::chrono::milliseconds(1));
            }
            return 0;
        });
    }
    // Opens the gate before removing the injector, so no worker is left waiting on a Gate that no
    // longer exists.
    ~Gate()
    {
        open();
        scanfaults::setInjector({});
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Returns once the worker has entered the gate at least once; m_waiting only grows, so later
    // entries make no difference.
    void awaitWorker()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting > 0; });
    }

    // Atomic because the worker increments it while the test reads it without taking the mutex.
    std::atomic<int> listings{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // How many times the worker has entered the gate, guarded by m_mutex.
    int m_waiting = 0;
    bool m_open = false;
};

} // namespace

// One request from idle gives one started, then one finished with a count of 3 (the file entry
// plus two videos), then idle. item() counts from 1, so item(1) is the first entry. The last
// progress is {2, 2}: the folders v and v/s were scanned and two videos were found.
TEST(PlayListRebuilder, BuildsOffTheUiThreadAndSignalsInPairs)
{
    TempTree tree;
    tree.files({"v/a.avi", "v/s/b.wmv"});
    PlayListRebuilder rebuilder;
    QSignalSpy started(&rebuilder, &PlayListRebuilder::started);
    QSignalSpy finished(&rebuilder, &PlayListRebuilder::finished);
    QSignalSpy idle(&rebuilder, &PlayListRebuilder::idle);
    QSignalSpy progress(&rebuilder, &PlayListRebuilder::progress);
    EXPECT_FALSE(rebuilder.isRunning());
    rebuilder.request({"first.avi"}, {tree.path("v")});
    EXPECT_TRUE(rebuilder.isRunning());
    EXPECT_EQ(started.size(), 1);
    ASSERT_TRUE(idle.wait(10000));
    EXPECT_FALSE(rebuilder.isRunning());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), 3);
    EXPECT_EQ(rebuilder.count(), 3);
    EXPECT_EQ(rebuilder.item(1), "first.avi");
    EXPECT_EQ(rebuilder.item(2), tree.path("v/a.avi"));
    EXPECT_EQ(rebuilder.items(), (QStringList{"first.avi", tree.path("v/a.avi"), tree.path("v/s/b.wmv")}));
    // The last count shown: both folders scanned, both videos found.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), (QList<QVariant>{2, 2}));
    // Both lists empty: an empty PlayList.
    rebuilder.request({}, {});
    ASSERT_TRUE(idle.wait(10000));
    EXPECT_EQ(rebuilder.count(), 0);
    EXPECT_EQ(started.size(), 2);
}

// Gate holds the first build while two more requests arrive; f3's replaces f2's, so exactly one
// more build follows. In total finished fires twice, while started and idle fire once each,
// because the second build follows without a new start.
TEST(PlayListRebuilder, RequestsDuringARebuildCoalesceAndReadersSeeOnlyCompleteLists)
{
    TempTree tree;
    tree.files({"one/a.avi", "one/b.avi", "two/c.avi", "three/d.avi", "three/e.avi"});
    PlayListRebuilder rebuilder;
    QSignalSpy started(&rebuilder, &PlayListRebuilder::started);
    QSignalSpy finished(&rebuilder, &PlayListRebuilder::finished);
    QSignalSpy idle(&rebuilder, &PlayListRebuilder::idle);
    {
        Gate gate;
        rebuilder.request({"f1"}, {tree.path("one")});
        gate.awaitWorker();
        // While the first rebuild is held, two more requests arrive; only the latest is built.
        rebuilder.request({"f2"}, {tree.path("two")});
        rebuilder.request({"f3"}, {tree.path("three")});
        // Processing events lets any queued signal through, so a count still at 0 shows that no
        // partial list was published.
        QCoreApplication::processEvents();
        EXPECT_EQ(rebuilder.count(), 0); // still the last complete list
        EXPECT_TRUE(rebuilder.isRunning());
        gate.open();
        ASSERT_TRUE(finished.wait(10000));
        // The first list arrives whole before the second rebuild starts.
        EXPECT_EQ(rebuilder.items(), (QStringList{"f1", tree.path("one/a.avi"), tree.path("one/b.avi")}));
        EXPECT_TRUE(idle.isEmpty());
    }
    // The Gate's scope has ended, so the second build runs with the injector removed.
    ASSERT_TRUE(idle.wait(10000));
    EXPECT_EQ(finished.size(), 2);
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(idle.size(), 1);
    EXPECT_EQ(rebuilder.items(), (QStringList{"f3", tree.path("three/d.avi"), tree.path("three/e.avi")}));
}

// An EIO on listing bad/ makes the worker raise reports. onShow checks that each report is shown
// on the main thread and records count(), which is still 0. That shows the reports come before the
// new list is published.
TEST(PlayListRebuilder, ReportsFromTheWorkerAreShownOnTheUiThreadBeforeTheListArrives)
{
    TempTree tree;
    tree.files({"v/a.avi", "v/bad/b.avi"});
    FakeMessageBoxes boxes;
    PlayListRebuilder rebuilder;
    int countWhileShown = -1;
    boxes.onShow = [&](const FakeMessageBoxes::Shown &) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        countWhileShown = rebuilder.count();
    };
    scanfaults::setInjector([&](scanfaults::Operation operation, const QString &folder) {
        return operation == scanfaults::Operation::ListFolders && folder.endsWith("/bad/") ? EIO : 0;
    });
    QSignalSpy idle(&rebuilder, &PlayListRebuilder::idle);
    rebuilder.request({"x"}, {tree.path("v")});
    ASSERT_TRUE(idle.wait(10000));
    scanfaults::setInjector({});
    EXPECT_EQ(boxes.shown.size(), 7);
    EXPECT_EQ(countWhileShown, 0);
    EXPECT_EQ(rebuilder.items(), (QStringList{"x", tree.path("v/a.avi")}));
}

// Thirty folders leave the scan plenty still to do. Deleting the rebuilder while Gate holds the
// worker must cancel the scan: the gate lets go once a cancel is requested, at most two listings
// happen, none follow after events are processed, and neither finished nor idle fires.
TEST(PlayListRebuilder, DestroyingMidScanCancelsCleanly)
{
    TempTree tree;
    for (int i = 0; i < 30; ++i)
        tree.file(QStringLiteral("v/f%1/x.avi").arg(i));
    Gate gate;
    auto *rebuilder = new PlayListRebuilder;
    bool finished = false;
    bool idle = false;
    QObject::connect(rebuilder, &PlayListRebuilder::finished, [&] { finished = true; });
    QObject::connect(rebuilder, &PlayListRebuilder::idle, [&] { idle = true; });
    rebuilder->request({}, {tree.path("v")});
    gate.awaitWorker();
    delete rebuilder;
    const int seen = gate.listings.load();
    EXPECT_LE(seen, 2); // stopped after the folder it was held in
    QCoreApplication::processEvents();
    EXPECT_EQ(gate.listings.load(), seen);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(idle);
}
