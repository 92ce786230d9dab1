#include "standalone/bounded_call.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace orx
{

// Shared by the caller and the thread that runs the call: the thread may outlive both the wait and the caller.
struct BoundedCall::Pending
{
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

BoundedCall::BoundedCall(std::chrono::milliseconds wait) noexcept : limit(wait) {}

BoundedCall::~BoundedCall() = default;

bool BoundedCall::waiting() const
{
    if (last == nullptr)
        return false;
    const std::lock_guard<std::mutex> guard(last->lock);
    return !last->done;
}

bool BoundedCall::run(std::function<void()> call)
{
    if (waiting())
        return false;
    auto pending = std::make_shared<Pending>();
    try
    {
        std::thread([pending, call = std::move(call)] {
            call();
            const std::lock_guard<std::mutex> guard(pending->lock);
            pending->done = true;
            pending->ended.notify_all();
        }).detach();
    }
    catch (const std::system_error&)
    {
        return false; // no thread to be had: the call is not made
    }
    last = pending;
    std::unique_lock<std::mutex> guard(pending->lock);
    return pending->ended.wait_for(guard, limit, [&] { return pending->done; });
}

} // namespace orx
