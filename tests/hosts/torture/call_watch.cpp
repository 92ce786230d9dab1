/*
 * Times each call made through CallWatch::Run and ends the process when one outlasts the bound.
 * Begin and Finish run on the calling thread and speak to the watch thread through two atomics per
 * slot, while lock_ guards the context text and the table of longest times. A slot holds one call
 * at a time: a second Run nested in the same slot would clear the outer call's deadline when it
 * finished.
 */
#include "hosts/torture/call_watch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

extern char** environ;

namespace torture
{
namespace
{

std::int64_t Nanoseconds(std::chrono::steady_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

} // namespace

CallWatch::CallWatch(std::chrono::milliseconds bound) : bound_(bound)
{
    // gdb, started by the watch, may attach to its parent where Yama restricts tracing.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // Started in the body, once the members that Watch reads have been initialised.
    watch_ = std::thread([this] { Watch(); });
}

CallWatch::~CallWatch()
{
    stop_ = true;
    watch_.join();
}

void CallWatch::SetContext(const std::string& context)
{
    const std::lock_guard<std::mutex> hold(lock_);
    context_ = context;
}

std::chrono::steady_clock::time_point CallWatch::Begin(int slot, const char* name)
{
    const auto now = std::chrono::steady_clock::now();
    // The name goes in before the deadline, since the watch reads it only after it sees a non-zero
    // deadline and could otherwise report the previous call's name.
    name_[slot].store(name);
    deadline_[slot].store(Nanoseconds(now + bound_));
    return now;
}

void CallWatch::Finish(int slot, const char* name, std::chrono::steady_clock::time_point start)
{
    // Cleared before lock_ is taken, so that waiting for the lock cannot count as a hang.
    deadline_[slot].store(0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::lock_guard<std::mutex> hold(lock_);
    double& longest = longest_[name];
    if (seconds > longest)
        longest = seconds;
}

std::string CallWatch::Longest() const
{
    const std::lock_guard<std::mutex> hold(lock_);
    std::ostringstream text;
    for (const auto& [name, seconds] : longest_)
        text << "  " << name << ": " << seconds * 1000.0 << " ms\n";
    return text.str();
}

void CallWatch::Watch()
{
    while (!stop_)
    {
        // Polling makes a report up to about 50 ms late: with a bound of 2000 ms it comes after
        // roughly 2000 to 2050 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::int64_t now = Nanoseconds(std::chrono::steady_clock::now());
        for (int slot = 0; slot < kSlots; ++slot)
        {
            const std::int64_t deadline = deadline_[slot].load();
            if (deadline != 0 && now > deadline)
                ReportHang(slot);
        }
    }
}

void CallWatch::ReportHang(int slot)
{
    std::string context;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        context = context_;
    }
    std::fprintf(stderr, "\nHANG: %s on the %s thread did not return within %lld ms\n%s\nEvery thread's stack:\n",
                 name_[slot].load(), slot == 0 ? "main" : "audio", static_cast<long long>(bound_.count()),
                 context.c_str());
    std::fflush(stderr);
    const std::string pid = std::to_string(getpid());
    const char* arguments[] = {"gdb", "-batch", "-nx", "-p", pid.c_str(), "-ex", "thread apply all bt", nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "gdb", nullptr, nullptr, const_cast<char* const*>(arguments), environ) == 0)
    {
        int status = 0;
        waitpid(child, &status, 0);
    }
    else
    {
        std::fprintf(stderr, "(no gdb to print the stacks)\n");
    }
    std::fprintf(stderr, "HANG: %s\n%s\n", name_[slot].load(), context.c_str());
    std::fflush(stderr);
    // _exit runs no destructors or exit handlers, which could wait for the very thread that hangs.
    _exit(3);
}

} // namespace torture
