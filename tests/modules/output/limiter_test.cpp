// The output level limiter's DSP: transparency below the threshold, the ceiling above it, the on/off fade and the
// LEDs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "duredod4/modules/output_level_limiter.h"

namespace
{

constexpr float kRate = 48000.0f;
constexpr std::size_t kBlock = 24;
constexpr float kThreshold = 25.0f * 0.70710677f; // -3 dB of full scale, in patch volts

/** A limiter as the Output module uses it (threshold 2^-0.5), fed from two buffers of its own. */
struct Limiter
{
    nd4::OutputLevelLimiter<2> dsp{kRate};
    nd4::OutputBuffer left;
    nd4::OutputBuffer right;
    std::size_t phase = 0;

    Limiter()
    {
        dsp.inAudio[0].SetSource(&left);
        dsp.inAudio[1].SetSource(&right);
        dsp.inThreshold.value = -0.5f;
    }

    void Constant(float l, float r)
    {
        std::fill(std::begin(left.samples), std::end(left.samples), l);
        std::fill(std::begin(right.samples), std::end(right.samples), r);
        left.MarkWritten();
        right.MarkWritten();
    }

    /** One block of a 1 kHz sine of this amplitude on both sides, the right one inverted. */
    void Sine(float amplitude)
    {
        for (std::size_t i = 0; i < kBlock; ++i, ++phase)
        {
            left.samples[i] = amplitude * std::sin(6.2831853f * 1000.0f * static_cast<float>(phase) / kRate);
            right.samples[i] = -left.samples[i];
        }
        left.MarkWritten();
        right.MarkWritten();
    }

    /** Largest output magnitude of one block. */
    float Run(std::size_t frames = kBlock)
    {
        dsp.Process(frames);
        float peak = 0.0f;
        for (std::size_t i = 0; i < frames; ++i)
        {
            peak = std::max({peak, std::fabs(dsp.outAudio[0].samples[i]), std::fabs(dsp.outAudio[1].samples[i])});
        }
        return peak;
    }
};

} // namespace

TEST(OutputLevelLimiter, LeavesSignalsBelowTheThresholdUntouchedWhetherOnOrOff)
{
    for (float active : {10.0f, 0.0f})
    {
        for (float amplitude : {0.0f, 1.0f, kThreshold * 0.99f})
        {
            SCOPED_TRACE(testing::Message() << "active " << active << ", amplitude " << amplitude);
            Limiter limiter;
            limiter.dsp.inActive.value = active;
            for (int block = 0; block < 400; ++block)
            {
                limiter.Sine(amplitude);
                limiter.Run();
                for (std::size_t i = 0; i < kBlock; ++i)
                {
                    ASSERT_FLOAT_EQ(limiter.dsp.outAudio[0].samples[i], limiter.left.samples[i]);
                    ASSERT_FLOAT_EQ(limiter.dsp.outAudio[1].samples[i], limiter.right.samples[i]);
                }
            }
            EXPECT_EQ(limiter.dsp.outLimiterActiveLed.value, 0.0f);
        }
    }
}

TEST(OutputLevelLimiter, HoldsLoudSignalsAtItsCeiling)
{
    // Full scale on both sides settles where 64:1 puts it: 25 x (25 / threshold)^(-63/64) = 17.77. The envelope
    // ends on the slow release filter, whose single-precision coefficients put its level 0.1 % high.
    Limiter constant;
    constant.Constant(25.0f, 25.0f);
    for (int block = 0; block < 100; ++block)
    {
        constant.Run();
    }
    EXPECT_NEAR(constant.dsp.outAudio[0].samples[kBlock - 1], 17.77366f, 0.02f);
    EXPECT_EQ(constant.dsp.outAudio[1].samples[kBlock - 1], constant.dsp.outAudio[0].samples[kBlock - 1]);
    EXPECT_EQ(constant.dsp.outLimiterActiveLed.value, 10.0f);
    EXPECT_EQ(constant.dsp.outOverLed.value, 0.0f);

    // A sine at twice full scale: once the attack has caught the first peaks, no peak leaves the ceiling's
    // neighbourhood (threshold x (peak / threshold)^(1/64) is 1.6 % above the threshold) and none reaches full
    // scale.
    Limiter sine;
    for (int block = 0; block < 200; ++block)
    {
        sine.Sine(50.0f);
        sine.Run();
    }
    float peak = 0.0f;
    for (int block = 0; block < 400; ++block)
    {
        sine.Sine(50.0f);
        peak = std::max(peak, sine.Run());
    }
    EXPECT_LT(peak, kThreshold * 1.03f);
    EXPECT_GT(peak, kThreshold);
    EXPECT_LT(sine.dsp.outOverLed.value, 10.0f * std::pow(0.996f, 390.0f)) << "nothing over full scale lately";
}

TEST(OutputLevelLimiter, SwitchingFadesOverExactlyOneBlock)
{
    Limiter limiter;
    limiter.Constant(25.0f, 25.0f);
    for (int block = 0; block < 100; ++block)
    {
        limiter.Run();
    }
    const float limited = limiter.dsp.outAudio[0].samples[kBlock - 1];
    ASSERT_LT(limited, 18.0f);

    // Off: from the limited to the untouched signal; on again: back. The envelope keeps following while off.
    struct Step
    {
        float active;
        float from, to;
    };
    for (const Step& step : {Step{0.0f, limited, 25.0f}, Step{10.0f, 25.0f, limited}})
    {
        SCOPED_TRACE(step.active);
        limiter.dsp.inActive.value = step.active;
        limiter.Run();
        for (std::size_t i = 0; i < kBlock; ++i)
        {
            const float h = static_cast<float>(i) / kBlock;
            EXPECT_NEAR(limiter.dsp.outAudio[0].samples[i], step.from + (step.to - step.from) * h, 1e-4f) << i;
        }
        limiter.Run();
        EXPECT_NEAR(limiter.dsp.outAudio[0].samples[0], step.to, 1e-4f);
    }
}

TEST(OutputLevelLimiter, SpikesShowOnTheOverLedAndEmptyBlocksOnlyDecayTheLeds)
{
    Limiter limiter;
    limiter.Constant(0.0f, 0.0f);
    limiter.left.samples[5] = 100.0f;
    limiter.Run();
    // No look-ahead, and the attack is too slow to catch a single sample.
    EXPECT_EQ(limiter.dsp.outAudio[0].samples[5], 100.0f);
    EXPECT_EQ(limiter.dsp.outOverLed.value, 10.0f);
    EXPECT_EQ(limiter.dsp.outLimiterActiveLed.value, 0.0f);

    limiter.dsp.outAudio[0].samples[0] = -7.0f;
    limiter.Run(0);
    EXPECT_EQ(limiter.dsp.outAudio[0].samples[0], -7.0f);
    EXPECT_FLOAT_EQ(limiter.dsp.outOverLed.value, 9.96f);
}
