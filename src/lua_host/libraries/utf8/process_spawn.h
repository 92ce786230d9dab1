#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace orx::utf8
{

// Starts argv[0] (searched on PATH) with the arguments, without a shell, through posix_spawn, inheriting only the
// standard streams, with no signal blocked or ignored. Returns 0 and the child's id, or the error number.
int SpawnProgram(const std::vector<std::string>& argv, pid_t& child);

// Waits for the child. Returns its exit code, or -1 when it did not exit normally (a signal ended it).
int WaitForExitCode(pid_t child);

// Has xdg-open open the target (its one argument) in a session of its own, and returns once it has started,
// leaving no child of the caller's behind. True when xdg-open was found and started.
bool OpenWithDesktop(const std::string& target);

} // namespace orx::utf8
