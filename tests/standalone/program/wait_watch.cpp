#include "wait_watch.h"

#include <gtest/gtest.h>

#include "support/child_process.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace standalone_test
{
namespace
{

using Clock = std::chrono::steady_clock;

constexpr const char* kDebugger = "/usr/bin/gdb";
/** gdb attaches and unwinds in a few seconds; a loaded machine may take several times that. */
constexpr auto kDebuggerTime = std::chrono::seconds(60);

/** The running test's full name, for the line that says what is stuck. */
std::string CurrentTest()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test == nullptr ? std::string("outside a test")
                           : std::string(test->test_suite_name()) + "." + test->name();
}

/** When the message loop last turned, on the steady clock. */
std::atomic<Clock::rep> g_lastTurn{Clock::time_point::min().time_since_epoch().count()};

Clock::time_point LastTurn()
{
    return Clock::time_point(Clock::duration(g_lastTurn.load()));
}

/** One thread looks after every watch: it sleeps until the nearest time a watch still alive counts as stuck. */
class Watcher
{
public:
    static Watcher& instance()
    {
        static Watcher watcher;
        return watcher;
    }

    std::uint64_t add(std::string what, Clock::time_point end, Clock::duration grace)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::uint64_t id = ++lastId_;
        watches_.emplace(id, Watch{std::move(what), end, grace});
        changed_.notify_one();
        return id;
    }

    void remove(std::uint64_t id)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        watches_.erase(id);
    }

    bool lookedAtAgain(Clock::duration limit)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const std::uint64_t seen = rounds_;
        changed_.notify_one();
        return looked_.wait_for(lock, limit, [&] { return rounds_ > seen; });
    }

private:
    struct Watch
    {
        std::string what;
        Clock::time_point end;
        Clock::duration grace;

        /** Its time over, then the grace with the loop standing still. */
        Clock::time_point stuckAt() const { return std::max(end, LastTurn()) + grace; }
    };

    Watcher() : thread_([this] { run(); }) {}

    ~Watcher()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
            changed_.notify_one();
        }
        thread_.join();
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_)
        {
            ++rounds_;
            looked_.notify_all();
            const auto nearest = std::min_element(watches_.begin(), watches_.end(), [](const auto& a, const auto& b) {
                return a.second.stuckAt() < b.second.stuckAt();
            });
            if (nearest == watches_.end())
            {
                changed_.wait(lock);
                continue;
            }
            // The loop may turn meanwhile, which moves the time on: it is looked at again when it comes.
            if (const Clock::time_point at = nearest->second.stuckAt(); Clock::now() < at)
            {
                changed_.wait_until(lock, at);
                continue;
            }
            const std::string what = nearest->second.what;
            lock.unlock();
            std::fprintf(stderr, "\n*** %s: %s is stuck; every thread of the test:\n", CurrentTest().c_str(),
                         what.c_str());
            std::fflush(stderr);
            if (!PrintEveryThreadsStack())
                std::fprintf(stderr, "*** (no stacks: %s is missing or did not finish)\n", kDebugger);
            std::fflush(stdout);
            std::fflush(stderr);
            // The stuck thread holds whatever it holds: nothing may run on, not even the exit handlers.
            _exit(1);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable looked_;
    std::uint64_t rounds_ = 0;
    std::map<std::uint64_t, Watch> watches_;
    std::uint64_t lastId_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

} // namespace

WaitWatch::WaitWatch(std::string what, int milliseconds, int graceMilliseconds)
    : id_(Watcher::instance().add(std::move(what), Clock::now() + std::chrono::milliseconds(milliseconds),
                                  std::chrono::milliseconds(graceMilliseconds)))
{
}

WaitWatch::~WaitWatch()
{
    Watcher::instance().remove(id_);
}

void MessageLoopTurned() noexcept
{
    g_lastTurn.store(Clock::now().time_since_epoch().count());
}

bool WatchesLookedAtAgain(int milliseconds)
{
    return Watcher::instance().lookedAtAgain(std::chrono::milliseconds(milliseconds));
}

bool PrintEveryThreadsStack()
{
    if (access(kDebugger, X_OK) != 0)
        return false;
    // Where the system lets a process be traced by its ancestors only, this one lets its helper in.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string pid = std::to_string(getpid());
    const char* argv[] = {kDebugger, "-q", "-nx", "-batch", "-iex", "set debuginfod enabled off",
                          "-ex", "set pagination off", "-ex", "thread apply all bt 40", "-p", pid.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t helper = -1;
    const int spawned = posix_spawn(&helper, kDebugger, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    if (!kx4::testing::WaitForChild(helper, kDebuggerTime, status))
    {
        kx4::testing::KillChild(helper, "gdb", "did not print the stacks in time");
        return false;
    }
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace standalone_test
