#include "lua_host/libraries/utf8/process_spawn.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace orx::utf8
{
namespace
{

// Starts argv[0] through posix_spawnp: the child neither copies the host's memory nor runs any of its code before
// the exec, where a forked child could hang on a lock another thread of the host held. It gets the standard streams
// and no other descriptor of the host (sockets, plug-in files), no blocked signal and no ignored one (a host may
// block or ignore some on the calling thread), and with `ownSession` a session of its own, so that nothing the
// host's terminal sends its process group reaches it.
int Spawn(const std::vector<std::string>& argv, bool ownSession, pid_t& child)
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
    posix_spawnattr_t attributes;
    if (const int error = posix_spawnattr_init(&attributes); error != 0)
    {
        posix_spawn_file_actions_destroy(&actions);
        return error;
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                             (ownSession ? POSIX_SPAWN_SETSID : 0)));
    const int error = posix_spawnp(&child, arguments.front(), &actions, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

} // namespace

int SpawnProgram(const std::vector<std::string>& argv, pid_t& child)
{
    return Spawn(argv, false, child);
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
    // The shell starts xdg-open in the background and ends at once, and is waited for here: no child is left
    // unreaped, and no thread of ours waits for the desktop (a plug-in's library may be unloaded right after the
    // call). The target is the shell's argument, never part of its script.
    static const char* const kScript = "command -v xdg-open >/dev/null || exit 127\n"
                                       "xdg-open \"$1\" </dev/null &\n";
    pid_t shell = 0;
    if (Spawn({"/bin/sh", "-c", kScript, "sh", target}, true, shell) != 0)
        return false;
    return WaitForExitCode(shell) == 0;
}

} // namespace orx::utf8
