#pragma once

// Every call the host makes into a plug-in runs under a bound. A watch thread looks at each thread's call in
// flight; one that outlasts the bound is a hang: the watch prints what hung, the seed and the step, every thread's
// stack (gdb attached to the process) and ends the process. The longest time of each kind of call is kept for the
// run's summary.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace torture
{

class CallWatch
{
public:
    /** `replay` is printed with a hang: the command line that runs the same seed to the same step. */
    explicit CallWatch(std::chrono::milliseconds bound);
    ~CallWatch();
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;

    /** What a hang reports besides its stacks (the seed and step, the replay line); set as the run moves on. */
    void SetContext(const std::string& context);

    /** Runs `call` under the bound, in the slot of the calling thread (0 the host's main thread, 1 its audio
        thread). */
    template <typename Call>
    decltype(auto) Run(int slot, const char* name, Call&& call)
    {
        const auto start = Begin(slot, name);
        struct End
        {
            CallWatch* watch;
            int slot;
            const char* name;
            std::chrono::steady_clock::time_point start;
            ~End() { watch->Finish(slot, name, start); }
        } end{this, slot, name, start};
        return call();
    }

    /** Each kind of call with its longest time, one per line. */
    std::string Longest() const;

private:
    static constexpr int kSlots = 2;

    std::chrono::steady_clock::time_point Begin(int slot, const char* name);
    void Finish(int slot, const char* name, std::chrono::steady_clock::time_point start);
    void Watch();
    [[noreturn]] void ReportHang(int slot);

    std::chrono::milliseconds bound_;
    std::atomic<std::int64_t> deadline_[kSlots]{}; // steady-clock nanoseconds; 0 when no call is in flight
    std::atomic<const char*> name_[kSlots]{};
    mutable std::mutex lock_;
    std::string context_;
    std::map<std::string, double> longest_;
    std::atomic<bool> stop_{false};
    std::thread watch_;
};

} // namespace torture
