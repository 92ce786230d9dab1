#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace orx::utf8
{

// Starts argv[0] (searched on PATH) with the arguments, without a shell, inheriting only the standard streams.
// Returns 0 and the child's id, or the error number.
int SpawnProgram(const std::vector<std::string>& argv, pid_t& child);

// Waits for the child. Returns its exit code, or -1 when it did not exit normally (a signal ended it).
int WaitForExitCode(pid_t child);

// Starts xdg-open with the target as its one argument and reaps it in the background. True when it started.
bool OpenWithDesktop(const std::string& target);

} // namespace orx::utf8
