// The watch over the tests' waits: a wait stuck in a message that never returns ends the test soon after its time,
// saying what is stuck and where every thread stood, rather than holding it until ctest's timeout says nothing.

#include "wait_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace standalone_test
{
namespace
{

/** A message of the program that never returns; its name is what the stacks must show. */
[[gnu::noinline]] void MessageThatNeverReturns()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

TEST(WaitWatch, AStuckWaitEndsTheTestWithEveryThreadsStack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const WaitWatch watch("a wait of 100 ms", 100, 400);
            MessageThatNeverReturns();
        },
        ::testing::ExitedWithCode(1),
        "WaitWatch.AStuckWaitEndsTheTestWithEveryThreadsStack: a wait of 100 ms is stuck.*MessageThatNeverReturns");
}

// A wait that returns in its time, or within the grace after it, ends nothing, nor does one nested in it; nor does
// one that runs long while the message loop still turns (a modal dialog answered from a timer). The times leave a
// loaded machine room: a thread may stand still for tens of milliseconds there.
TEST(WaitWatch, WaitsThatReturnOrKeepTheLoopTurningEndNothing)
{
    {
        const WaitWatch outer("an outer wait", 5000, 250);
        const WaitWatch inner("an inner wait", 2000, 0);
    }
    {
        const WaitWatch turning("a wait that runs a nested loop", 10, 2000);
        for (int turn = 0; turn < 30; ++turn)
        {
            MessageLoopTurned();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Once the watches' thread has looked again, the watches gone can end nothing more.
    EXPECT_TRUE(WatchesLookedAtAgain(10000)) << "the watches' thread did not look again";
}

} // namespace
} // namespace standalone_test
