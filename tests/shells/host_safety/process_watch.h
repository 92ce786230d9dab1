#pragma once

// Every start of a process in this test program passes through the program's own fork, vfork, clone, posix_spawn,
// posix_spawnp, execve, popen and system, which the executable exports: the framework library and the plug-in
// libraries the test loads resolve them through the process's global scope, where the executable comes first. Each
// one counts the start and then does what the C library's does. The C library's own ways in (popen and system start
// their shell through its posix_spawn within) are counted where they enter.

#include <string>

namespace kx4::testing
{

/** Whether each of the process-starting functions that libraries loaded from now on will call is the program's
    own. */
bool ProcessStartsAreWatched();

/** The processes started since the last call, by the function that started them ("fork 1, posix_spawnp 2"),
    empty for none; and forgets them. Each start is also reported on stderr as it happens, with the calls that led
    to it. */
std::string TakeProcessStarts();

} // namespace kx4::testing
