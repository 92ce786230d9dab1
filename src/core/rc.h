#pragma once

#include <atomic>
#include <cstdint>

namespace Voltarium
{

/** Intrusive, thread-safe reference count shared by modules and module graphs.

    A new object starts with a count of 1, owned by whoever constructed it. AddRef and Release may be called
    from any thread; the call that brings the count to 0 deletes the object through its virtual destructor.
    Objects that are members of another object (a graph inside its document) are never released to 0. */
class RC
{
public:
    RC() = default;
    virtual ~RC() = default;

    RC(const RC&) = delete;
    RC& operator=(const RC&) = delete;

    void AddRef() noexcept { _refCount.fetch_add(1, std::memory_order_relaxed); }

    /** Drops one reference; deletes the object when it was the last. */
    void Release() noexcept
    {
        if (_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            delete this;
        }
    }

    /** Current count; only meaningful while no other thread changes it. */
    std::uint64_t GetRefCount() const noexcept { return _refCount.load(std::memory_order_acquire); }

private:
    std::atomic<std::uint64_t> _refCount{1};
};

} // namespace Voltarium
