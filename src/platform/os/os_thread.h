#pragma once

#include <chrono>

namespace kx4::os
{

// A started thread that can be joined with a deadline.
// Linux offers no safe way to kill a single thread, so a thread that overstays its deadline is detached and
// left to finish on its own: the caller is told, and must have asked the thread to stop beforehand.
class Thread;

using ThreadFunction = void (*)(void* argument);

// Starts `function(argument)` at once with the default stack size. Returns null when no thread could be made.
Thread* StartThread(ThreadFunction function, void* argument);

// Waits up to `timeout` for the thread to end and releases the handle. Returns false when the thread was still
// running at the deadline (it is then detached). A null handle returns true.
bool JoinThread(Thread* thread, std::chrono::milliseconds timeout);

void SleepMs(int milliseconds);

} // namespace kx4::os
