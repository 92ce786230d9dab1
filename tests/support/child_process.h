#pragma once

// Waiting for a child process of a test, always within a bound: a child that does not end in time is ended by
// force, so that no test waits for one without a limit. Ending one by force is said in one line on the test's
// error stream, since a child that had to be killed is a fault worth seeing in the log.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>

namespace kx4::testing
{

/** Waits up to `limit` for the child to end; false while it still runs then. `status` gets its wait status, or -1
    when there is no such child to wait for. */
inline bool WaitForChild(pid_t child, std::chrono::milliseconds limit, int& status)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended != 0)
        {
            if (ended != child)
                status = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

/** Ends the child (`what` names it, e.g. "openbox") by force and reaps it; `why` ends the line that says so. */
inline void KillChild(pid_t child, const char* what = "a child process", const char* why = "was still running")
{
    std::fprintf(stderr, "%s (process %d) %s: ended with SIGKILL\n", what, static_cast<int>(child), why);
    std::fflush(stderr);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

/** Asks the child to end; one still running after `grace` is ended by force. */
inline void EndChild(pid_t child, std::chrono::milliseconds grace, const char* what)
{
    kill(child, SIGTERM);
    int status = 0;
    if (!WaitForChild(child, grace, status))
        KillChild(child, what, "did not end on SIGTERM in time");
}

} // namespace kx4::testing
