// A framework thread that has been stopped has ended, not only left its run(): a host may unload a plug-in's library
// right after its last instance has stopped its threads, and a thread still running that library's code then
// crashes the host.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

namespace
{

std::atomic<int> threadsEnded{0};

/** Destroyed when the thread exits, after all of its own code has returned: the last thing it does. Slow on
    purpose, so that a stop that returns before the thread has ended is seen. */
struct EndOfThread
{
    ~EndOfThread()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ++threadsEnded;
    }
};

class Worker final : public juce::Thread
{
public:
    explicit Worker(bool waitForStop) : juce::Thread("worker"), waitForStop_(waitForStop) {}
    ~Worker() override { stopThread(-1); }

    void run() override
    {
        thread_local EndOfThread end;
        static_cast<void>(end);
        started = true;
        while (waitForStop_ && !threadShouldExit())
            wait(-1);
    }

    std::atomic<bool> started{false};

private:
    const bool waitForStop_;
};

/** Waits until `done`, for ten seconds at most (a fault must fail the test, not hang it); whether it came. */
template <typename Done>
bool WaitUntil(Done done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool WaitUntilStarted(const Worker& worker)
{
    return WaitUntil([&] { return worker.started.load(); });
}

TEST(JuceThread, StoppingOrDeletingAThreadReturnsOnlyOnceItHasEnded)
{
    enum class Way
    {
        stopped,
        deletedAfterItsOwnEnd,
        startedAgainAfterItsOwnEnd,
    };
    const std::pair<Way, const char*> ways[] = {
        {Way::stopped, "stopped"},
        {Way::deletedAfterItsOwnEnd, "deleted after its own end"},
        {Way::startedAgainAfterItsOwnEnd, "started again after its own end, then deleted"},
    };
    for (const auto& [way, name] : ways)
    {
        SCOPED_TRACE(name);
        threadsEnded = 0;
        auto worker = std::make_unique<Worker>(way == Way::stopped);
        ASSERT_TRUE(worker->startThread());
        ASSERT_TRUE(WaitUntilStarted(*worker)) << "the thread did not start";
        if (way == Way::stopped)
        {
            EXPECT_TRUE(worker->stopThread(5000));
            EXPECT_EQ(threadsEnded, 1);
        }
        if (way == Way::startedAgainAfterItsOwnEnd)
        {
            // Its handle is cleared before its last code has run: the new start has to wait for that end.
            ASSERT_TRUE(WaitUntil([&] { return !worker->isThreadRunning(); })) << "the thread did not leave its run";
            worker->started = false;
            ASSERT_TRUE(worker->startThread());
            EXPECT_EQ(threadsEnded, 1) << "the new start returned before the earlier run had ended";
            ASSERT_TRUE(WaitUntilStarted(*worker)) << "the thread did not start again";
        }
        worker.reset();
        EXPECT_EQ(threadsEnded, way == Way::startedAgainAfterItsOwnEnd ? 2 : 1);
    }
}

} // namespace
