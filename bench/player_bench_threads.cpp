// Where the CPU of the process goes, by thread name (/proc/self/task/*/stat), and how late
// the pictures reach the screen (framestats): figures that the window modes print besides
// their own.
#include "player_bench.h"

#include "framestats.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace tessa::bench {

namespace {

// Thread names without their numbers: "ff:h264 3" and "ff:h264 12" are one group.
QString groupOf(QByteArray name)
{
    while (!name.isEmpty() && (QChar(name.back()).isDigit() || name.back() == ' ' || name.back() == '/' || name.back() == '-'))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("?") : QString::fromUtf8(name);
}

} // namespace

ThreadTimes threadTimes()
{
    // Threads that ended meanwhile are missing from the second snapshot: the window modes
    // measure while every player runs.
    ThreadTimes times;
    const double tick = double(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        // After the name: state is field 3, utime 14 and stime 15.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;
        const double seconds = (fields[11].toDouble() + fields[12].toDouble()) / tick;
        ThreadTime &entry = times[task.toLongLong()];
        entry.group = groupOf(line.mid(open + 1, close - open - 1));
        entry.seconds = seconds;
    }
    return times;
}

void printThreadFigures(const ThreadTimes &before, const ThreadTimes &after, double elapsed)
{
    QMap<QString, double> groups;
    QMap<QString, int> counts;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const double start = before.contains(it.key()) ? before.value(it.key()).seconds : 0.0;
        groups[it->group] += it->seconds - start;
        ++counts[it->group];
    }
    std::vector<std::pair<double, QString>> sorted;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        sorted.emplace_back(it.value(), it.key());
    std::sort(sorted.rbegin(), sorted.rend());
    for (const auto &[seconds, group] : sorted) {
        if (seconds / elapsed < 0.005)
            continue;
        const QByteArray name = "thread_cpu[" + group.toUtf8() + " x" + QByteArray::number(counts.value(group)) + "]";
        printFigure(name.constData(), seconds / elapsed);
    }
}

void printLatencyFigures()
{
    const framestats::Summary s = framestats::summary();
    printFigure("frames_on_screen", double(s.shown), 0);
    printFigure("frames_replaced_unseen", double(s.replaced), 0);
    printFigure("latency_mean_ms", s.meanMs, 2);
    printFigure("latency_p50_ms", s.p50Ms, 1);
    printFigure("latency_p90_ms", s.p90Ms, 1);
    printFigure("latency_p99_ms", s.p99Ms, 1);
    printFigure("latency_max_ms", s.maxMs, 1);
    // Render threads kept waiting for the X server to read a picture before drawing over it.
    printFigure("server_waits", double(s.serverWaits), 0);
    printFigure("server_wait_ms", s.serverWaitMs, 1);
}

} // namespace tessa::bench
