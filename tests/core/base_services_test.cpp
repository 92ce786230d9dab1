/*
 * Exercises the mutex, thread and clock services through their handles. Ownership is probed from a
 * second thread, because a reentrant mutex grants its holder's own try and so would not show
 * whether it is still held. The thread tests bound how long CloseThread blocks: it sits out a 50
 * ms thread, but returns after about five seconds when the thread keeps running.
 */
#include "core/base_services.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace
{

bool TryLockFromOtherThread(orx::MutexHandle mutex)
{
    bool taken = false;
    // Joining the temporary thread at once makes its write to taken visible before the return, and
    // the thread that got the lock is the one that gives it back.
    std::thread([&] {
        taken = orx::MutexTryLock(mutex);
        if (taken)
            orx::MutexUnlock(mutex);
    }).join();
    return taken;
}

} // namespace

TEST(BaseServices, MutexIsReentrantAndCountsItsLocks)
{
    orx::MutexHandle mutex = orx::MutexNew();
    orx::MutexLock(mutex);
    EXPECT_TRUE(orx::MutexTryLock(mutex)); // the holder may take it again
    orx::MutexUnlock(mutex);
    EXPECT_FALSE(TryLockFromOtherThread(mutex));
    orx::MutexUnlock(mutex);
    EXPECT_TRUE(TryLockFromOtherThread(mutex));
    orx::MutexDeleteAndClear(mutex);
    EXPECT_EQ(mutex, nullptr);
}

TEST(BaseServices, NullMutexIsIgnored)
{
    orx::MutexHandle none = nullptr;
    orx::MutexLock(none);
    EXPECT_FALSE(orx::MutexTryLock(none));
    orx::MutexUnlock(none);
    orx::MutexDelete(none);
    orx::MutexDeleteAndClear(none);
}

TEST(BaseServices, CloseThreadWaitsForANormalEnd)
{
    std::atomic<bool> ran{false};
    orx::ThreadHandle thread = orx::StartThread(
        [](void* flag) {
            orx::SleepMs(50);
            static_cast<std::atomic<bool>*>(flag)->store(true);
        },
        &ran);
    ASSERT_NE(thread, nullptr);
    orx::CloseThread(thread);
    EXPECT_TRUE(ran.load());
    orx::CloseThread(nullptr);
}

TEST(BaseServices, CloseThreadGivesUpOnAThreadThatOverstays)
{
    // Static, since the thread still reads it after CloseThread has returned without it.
    static std::atomic<bool> stop{false};
    orx::ThreadHandle thread = orx::StartThread(
        [](void*) {
            while (!stop.load())
                orx::SleepMs(10);
        },
        nullptr);
    const double start = orx::GetTimeInSeconds();
    orx::CloseThread(thread);
    const double waited = orx::GetTimeInSeconds() - start;
    EXPECT_GE(waited, 4.9);
    EXPECT_LT(waited, 7.0);
    stop.store(true); // let the detached thread finish before the process ends
    orx::SleepMs(50);
}

TEST(BaseServices, ClockNeverGoesBackwards)
{
    double previous = orx::GetTimeInSeconds();
    for (int i = 0; i < 10000; ++i)
    {
        const double now = orx::GetTimeInSeconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
}
