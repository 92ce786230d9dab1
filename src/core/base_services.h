#pragma once

// The engine's only contact with threads, locks and time.

namespace orx
{

// Opaque handle of a re-entrant mutex. Null means "no mutex": lock, unlock and delete ignore it and try-lock
// answers false.
struct Mutex;
using MutexHandle = Mutex*;

MutexHandle MutexNew();
void MutexLock(MutexHandle mutex);
// Takes the mutex only when that needs no waiting (also when the caller already holds it).
bool MutexTryLock(MutexHandle mutex);
void MutexUnlock(MutexHandle mutex);
void MutexDelete(MutexHandle mutex);
void MutexDeleteAndClear(MutexHandle& mutex);

// Holds a mutex handle for one scope.
class ScopedMutexLock
{
public:
    explicit ScopedMutexLock(MutexHandle mutex) : _mutex(mutex) { MutexLock(_mutex); }
    ~ScopedMutexLock() { MutexUnlock(_mutex); }
    ScopedMutexLock(const ScopedMutexLock&) = delete;
    ScopedMutexLock& operator=(const ScopedMutexLock&) = delete;

private:
    MutexHandle _mutex;
};

// Opaque handle of a started thread, owned by the caller until CloseThread.
struct Thread;
using ThreadHandle = Thread*;
using ThreadFunction = void (*)(void* argument);

// Starts a thread at once running function(argument); null when the system could not start one.
ThreadHandle StartThread(ThreadFunction function, void* argument);

// Waits up to 5000 ms for the thread to end, then releases the handle. A thread cannot be stopped safely from
// outside, so one that overstays is reported on the error stream and left detached: its owner must have asked it
// to stop before closing it. A null handle does nothing.
void CloseThread(ThreadHandle thread);

void SleepMs(int milliseconds);

// Seconds from a fixed origin on the monotonic clock; successive readings never decrease.
double GetTimeInSeconds();

} // namespace orx
