#pragma once

// A watch over the tests' waits on the program. A wait is bounded by the time the test gives it, yet it runs the
// program's messages, and one of those that never returns (a lock never let go, a thread joined while it waits for
// the message thread) holds the wait and the test for good: ctest's timeout ends the run minutes later, with
// nothing said of where it stood. A wait past its time while the message loop has stopped turning is taken for
// stuck: every thread's stack is printed (by gdb, where it is installed) and the process ends at once, failed.
// A wait that runs a nested loop (a modal dialog the test answers from a timer) keeps the loop turning, and is
// left to its own limits.

#include <cstdint>
#include <string>

namespace standalone_test
{

/** How long the message loop may stand still past a wait's time before the wait counts as stuck: no message of
    the program takes that long, even on a loaded machine. */
inline constexpr int kStuckAfterMilliseconds = 15000;

/** Watches a wait while it lives. Once it has lived `milliseconds`, and the message loop has not turned for
    `graceMilliseconds` (see MessageLoopTurned; with a grace of 0, at once), the standard error says that `what`
    is stuck, in which test, followed by every thread's stack, and the process exits with code 1. Any thread may
    make one; watches may nest. */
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

/** Tells the watches that the message loop has just dispatched something: it is not stuck. Any thread. */
void MessageLoopTurned() noexcept;

/** Waits until the watches' thread has looked at them once more, up to `milliseconds`; false when it did not, as
    when it has found a wait stuck and is ending the process. Past it, no watch already gone can end the test. */
bool WatchesLookedAtAgain(int milliseconds);

/** Prints every thread's stack of this process to the standard error, waiting at most a minute for gdb; false
    when gdb is missing or did not finish. */
bool PrintEveryThreadsStack();

} // namespace standalone_test
