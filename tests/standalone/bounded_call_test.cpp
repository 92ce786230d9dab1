// A call that may never return is waited for a bounded time; while it overstays, no further call is made; once it
// has ended, calls are made and waited for again, and what the call wrote is seen by the caller.

#include "standalone/bounded_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace
{

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(BoundedCall, AnOverstayingCallIsLeftAndHoldsBackTheNextUntilItEnds)
{
    orx::BoundedCall calls(milliseconds(200));
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();

    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(calls.run([released] { released.wait(); }));
    EXPECT_GE(Clock::now() - start, milliseconds(200));
    EXPECT_LT(Clock::now() - start, milliseconds(5000)) << "the wait was not bounded";
    EXPECT_TRUE(calls.waiting());

    // Not made while the first waits: it would only wait behind it.
    auto made = std::make_shared<std::atomic<int>>(0);
    const Clock::time_point second = Clock::now();
    EXPECT_FALSE(calls.run([made] { ++*made; }));
    EXPECT_LT(Clock::now() - second, milliseconds(100)) << "a call was waited for behind one that overstays";

    release->set_value();
    const Clock::time_point end = Clock::now() + milliseconds(10000);
    while (calls.waiting() && Clock::now() < end)
        std::this_thread::sleep_for(milliseconds(5));
    ASSERT_FALSE(calls.waiting()) << "the call that overstayed never counted as ended";

    // An ending call is waited for only as long as it takes, and what it did is there for the caller.
    orx::BoundedCall patient(milliseconds(20000));
    int written = 0;
    const Clock::time_point quick = Clock::now();
    EXPECT_TRUE(patient.run([&written] { written = 42; }));
    EXPECT_LT(Clock::now() - quick, milliseconds(5000));
    EXPECT_EQ(written, 42);
    EXPECT_TRUE(calls.run([made] { ++*made; }));
    EXPECT_EQ(made->load(), 1);
}

} // namespace
