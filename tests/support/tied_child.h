#pragma once

// Starting a program that ends with the test that started it. CTest ends a test on its time-out by killing the
// test's process group, which misses a child that has left the group (jackd starts a session of its own) and
// anything started while the test was being killed; such a child ran on, holding descriptors the test run waits on.
// A tied child gets a signal from the kernel as soon as the test's thread that started it ends, however it ends, and
// inherits no descriptor beyond its standard three.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kx4::testing
{

/** The file `program` names: itself when it holds a slash, else the first executable of that name along PATH;
    empty when there is none. */
inline std::string ProgramOnPath(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            return {};
        start = end + 1;
    }
}

/** What a tied child gets: its arguments (the first names the program, looked for along PATH), its environment
    (this process's when empty), where its output and error streams go, and the signal it gets when its starter
    ends. */
struct TiedChild
{
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string output = "/dev/null";
    bool appendOutput = false;
    int endSignal = SIGKILL;
};

/** Starts the child; its process number, or -1 when it could not be started. Call it from the thread that outlives
    the child (a test's main thread): the kernel sends the signal when the starting thread ends. */
inline pid_t StartTiedChild(const TiedChild& child)
{
    if (child.arguments.empty())
        return -1;
    // Everything the child needs is made before the fork: between the fork and the exec of a process with other
    // threads, only calls that allocate nothing and take no lock are safe.
    const std::string program = ProgramOnPath(child.arguments[0]);
    if (program.empty())
        return -1;
    std::vector<char*> argv;
    for (const std::string& argument : child.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : child.environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    char* const* environment = child.environment.empty() ? environ : envp.data();
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (child.appendOutput ? O_APPEND : O_TRUNC);
    const pid_t starter = getpid();

    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // The signal is set before the check: a starter that ended in between is seen, one that ends later signals.
    if (prctl(PR_SET_PDEATHSIG, child.endSignal) != 0 || getppid() != starter)
        _exit(127);
    const int output = open(child.output.c_str(), flags, 0600);
    if (output < 0 || dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0)
        _exit(127);
    closefrom(STDERR_FILENO + 1);
    execve(program.c_str(), argv.data(), environment);
    _exit(127);
}

} // namespace kx4::testing
