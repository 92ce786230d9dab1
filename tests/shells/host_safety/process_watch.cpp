#include "process_watch.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <sched.h>
#include <spawn.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

enum Start
{
    kFork,
    kVfork,
    kClone,
    kPosixSpawn,
    kPosixSpawnp,
    kExecve,
    kPopen,
    kSystem,
    kStarts
};

constexpr const char* kNames[kStarts] = {"fork",         "vfork",  "clone", "posix_spawn",
                                         "posix_spawnp", "execve", "popen", "system"};

// Counted from any thread, and from wherever the process starts one (a signal handler, a child of vfork): only
// lock-free atomics, no lock, no allocation.
std::atomic<int> starts[kStarts];
static_assert(std::atomic<int>::is_always_lock_free);

void Write(const char* text)
{
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, text, std::strlen(text));
}

/** Counts a start and reports it on stderr: the function, the program or command when there is one, and the calls
    that led to it. */
void Count(Start start, const char* program = nullptr)
{
    starts[start].fetch_add(1);
    Write("a process started: ");
    Write(kNames[start]);
    if (program != nullptr)
    {
        Write(" ");
        Write(program);
    }
    Write(", called from:\n");
    void* frames[32];
    backtrace_symbols_fd(frames, backtrace(frames, 32), STDERR_FILENO);
}

/** The C library's function of that name. */
template <typename Function>
Function Real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using ForkFunction = pid_t (*)();
using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);
using SpawnFunction = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                              char* const[], char* const[]);
using ExecveFunction = int (*)(const char*, char* const[], char* const[]);
using PopenFunction = FILE* (*)(const char*, const char*);
using SystemFunction = int (*)(const char*);

/** The C library's functions, found before main: dlsym is no function to call while a process starts. */
struct RealFunctions
{
    ForkFunction fork = Real<ForkFunction>("fork");
    CloneFunction clone = Real<CloneFunction>("clone");
    SpawnFunction posixSpawn = Real<SpawnFunction>("posix_spawn");
    SpawnFunction posixSpawnp = Real<SpawnFunction>("posix_spawnp");
    ExecveFunction execve = Real<ExecveFunction>("execve");
    PopenFunction popen = Real<PopenFunction>("popen");
    SystemFunction system = Real<SystemFunction>("system");

    RealFunctions()
    {
        // backtrace() loads its unwinder on first use; do that now, not while a process starts.
        void* frame = nullptr;
        backtrace(&frame, 1);
    }
};

const RealFunctions& Functions()
{
    static const RealFunctions functions;
    return functions;
}

// Made before main, while the program has one thread.
[[maybe_unused]] const RealFunctions& madeEarly = Functions();

} // namespace

extern "C" __attribute__((visibility("default"))) pid_t fork() noexcept
{
    Count(kFork);
    return Functions().fork();
}

// A vfork child shares its parent's stack until it execs, so it cannot return through a function of ours: a fork
// stands in for it, as the standard allows.
extern "C" __attribute__((visibility("default"))) pid_t vfork() noexcept
{
    Count(kVfork);
    return Functions().fork();
}

extern "C" __attribute__((visibility("default"))) int clone(int (*function)(void*), void* stack, int flags,
                                                            void* argument, ...) noexcept
{
    // A clone that shares no thread group makes a process, whether or not it shares the memory for a while.
    if ((flags & CLONE_THREAD) == 0)
        Count(kClone);
    // The optional arguments are read only when the flags say they were passed.
    std::va_list rest;
    va_start(rest, argument);
    pid_t* parentTid = (flags & (CLONE_PARENT_SETTID | CLONE_PIDFD)) != 0 ? va_arg(rest, pid_t*) : nullptr;
    void* tls = (flags & CLONE_SETTLS) != 0 ? va_arg(rest, void*) : nullptr;
    pid_t* childTid = (flags & (CLONE_CHILD_SETTID | CLONE_CHILD_CLEARTID)) != 0 ? va_arg(rest, pid_t*) : nullptr;
    va_end(rest);
    return Functions().clone(function, stack, flags, argument, parentTid, tls, childTid);
}

extern "C" __attribute__((visibility("default"))) int posix_spawn(pid_t* child, const char* path,
                                                                  const posix_spawn_file_actions_t* actions,
                                                                  const posix_spawnattr_t* attributes,
                                                                  char* const argv[], char* const envp[])
{
    Count(kPosixSpawn, path);
    return Functions().posixSpawn(child, path, actions, attributes, argv, envp);
}

extern "C" __attribute__((visibility("default"))) int posix_spawnp(pid_t* child, const char* file,
                                                                   const posix_spawn_file_actions_t* actions,
                                                                   const posix_spawnattr_t* attributes,
                                                                   char* const argv[], char* const envp[])
{
    Count(kPosixSpawnp, file);
    return Functions().posixSpawnp(child, file, actions, attributes, argv, envp);
}

extern "C" __attribute__((visibility("default"))) int execve(const char* path, char* const argv[],
                                                             char* const envp[]) noexcept
{
    Count(kExecve, path);
    return Functions().execve(path, argv, envp);
}

extern "C" __attribute__((visibility("default"))) FILE* popen(const char* command, const char* mode)
{
    Count(kPopen, command);
    return Functions().popen(command, mode);
}

extern "C" __attribute__((visibility("default"))) int system(const char* command)
{
    // system(nullptr) asks whether there is a shell by starting one.
    Count(kSystem, command);
    return Functions().system(command);
}

namespace kx4::testing
{

bool ProcessStartsAreWatched()
{
    const void* const own[kStarts] = {reinterpret_cast<void*>(&::fork),         reinterpret_cast<void*>(&::vfork),
                                      reinterpret_cast<void*>(&::clone),        reinterpret_cast<void*>(&::posix_spawn),
                                      reinterpret_cast<void*>(&::posix_spawnp), reinterpret_cast<void*>(&::execve),
                                      reinterpret_cast<void*>(&::popen),        reinterpret_cast<void*>(&::system)};
    for (int start = 0; start < kStarts; ++start)
    {
        if (dlsym(RTLD_DEFAULT, kNames[start]) != own[start])
            return false;
    }
    return true;
}

std::string TakeProcessStarts()
{
    std::string taken;
    for (int start = 0; start < kStarts; ++start)
    {
        if (const int count = starts[start].exchange(0); count != 0)
            taken += (taken.empty() ? "" : ", ") + std::string(kNames[start]) + " " + std::to_string(count);
    }
    return taken;
}

} // namespace kx4::testing
