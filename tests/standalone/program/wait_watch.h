#pragma once

// A watch over the tests' waits on the program. A wait is bounded by the time the test gives it, yet it runs the
// program's messages, and one of those that never returns (a lock never let go, a thread joined while it waits for
// the message thread) holds the wait and the test for good: ctest's timeout ends the run minutes later, with
// nothing said of where it stood. A wait still running well after its time is taken for stuck: every thread's
// stack is printed (by gdb, where it is installed) and the process ends at once, failed.

#include <cstdint>
#include <string>

namespace standalone_test
{

/** How long a wait may run past its own time before it counts as stuck: no message of the program takes that
    long, even on a loaded machine. */
inline constexpr int kStuckAfterMilliseconds = 15000;

/** Watches a wait while it lives. Once it has lived `milliseconds` plus `graceMilliseconds`, the standard error
    says that `what` is stuck, in which test, followed by every thread's stack, and the process exits with code 1.
    Any thread may make one; watches may nest. */
class WaitWatch
{
public:
    WaitWatch(std::string what, int milliseconds, int graceMilliseconds = kStuckAfterMilliseconds);
    ~WaitWatch();

    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;

private:
    std::uint64_t id_;
};

/** Prints every thread's stack of this process to the standard error, waiting at most a minute for gdb; false
    when gdb is missing or did not finish. */
bool PrintEveryThreadsStack();

} // namespace standalone_test
