// The Input module meters both sides in one vector loop; each meter must end every block exactly where its own
// scalar loop (kept as reference_input_level_meter) would, whatever it is fed.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "duredod4/blocks/input_level_meter.h"
#include "duredod4/duredod4.h"
#include "modules/effect_kernels/reference_input_level_meter.h"

namespace
{

// Compares bit patterns instead of values: a NaN matches a NaN with the same bits, while +0 and -0
// count as different. Plain == would decide both the other way.
bool Same(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Covers the three values a meter carries from block to block, plus the flag and the level derived
// from them. The coefficients are left out; a wrong one shows up through the state once there is
// signal.
bool SameState(const nd4::InputLevelMeter& got, const nd4::reference::InputLevelMeter& want)
{
    return Same(got.meanSquare, want.meanSquare) && Same(got.peakIntegrator, want.peakIntegrator) &&
           Same(got.peakEnvelope, want.peakEnvelope) && got.over == want.over &&
           Same(got.LevelDb(), want.LevelDb());
}

} // namespace

TEST(LevelMeterLanes, BothSidesEndWhereTheirOwnLoopsWould)
{
    // Left and right get different signals (one may be silent), so the lanes never happen to agree.
    struct Case
    {
        const char* name;
        // Peak on the patch scale. The reference multiplies by 0.04, so 30 becomes 1.2, above the
        // over threshold of 1, while 120 is first cut to 75 and becomes 3.
        float leftLevel;
        float rightLevel;
        bool bursts;
        bool nonFinite;
        float rates[2];
    };
    const Case cases[] = {
        {"silence", 0.0f, 0.0f, false, false, {44100.0f, 44100.0f}},
        {"drum hits on the left only", 30.0f, 0.0f, true, false, {44100.0f, 44100.0f}},
        {"noise past full scale and the limit", 120.0f, 10.0f, false, false, {48000.0f, 48000.0f}},
        {"NaN and infinities among drum hits", 20.0f, 40.0f, true, true, {44100.0f, 96000.0f}},
        {"rate change mid-run", 5.0f, 50.0f, true, false, {22050.0f, 192000.0f}},
    };
    constexpr std::size_t kBlocks = 4000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        nd4::InputLevelMeter gotLeft, gotRight;
        nd4::reference::InputLevelMeter wantLeft, wantRight;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_int_distribution<std::size_t> blockLength(0, nd4::kAudioBufferSize);
        std::vector<float> left(nd4::kAudioBufferSize), right(nd4::kAudioBufferSize);
        float envelope = 0.0f;
        std::size_t frame = 0;
        std::size_t mismatches = 0;
        for (std::size_t b = 0; b < kBlocks; ++b)
        {
            // Setup clears the state as well as setting coefficients, so the second half starts
            // from zero even where both rates are equal. All four meters must be set up at the
            // same block.
            if (b == 0 || b == kBlocks / 2)
            {
                const float rate = c.rates[b == 0 ? 0 : 1];
                gotLeft.Setup(rate);
                gotRight.Setup(rate);
                wantLeft.Setup(rate);
                wantRight.Setup(rate);
            }
            // Each third block, starting with the first, gets a random length. The distribution
            // includes both ends, so empty blocks can occur and the longest still fits the
            // vectors.
            const std::size_t n = b % 3 == 0 ? blockLength(random) : 22;
            for (std::size_t i = 0; i < n; ++i, ++frame)
            {
                // The frame count runs on across blocks, so a hit starts each 9000 frames wherever
                // the block borders fall, and decays to about 0.002 before the next one.
                envelope = c.bursts ? (frame % 9000 == 0 ? 1.0f : envelope * 0.9993f) : 1.0f;
                left[i] = c.leftLevel * envelope * unit(random);
                right[i] = c.rightLevel * envelope * unit(random);
                // Because 997 is odd, the infinity changes sign from one hit to the next: frame 0
                // gives plus, 997 minus, 1994 plus.
                if (c.nonFinite && frame % 997 == 0)
                {
                    left[i] = std::numeric_limits<float>::quiet_NaN();
                    right[i] = frame % 2 == 0 ? std::numeric_limits<float>::infinity()
                                              : -std::numeric_limits<float>::infinity();
                }
            }
            nd4::ProcessStereo(gotLeft, left.data(), gotRight, right.data(), n);
            wantLeft.Process(left.data(), n);
            wantRight.Process(right.data(), n);
            // Checked after each block, empty ones included, and counted so that a failing case
            // reports one total instead of thousands of lines.
            mismatches += SameState(gotLeft, wantLeft) ? 0 : 1;
            mismatches += SameState(gotRight, wantRight) ? 0 : 1;
        }
        EXPECT_EQ(mismatches, 0u);
        // Guards against a run that agrees merely because nothing happened. It looks at the
        // reference as the last block left it; the slow release keeps the envelope up between
        // hits.
        if (c.leftLevel >= 30.0f)
        {
            EXPECT_TRUE(wantLeft.over || wantLeft.peakEnvelope > 0.1f) << "the case reaches the peak detector";
        }
    }
}
