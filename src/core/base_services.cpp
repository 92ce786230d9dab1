/*
 * Wraps a standard recursive mutex, the platform's threads and the steady clock behind plain
 * functions and opaque handles. Handles are heap objects that the caller gives back through
 * MutexDelete or CloseThread.
 */
#include "core/base_services.h"

#include "platform/os/os_thread.h"
#include "platform/os/os_log.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <new>

namespace orx
{

struct Mutex
{
    // Recursive, so a thread that locks twice must also unlock twice before another can enter.
    std::recursive_mutex mutex;
};

MutexHandle MutexNew()
{
    return new Mutex();
}

void MutexLock(MutexHandle mutex)
{
    if (mutex != nullptr)
        mutex->mutex.lock();
}

bool MutexTryLock(MutexHandle mutex)
{
    return mutex != nullptr && mutex->mutex.try_lock();
}

void MutexUnlock(MutexHandle mutex)
{
    if (mutex != nullptr)
        mutex->mutex.unlock();
}

void MutexDelete(MutexHandle mutex)
{
    delete mutex;
}

void MutexDeleteAndClear(MutexHandle& mutex)
{
    MutexDelete(mutex);
    mutex = nullptr;
}

struct Thread
{
    kx4::os::Thread* thread;
};

ThreadHandle StartThread(ThreadFunction function, void* argument)
{
    kx4::os::Thread* started = kx4::os::StartThread(function, argument);
    if (started == nullptr)
        return nullptr;
    // The thread is already running here, so its function may even finish before the caller
    // receives the handle.
    return new Thread{started};
}

void CloseThread(ThreadHandle thread)
{
    if (thread == nullptr)
        return;
    constexpr std::chrono::milliseconds kCloseTimeout{5000};
    if (!kx4::os::JoinThread(thread->thread, kCloseTimeout))
        ORX_LOG("thread still running after %d ms, left detached", static_cast<int>(kCloseTimeout.count()));
    // Freed after a timeout too, so the handle is dead either way, while a late thread may still
    // be using its argument.
    delete thread;
}

void SleepMs(int milliseconds)
{
    kx4::os::SleepMs(milliseconds);
}

double GetTimeInSeconds()
{
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

} // namespace orx
