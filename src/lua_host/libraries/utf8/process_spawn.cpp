#include "lua_host/libraries/utf8/process_spawn.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace orx::utf8
{

int SpawnProgram(const std::vector<std::string>& argv, pid_t& child)
{
    if (argv.empty() || argv.front().empty())
        return ENOENT;
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (const int error = posix_spawn_file_actions_init(&actions); error != 0)
        return error;
    // The child gets the standard streams and no other descriptor of the host (sockets, plug-in files).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    const int error = posix_spawnp(&child, arguments.front(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

int WaitForExitCode(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool OpenWithDesktop(const std::string& target)
{
    pid_t child = 0;
    if (SpawnProgram({"xdg-open", target}, child) != 0)
        return false;
    // Nobody waits for the desktop; a reaper keeps the finished child from lingering as a zombie.
    std::thread([child] { WaitForExitCode(child); }).detach();
    return true;
}

} // namespace orx::utf8
