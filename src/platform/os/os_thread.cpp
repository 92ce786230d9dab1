/*
 * Runs a plain function on a thread whose end can be awaited with a deadline. StartThread hands
 * out an owning pointer and JoinThread takes it back, so a handle may be joined only once. The end
 * is signalled through a block that both sides own.
 */
#include "platform/os/os_thread.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace kx4::os
{

class Thread
{
public:
    // Shared between the thread and its handle, so that a detached thread can still report its end safely.
    struct State
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };

    std::shared_ptr<State> state = std::make_shared<State>();
    std::thread thread;
};

Thread* StartThread(ThreadFunction function, void* argument)
{
    auto handle = std::make_unique<Thread>();
    try
    {
        handle->thread = std::thread([state = handle->state, function, argument] {
            function(argument);
            std::lock_guard<std::mutex> lock(state->mutex);
            state->done = true;
            state->ended.notify_all();
        });
    }
    catch (const std::system_error&)
    {
        return nullptr;
    }
    return handle.release();
}

bool JoinThread(Thread* thread, std::chrono::milliseconds timeout)
{
    if (thread == nullptr)
        return true;

    std::unique_ptr<Thread> owned(thread);
    bool endedInTime;
    {
        std::unique_lock<std::mutex> lock(owned->state->mutex);
        // The predicate also covers a thread that ended before the wait began, and wake-ups
        // without cause.
        endedInTime = owned->state->ended.wait_for(lock, timeout, [&] { return owned->state->done; });
    }

    // One of the two must happen before the handle is destroyed, since destroying a joinable
    // std::thread ends the program.
    if (endedInTime)
        owned->thread.join();
    else
        owned->thread.detach();
    return endedInTime;
}

void SleepMs(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace kx4::os
