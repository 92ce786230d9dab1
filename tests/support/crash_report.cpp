// Linked into every test binary of the plain build: a test that crashes prints where, so that a crash seen once on
// a loaded machine can be found from its log. Where gdb is installed, every thread's stack with file and line; else
// the crashing thread's return addresses. gdb comes first: it reads the process from outside, where a fault in
// unmapped code cannot stop it. The sanitizer builds report crashes themselves.

#include <execinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{

constexpr const char* kDebugger = "/usr/bin/gdb";
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void Say(const char* text)
{
    const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

/** The decimal digits of a positive number; the handler may not format with the C library. */
void Decimal(long value, char* out)
{
    char digits[24];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 23);
    for (int i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    out[count] = '\0';
}

/** Whether gdb printed the stacks. */
bool PrintAllStacks()
{
    if (access(kDebugger, X_OK) != 0)
        return false;
    char pid[24];
    Decimal(static_cast<long>(getpid()), pid);
    // Where the system only lets a process be traced by its ancestors, this one lets its helper in.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // _Fork runs no fork handlers, which could wait on a lock the crashed thread holds (inside the allocator).
    const pid_t helper = _Fork();
    if (helper == 0)
    {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        const char* argv[] = {kDebugger, "-q", "-nx", "-batch", "-iex", "set debuginfod enabled off",
                              "-ex", "set pagination off", "-ex", "thread apply all bt 40", "-p", pid, nullptr};
        execv(kDebugger, const_cast<char* const*>(argv));
        _exit(127);
    }
    if (helper > 0)
    {
        int status = 0;
        pid_t waited;
        do
            waited = waitpid(helper, &status, 0);
        while (waited < 0 && errno == EINTR);
        if (waited < 0)
            return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return false;
}

void OnFatalSignal(int signal)
{
    Say("\n*** the test crashed: ");
    Say(sigdescr_np(signal));
    Say("; its threads:\n");
    if (!PrintAllStacks())
    {
        Say("*** the crashing thread:\n");
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    }
    // The handler was reset on entry: returning repeats the fault, and raise covers a signal that was sent.
    raise(signal);
}

[[maybe_unused]] const bool installed = [] {
    // The first backtrace loads the unwinder, which allocates: done here, not in a handler.
    void* frame[1];
    backtrace(frame, 1);
    struct sigaction action = {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
    return true;
}();

} // namespace
