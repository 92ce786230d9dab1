// A framework thread that has been stopped has ended, not only left its run(): a host may unload a plug-in's library
// right after its last instance has stopped its threads, and a thread still running that library's code then
// crashes the host.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{

std::atomic<bool> threadEnded{false};

/** Destroyed when the thread exits, after all of its own code has returned: the last thing it does. Slow on
    purpose, so that a stop that returns before the thread has ended is seen. */
struct EndOfThread
{
    ~EndOfThread()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        threadEnded = true;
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

TEST(JuceThread, StoppingOrDeletingAThreadReturnsOnlyOnceItHasEnded)
{
    // Stopped while it runs, and deleted after it has left its run() of its own accord.
    for (const bool waitForStop : {true, false})
    {
        SCOPED_TRACE(waitForStop ? "stopped" : "deleted after its own end");
        threadEnded = false;
        auto worker = std::make_unique<Worker>(waitForStop);
        ASSERT_TRUE(worker->startThread());
        while (!worker->started)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (waitForStop)
        {
            EXPECT_TRUE(worker->stopThread(5000));
            EXPECT_TRUE(threadEnded);
        }
        worker.reset();
        EXPECT_TRUE(threadEnded);
    }
}

} // namespace
