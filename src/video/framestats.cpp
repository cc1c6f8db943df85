/*
 * Keeps one process-wide set of relaxed atomic counters, reached through a function-local static,
 * that any render thread can add to without a lock. shown() files each delay into a histogram of
 * 0.1 ms buckets and keeps a running total and maximum. summary() reads these back and works out
 * the mean and percentiles from the histogram, and reset() zeroes them. A summary taken while
 * other threads add may mix counts from before and after an addition.
 */
#include "framestats.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace tessa::framestats {

namespace {

// 0.1 ms steps up to half a second; anything later lands in the last one.
constexpr int kBucketUs = 100;
// 5000 buckets of 100 µs each cover 0 to 500 ms.
constexpr int kBuckets = 5000;

struct Stats
{
    std::array<std::atomic<quint64>, kBuckets> buckets{};
    std::atomic<quint64> shown{0};
    std::atomic<quint64> replaced{0};
    std::atomic<quint64> totalUs{0};
    std::atomic<quint64> maxUs{0};
    std::atomic<quint64> serverWaitUs{0};
    std::atomic<quint64> serverWaits{0};
};

Stats &stats()
{
    static Stats instance;
    return instance;
}

} // namespace

void shown(Clock::duration delay)
{
    Stats &s = stats();
    // A negative delay counts as zero. A delay of 2.35 ms becomes 2350 µs and lands in bucket 23,
    // while 700 ms is clamped into bucket 4999.
    const auto us = quint64(std::max<qint64>(0, std::chrono::duration_cast<std::chrono::microseconds>(delay).count()));
    s.buckets[std::min<quint64>(us / kBucketUs, kBuckets - 1)].fetch_add(1, std::memory_order_relaxed);
    s.shown.fetch_add(1, std::memory_order_relaxed);
    s.totalUs.fetch_add(us, std::memory_order_relaxed);
    // The compare-exchange raises the maximum only while this delay is above it. A failed exchange
    // reloads `max`, so a larger value stored by another thread ends the loop.
    quint64 max = s.maxUs.load(std::memory_order_relaxed);
    while (us > max && !s.maxUs.compare_exchange_weak(max, us, std::memory_order_relaxed)) {
    }
}

void waitedForServer(Clock::duration wait)
{
    Stats &s = stats();
    s.serverWaitUs.fetch_add(quint64(std::chrono::duration_cast<std::chrono::microseconds>(wait).count()), std::memory_order_relaxed);
    s.serverWaits.fetch_add(1, std::memory_order_relaxed);
}

void replaced()
{
    stats().replaced.fetch_add(1, std::memory_order_relaxed);
}

Summary summary()
{
    Stats &s = stats();
    Summary out;
    out.shown = s.shown.load();
    out.replaced = s.replaced.load();
    out.maxMs = double(s.maxUs.load()) / 1000.0;
    out.serverWaitMs = double(s.serverWaitUs.load()) / 1000.0;
    out.serverWaits = s.serverWaits.load();
    if (out.shown == 0)
        return out;
    out.meanMs = double(s.totalUs.load()) / double(out.shown) / 1000.0;
    const auto percentile = [&](double fraction) {
        // The rank is rounded and is at least 1. For 7 pictures, 0.9 × 7 + 0.5 gives rank 6, and a
        // single picture still finds its bucket for every percentile.
        const quint64 wanted = std::max<quint64>(1, quint64(fraction * double(out.shown) + 0.5));
        quint64 seen = 0;
        for (int i = 0; i < kBuckets; ++i) {
            seen += s.buckets[i].load(std::memory_order_relaxed);
            if (seen >= wanted)
                return double(i + 1) * kBucketUs / 1000.0; // the bucket's upper end
        }
        // Reached only when the buckets, read one by one while others add, sum to less than the
        // rank.
        return out.maxMs;
    };
    out.p50Ms = percentile(0.50);
    out.p90Ms = percentile(0.90);
    out.p99Ms = percentile(0.99);
    return out;
}

void reset()
{
    Stats &s = stats();
    for (auto &bucket : s.buckets)
        bucket.store(0, std::memory_order_relaxed);
    s.shown = 0;
    s.replaced = 0;
    s.totalUs = 0;
    s.maxUs = 0;
    s.serverWaitUs = 0;
    s.serverWaits = 0;
}

} // namespace tessa::framestats
