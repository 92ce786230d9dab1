/*
 * Runs the shared rewiring scenario with plain calls and checks that blocks, edits and module
 * releases really happened.
 */
#include <gtest/gtest.h>

#include "core/graph/concurrent_rewiring.h"

TEST(ConcurrentRewiring, RenderingSurvivesEveryKindOfEditFromAnotherThread)
{
    const GraphTest::RewiringResult result = GraphTest::RunConcurrentRewiring(4000, 500, [](auto call) { call(); });
    EXPECT_GT(result.blocksRendered, 4000u);
    EXPECT_GE(result.edits, 500u);
    EXPECT_GT(result.modulesReleased, 0u);
}
