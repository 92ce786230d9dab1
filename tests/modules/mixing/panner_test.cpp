// The panner: its three laws at the outputs, the law selector and LEDs, the audio-rate modulation and the ramp.

#include <gtest/gtest.h>

#include <cmath>

#include "duredod4/modules/panner.h"
#include "modules/mixing/mixing_rig.h"

using namespace MixingTest;

namespace
{

// Drives a panner directly, without the engine, with a constant input of 1, so each output sample
// equals the gain of its side. Tests set the control values, call Process for a block and read the
// samples back through L and R. These default to the last frame, while the ramp test passes a
// frame index to follow the gain through the block.
struct PannerFixture
{
    nd4::Panner panner{kRate};
    Source input{1.0f};

    PannerFixture() { input.Feed(panner.inAudio); }

    float L(std::size_t k = kBlock - 1) const { return panner.outAudio[0].samples[k]; }
    float R(std::size_t k = kBlock - 1) const { return panner.outAudio[1].samples[k]; }
};

} // namespace

TEST(Panner, ThreeLawsAtTheOutputs)
{
    struct Case
    {
        float curve;
        float pan;
        float left;
        float right;
    };
    // At the centre the laws give 0.5, 0.7071 and 1 per side. Law 2 lowers only the side panned
    // away from: pan -2.5 leaves left at 1 and takes right to 0.5. Pans past 5 give the same
    // result as 5.
    const Case cases[] = {
        {0.0f, 0.0f, 0.5f, 0.5f},
        {1.0f, 0.0f, 0.70710677f, 0.70710677f},
        {2.0f, 0.0f, 1.0f, 1.0f},
        {0.0f, 5.0f, 0.0f, 1.0f},
        {0.0f, 8.0f, 0.0f, 1.0f},
        {1.0f, 8.0f, 0.0f, 1.0f},
        {1.0f, -5.0f, 1.0f, 0.0f},
        {2.0f, 5.0f, 0.0f, 1.0f},
        {2.0f, 9.0f, 0.0f, 1.0f},
        {2.0f, -2.5f, 1.0f, 0.5f},
        {0.0f, 2.5f, 0.25f, 0.75f},
        {0.49f, 2.5f, 0.25f, 0.75f}, // selector: nearest law, halves up
        {0.5f, 0.0f, 0.70710677f, 0.70710677f},
        {1.5f, 0.0f, 1.0f, 1.0f},
        {-3.0f, 0.0f, 0.5f, 0.5f},
        {7.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " pan " << c.pan);
        // A new panner for each row means the first block starts at the set pan, with no ramp from
        // the previous row.
        PannerFixture x;
        x.panner.inPanCurve.value = c.curve;
        x.panner.inPan.value = c.pan;
        x.panner.Process(kBlock);
        EXPECT_NEAR(x.L(), c.left, 1e-6f);
        EXPECT_NEAR(x.R(), c.right, 1e-6f);
        const int law = nd4::Panner::LawOf(c.curve);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(x.panner.outPanCurveLed[static_cast<std::size_t>(k)].value, k == law ? 10.0f : 0.0f);
        }
    }
}

TEST(Panner, UnconnectedModulationLeavesTheOutputUnlimited)
{
    PannerFixture x;
    x.input.Fill([](std::size_t) { return 30.0f; });
    x.panner.inPanCurve.value = 0.0f;
    x.panner.Process(kBlock);
    // Law 0 halves the input of 30 at the centre.
    EXPECT_EQ(x.L(), 15.0f);
    EXPECT_EQ(x.R(), 15.0f);
}

TEST(Panner, AudioModulationShiftsTheGainsWithinZeroToOne)
{
    struct Case
    {
        float curve;
        float modulation;
        float left;
        float right;
    };
    // With law 0, a modulation of 2.5 moves the right gain from 0.5 to 0.75, and 10 stops at 0 and
    // 1.
    const Case cases[] = {
        {0.0f, 10.0f, 0.0f, 1.0f}, {0.0f, -10.0f, 1.0f, 0.0f}, {0.0f, 2.5f, 0.25f, 0.75f},
        {1.0f, 5.0f, 0.0f, 1.0f},  {0.0f, 0.0f, 0.5f, 0.5f}, // connected but silent: the plain gains
        {2.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " modulation " << c.modulation);
        PannerFixture x;
        Source modulation(c.modulation);
        modulation.Feed(x.panner.inAudioModulation);
        x.panner.inPanCurve.value = c.curve;
        x.panner.Process(kBlock);
        EXPECT_NEAR(x.L(), c.left, 1e-6f);
        EXPECT_NEAR(x.R(), c.right, 1e-6f);
    }
}

TEST(Panner, PanChangesRampOverOneBlock)
{
    PannerFixture x;
    x.panner.inPanCurve.value = 0.0f;
    // This block establishes pan 0 as the starting point of the ramp.
    x.panner.Process(kBlock);
    x.panner.inPan.value = 5.0f;
    x.panner.Process(kBlock);
    for (std::size_t k = 0; k < kBlock; ++k)
    {
        // Frame 0 still has the old gain of 0.5 and the last frame is one step short of 1; the
        // target is reached at frame 0 of the next block.
        EXPECT_NEAR(x.R(k), 0.5f + 0.5f * static_cast<float>(k) / kBlock, 1e-6f) << k;
    }
    x.panner.Process(kBlock);
    EXPECT_EQ(x.R(0), 1.0f);
}
