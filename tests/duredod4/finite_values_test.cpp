// The finite-sample check that input gathering runs on every directly read buffer.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "duredod4/blocks/finite_fallback.h"

TEST(AllFinite, FindsOneBadSampleAtAnyPositionOfAnyLength)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // Lengths around the four-sample groups, so that every position of the groups and of the tail is tried.
    for (std::size_t n = 0; n <= 13; ++n)
    {
        std::vector<float> samples(n + 1, 1.0f);
        samples[n] = bad[0]; // just past the end: never read
        EXPECT_TRUE(nd4::AllFinite(samples.data(), n)) << n;
        for (std::size_t at = 0; at < n; ++at)
        {
            for (float value : bad)
            {
                samples[at] = value;
                EXPECT_FALSE(nd4::AllFinite(samples.data(), n)) << n << " " << at << " " << value;
                samples[at] = std::numeric_limits<float>::max(); // the largest finite value passes
            }
            EXPECT_TRUE(nd4::AllFinite(samples.data(), n)) << n << " " << at;
        }
    }
}
