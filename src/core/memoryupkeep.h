#pragma once

class QObject;

namespace tessa {

// Long sessions switch videos thousands of times; every engine runs several threads, and
// glibc's allocator keeps the memory they free in per-thread arenas instead of returning it.
// Call limitAllocatorArenas() first thing in main, before any thread starts (the limit holds
// only for arenas made after it), and startMemoryUpkeep() once the application object exists:
// it hands freed memory back to the system every half minute.
void limitAllocatorArenas();
void startMemoryUpkeep(QObject *owner);

} // namespace tessa
