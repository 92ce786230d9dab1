/*
 * Checks the level and clip flag of OutputMeter, and the hard and soft limits of ClipOutput.
 */
#include <gtest/gtest.h>

#include <vector>

#include "product_common/synth_controller/output_meter.h"

TEST(OutputMeter, SilenceReadsFarDownAndFullScaleClips)
{
    OutputMeter meter;
    meter.Reset(48000.0f);
    std::vector<float> block(512, 0.0f);
    meter.Process(block.data(), block.size());
    EXPECT_LT(meter.GetLevel(), -150.0f); // only the meter's tiny bias is left
    EXPECT_FALSE(meter.IsClipping());

    std::fill(block.begin(), block.end(), 1.05f); // a little over full scale
    // 200 blocks of 512 samples are about 2.1 seconds at 48 kHz, which gives the level time to
    // rise to its cap.
    for (int i = 0; i < 200; ++i)
        meter.Process(block.data(), block.size());
    EXPECT_EQ(meter.GetLevel(), 20.0f); // capped
    EXPECT_TRUE(meter.IsClipping());

    meter.Reset(48000.0f);
    // Reset() starts the level at -100, above what processed silence reads.
    EXPECT_EQ(meter.GetLevel(), -100.0f);
    EXPECT_FALSE(meter.IsClipping());
}

TEST(ClipOutput, HardClampAndSoftCurve)
{
    struct Case
    {
        float in;
        bool soft;
        // The soft curve leaves 0.7 unchanged, bends 1.0 down to 0.8734 and nears 1.0 for huge
        // input, mirrored for negative samples.
        float out;
    } cases[] = {{1.5f, false, 0.99999f}, {-2.0f, false, -0.99999f}, {0.5f, false, 0.5f},  {0.7f, true, 0.7f},
                 {1.0f, true, 0.8734f},   {-1.0f, true, -0.8734f},   {100.0f, true, 1.0f}, {-0.3f, true, -0.3f}};
    for (const Case& c : cases)
    {
        float block[3] = {c.in, c.in, c.in};
        ClipOutput(block, 3, c.soft);
        for (float x : block)
            EXPECT_NEAR(x, c.out, 1e-4f) << c.in << (c.soft ? " soft" : " hard");
    }
}
