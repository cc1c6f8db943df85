#pragma once

class QObject;

namespace tessa {

// What every program of ours (the player, the test programs, the benchmarks and the tools)
// sets up for the whole process, once, first thing in main: before the application object is
// made and before any thread starts.
// - Every video engine runs several threads, and glibc gives busy threads arenas of their own
//   (up to eight per core) from which freed memory is seldom returned: with 16 players moving
//   through 2-second clips the process grew by 13% in ten minutes while the memory in use
//   stayed flat. Two arenas keep it flat at the same frame rate (scripts/soak). The limit
//   holds only for arenas made after it.
// - libmpv refuses to start under a numeric locale other than "C", and the application
//   object sets the user's locale while it is built; the numeric part goes back to "C" right
//   there, inside its constructor (at once, should an application object exist already).
void setUpProcess();

// Long sessions switch videos thousands of times: once the application object exists, this
// hands freed memory back to the system every half minute for as long as `owner` lives.
void startMemoryUpkeep(QObject *owner);

} // namespace tessa
