#pragma once

// A call into a library that may never return, made on a thread of its own so that the caller waits a bounded
// time. libjack is such a library: its clients share a small database in /dev/shm, and a JACK program killed while
// it opened that database leaves a lock that nobody releases, so that every later client waits on it until the
// computer restarts. A call that overstays is left where it waits (nothing can end it safely); while it waits, no
// further call is made, as the library would only hold that one behind the first.

#include <chrono>
#include <functional>
#include <memory>

namespace orx
{

class BoundedCall
{
public:
    explicit BoundedCall(std::chrono::milliseconds wait) noexcept;
    /** An overstaying call keeps what it needs: it may still end later, long after this. */
    ~BoundedCall();

    BoundedCall(const BoundedCall&) = delete;
    BoundedCall& operator=(const BoundedCall&) = delete;

    /** Runs `call` on a new thread and waits for it at most the wait given. True when it ended in time; false when
        it overstayed, and at once, without running it, while an earlier call still waits. Whatever `call` uses
        must outlive it: hold it by a shared pointer in the function. One caller thread at a time. */
    bool run(std::function<void()> call);

    /** Whether an earlier call overstayed and has not ended yet. */
    bool waiting() const;

    std::chrono::milliseconds wait() const noexcept { return limit; }

private:
    struct Pending;

    std::chrono::milliseconds limit;
    std::shared_ptr<Pending> last;
};

} // namespace orx
