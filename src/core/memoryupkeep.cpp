#include "memoryupkeep.h"

#include <QTimer>

#include <malloc.h>

namespace tessa {

void limitAllocatorArenas()
{
    ::mallopt(M_ARENA_MAX, 2);
}

void startMemoryUpkeep(QObject *owner)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(30'000);
    // A trim takes a few milliseconds even on a large heap; the UI does not notice it.
    QObject::connect(timer, &QTimer::timeout, timer, [] { ::malloc_trim(0); });
    timer->start();
}

} // namespace tessa
