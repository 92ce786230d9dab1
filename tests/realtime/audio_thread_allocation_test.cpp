// The audio thread renders while another thread rewires the graph; not one of its calls may touch the heap.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "allocation_guard.h"
#include "core/graph/concurrent_rewiring.h"

TEST(AllocationGuard, CountsGuardedHeapCallsOnly)
{
    // Through volatile pointers, so the optimiser cannot drop the calls.
    void* (*volatile allocate)(std::size_t) = std::malloc;
    void (*volatile release)(void*) = std::free;
    void* (*volatile allocateObject)(std::size_t) = ::operator new;

    const std::size_t before = realtime::AllocationGuard::Violations();
    release(allocate(16));
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
    {
        realtime::AllocationGuard guard;
        void* block = allocate(16);
        release(block);
        ::operator delete(allocateObject(8)); // operator new ends in malloc too
    }
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before + 4);
}

TEST(AudioThread, NeverTouchesTheHeapWhileTheGraphIsRewired)
{
    const std::size_t before = realtime::AllocationGuard::Violations();
    const GraphTest::RewiringResult result = GraphTest::RunConcurrentRewiring(20000, 5000, [](auto call) {
        realtime::AllocationGuard guard;
        call();
    });
    EXPECT_EQ(realtime::AllocationGuard::Violations(), before);
    EXPECT_GT(result.blocksRendered, 20000u);
    EXPECT_GE(result.edits, 5000u);
    EXPECT_GT(result.modulesReleased, 0u);
}
