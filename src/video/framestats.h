#pragma once

#include <QtGlobal>

#include <chrono>

// How late pictures reach the screen, for all players of the process together: the time from
// a picture's drawing being finished to its being on its way to the X server, and how many
// finished pictures were replaced by newer ones before they got there. Cheap enough to run
// always (a few relaxed atomic adds per picture); benchmarks read and reset it.
namespace tessa::framestats {

using Clock = std::chrono::steady_clock;

void shown(Clock::duration delay);
void replaced();
// A render thread waited this long for the X server to finish reading a picture.
void waitedForServer(Clock::duration wait);

struct Summary
{
    quint64 shown = 0;
    quint64 replaced = 0;
    double meanMs = 0;
    double p50Ms = 0;
    double p90Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;
    double serverWaitMs = 0; // all render threads together
    quint64 serverWaits = 0;
};

Summary summary();
void reset();

} // namespace tessa::framestats
