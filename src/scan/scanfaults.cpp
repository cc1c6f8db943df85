#include "scanfaults.h"

#include "scancontrol.h"

#include <atomic>

namespace tessa::scanfaults {

namespace {
// Heap-held and never destroyed at exit, so a detached scan that outlives main() still reads
// valid memory.
std::atomic<Injector *> current{nullptr};
thread_local const ScanControl *runningScan = nullptr;
} // namespace

void setInjector(Injector injector)
{
    Injector *next = injector ? new Injector(std::move(injector)) : nullptr;
    delete current.exchange(next);
}

bool active()
{
    return current.load(std::memory_order_acquire) != nullptr;
}

int injected(Operation operation, const std::function<QString()> &folder)
{
    Injector *injector = current.load(std::memory_order_acquire);
    return injector ? (*injector)(operation, folder()) : 0;
}

bool cancelRequested()
{
    return runningScan && runningScan->cancelled();
}

ScanScope::ScanScope(const ScanControl &control) : m_outer(runningScan)
{
    runningScan = &control;
}

ScanScope::~ScanScope()
{
    runningScan = m_outer;
}

} // namespace tessa::scanfaults
