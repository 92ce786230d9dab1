#pragma once

// Every close() in this test process passes through the program's own `close`, which the executable exports: the
// framework library and the plug-in libraries the test loads resolve `close` through the process's global scope,
// where the executable comes first. A close that fails with EBADF closed nothing of its caller's; in a host with
// other threads that number may by then belong to one of their files, which such a close takes away.

#include <vector>

namespace kx4::testing
{

/** Whether the `close` that libraries loaded from now on will call is the program's own. */
bool ClosesAreWatched();

/** The descriptors of the closes that failed with EBADF since the last call (the first 64), and forgets them. Each
    one is also reported on stderr as it happens, with the calls that led to it. */
std::vector<int> TakeBadCloses();

} // namespace kx4::testing
