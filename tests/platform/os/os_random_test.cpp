/*
 * Draws sixteen 32-bit seeds and accepts at most one repeat among them.
 */
#include "platform/os/os_random.h"

#include <gtest/gtest.h>
#include <set>

TEST(SecureRandom, SeedsDiffer)
{
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 16; ++i)
        seen.insert(kx4::os::SecureRandom32());
    EXPECT_GT(seen.size(), 14u);
}
