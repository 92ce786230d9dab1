// The state-variable filter's responses measured from its outputs: the four outputs at and above the cutoff, Q,
// the main output's blend, the regulated self-oscillation, the cutoff limit and update, the clip LED.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "duredod4/modules/state_variable_filter.h"
#include "modules/ladder_and_svf/ladder_and_svf_rig.h"

using namespace LadderAndSvfTest;

namespace
{

constexpr float kRate = 48000.0f;
constexpr float kCutoffVolts = 2.0f;

} // namespace

TEST(StateVariableFilter, FourOutputsAtTheCutoffAndAnOctaveAbove)
{
    // Q -0.5 is a Butterworth first section (damping sqrt 2); the second section has damping 1.
    struct Case
    {
        double multiple;
        double lowpass4; // second section after the first
        double highpass;
        double bandpass;
        double notch;
    };
    // At w times the cutoff the first section divides by |1 - w^2 + j sqrt(2) w| (sqrt 17 at an octave), the
    // second by |1 - w^2 + j w| (sqrt 13).
    const double first = std::sqrt(17.0);
    const Case cases[] = {
        {1.0, std::sqrt(0.5), std::sqrt(0.5), std::sqrt(0.5), 0.0},
        {2.0, 1.0 / first / std::sqrt(13.0), 4.0 / first, 2.0 / first, 3.0 / first},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.multiple);
        nd4::StateVariableFilter f(kRate);
        f.inCutoff.value = kCutoffVolts;
        f.inQ.value = -0.5f;
        const std::vector<double> gains =
            SineGains(f, f.inAudio, {&f.outLowpass, &f.outHighpass, &f.outBandpass, &f.outNotch},
                      VoltsToHz(kCutoffVolts) * c.multiple, 1.0f);
        // The bilinear transform bends the response a little an octave above the cutoff.
        EXPECT_NEAR(gains[0], c.lowpass4, 0.03 * c.lowpass4);
        EXPECT_NEAR(gains[1], c.highpass, 0.01);
        EXPECT_NEAR(gains[2], c.bandpass, 0.01);
        EXPECT_NEAR(gains[3], c.notch, 0.01);
    }
}

TEST(StateVariableFilter, QSetsTheDampingAndThePeakAtTheCutoff)
{
    struct Case
    {
        float q;
        double bandpassPeak; // 1 / damping, damping 1 / 2^q
    };
    const Case cases[] = {
        {-0.5f, std::sqrt(0.5)}, // Butterworth
        {-5.0f, 1.0 / 32.0},
        {-9.0f, 1.0 / 32.0}, // Q stops at -5
        {0.0f, 1.0},
        {5.0f, 32.0},
        {6.0f, 128.0}, // above 5 the exponent runs (q - 5)^2 + q
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.q);
        nd4::StateVariableFilter f(kRate);
        f.inCutoff.value = kCutoffVolts;
        f.inQ.value = c.q;
        const double gain =
            SineGains(f, f.inAudio, {&f.outBandpass}, VoltsToHz(kCutoffVolts), 0.05f, c.q > 5.0f ? 1.0 : 0.5)[0];
        EXPECT_NEAR(gain, c.bandpassPeak, 0.01 * c.bandpassPeak);
    }
}

TEST(StateVariableFilter, MainOutputBlendsLowpassHighpassAndBandpass)
{
    struct Case
    {
        float lphp;
        float bpMix;
        // main = a x notch + b x highpass + d x bandpass (notch = lowpass + highpass)
        float notchShare;
        float highpassShare;
        float bandpassShare;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, -1.0f, 0.0f},  // the first section's low-pass
        {5.0f, 0.0f, 1.0f, 0.0f, 0.0f},   // low-pass + high-pass
        {10.0f, 0.0f, 0.0f, 1.0f, 0.0f},  // high-pass
        {20.0f, 0.0f, 0.0f, 1.0f, 0.0f},  // held at 10
        {2.5f, 0.0f, 1.0f, -0.75f, 0.0f}, // low-pass + 0.25 high-pass
        {10.0f, 1.0f, 0.0f, 0.0f, 1.0f},  // band-pass only
        {10.0f, 0.5f, 0.0f, 0.5f, 0.5f},  // halfway to the band-pass
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "LP/HP " << c.lphp << ", BP " << c.bpMix);
        nd4::StateVariableFilter f(kRate);
        f.inCutoff.value = kCutoffVolts;
        f.inQ.value = 1.0f;
        f.inLPHPMix.value = c.lphp;
        f.inBPMix.value = c.bpMix;
        SineGains(f, f.inAudio, {&f.outHighpass, &f.outBandpass, &f.outNotch}, 700.0, 3.0f, 0.05);
        for (std::size_t i = 0; i < BlockLength(kRate); ++i)
        {
            const float expected = c.notchShare * f.outNotch.samples[i] + c.highpassShare * f.outHighpass.samples[i] +
                                   c.bandpassShare * f.outBandpass.samples[i];
            EXPECT_NEAR(f.outAudio.samples[i], expected, 1e-4f);
        }
    }
}

TEST(StateVariableFilter, TheBlendMovesAcrossTheBlock)
{
    nd4::StateVariableFilter f(kRate);
    f.inCutoff.value = kCutoffVolts;
    f.inLPHPMix.value = 0.0f;
    const OutputReaders readers({&f.outHighpass, &f.outNotch});
    SineGains(f, f.inAudio, {}, 700.0, 3.0f, 0.05);

    // From low-pass to high-pass: the first sample still has the previous blend, the last is nearly the new one.
    f.inLPHPMix.value = 10.0f;
    Source input(3.0f);
    f.inAudio.SetSource(&input.buffer);
    const std::size_t n = BlockLength(kRate);
    f.Process(n);
    EXPECT_NEAR(f.outAudio.samples[0], f.outNotch.samples[0] - f.outHighpass.samples[0], 1e-4f);
    const float last = f.outAudio.samples[n - 1];
    const float target = f.outHighpass.samples[n - 1];
    EXPECT_NEAR(last, target, 0.2f * std::fabs(target) + 1e-3f);
    f.Process(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        EXPECT_NEAR(f.outAudio.samples[i], f.outHighpass.samples[i], 1e-5f);
    }
}

TEST(StateVariableFilter, TopOfTheQRangeOscillatesAtTheCutoffAndRegulatesItsLevel)
{
    for (float rate : {22050.0f, 48000.0f, 192000.0f})
    {
        SCOPED_TRACE(rate);
        nd4::StateVariableFilter f(rate);
        f.inCutoff.value = kCutoffVolts;
        f.inQ.value = 7.0f;
        // The kick starts the oscillation from silence.
        const std::vector<float> out = Collect(f, f.outBandpass, static_cast<std::size_t>(3.0f / 0.0005f));
        EXPECT_NEAR(OscillationHz(out, rate), VoltsToHz(kCutoffVolts), 0.005 * VoltsToHz(kCutoffVolts));
        // Loud: the feedback gain has settled at its smallest target, and the saturator holds the level.
        EXPECT_GE(f.GetBandpassEnergy(), 5.0f);
        EXPECT_NEAR(f.GetRegulationGain(), 0.0005f, 0.0001f);
        const double peak = SettledPeak(out);
        EXPECT_GT(peak, 10.0);
        EXPECT_LE(peak, 20.0);

        // Below the top of the range what is left fades out.
        f.inQ.value = 0.0f;
        const std::vector<float> after = Collect(f, f.outBandpass, static_cast<std::size_t>(1.0f / 0.0005f));
        EXPECT_LT(SettledPeak(after), 1e-3);
        EXPECT_EQ(f.GetRegulationGain(), 0.0f);
    }
}

TEST(StateVariableFilter, CutoffIsHeldBelowTheRateAndItsCoefficientBelowTheCeiling)
{
    for (float rate : {22050.0f, 48000.0f})
    {
        SCOPED_TRACE(rate);
        nd4::StateVariableFilter held(rate);
        nd4::StateVariableFilter beyond(rate);
        held.inCutoff.value = 7.0f; // already above 0.495 of either rate
        beyond.inCutoff.value = 12.0f;
        Source input(1.0f);
        held.inAudio.SetSource(&input.buffer);
        beyond.inAudio.SetSource(&input.buffer);
        for (int b = 0; b < 20; ++b)
        {
            input.Fill(b % 2 == 0 ? 1.0f : -1.0f);
            held.Process(BlockLength(rate));
            beyond.Process(BlockLength(rate));
            for (std::size_t i = 0; i < BlockLength(rate); ++i)
            {
                ASSERT_EQ(held.outHighpass.samples[i], beyond.outHighpass.samples[i]);
                ASSERT_TRUE(std::isfinite(held.outLowpass.samples[i]));
            }
        }
    }
}

TEST(StateVariableFilter, ACutoffChangeTakesEffectInTheSameBlock)
{
    nd4::StateVariableFilter moved(kRate);
    nd4::StateVariableFilter fresh(kRate);
    moved.inCutoff.value = 0.0f;
    fresh.inCutoff.value = 3.0f;
    Collect(moved, moved.outBandpass, 4);
    Collect(fresh, fresh.outBandpass, 4);

    moved.inCutoff.value = 3.0f;
    Source impulse(0.0f);
    impulse.buffer.samples[0] = 1.0f;
    impulse.buffer.silentPrefix = 0;
    moved.inAudio.SetSource(&impulse.buffer);
    fresh.inAudio.SetSource(&impulse.buffer);
    moved.Process(BlockLength(kRate));
    fresh.Process(BlockLength(kRate));
    for (std::size_t i = 0; i < BlockLength(kRate); ++i)
    {
        EXPECT_NEAR(moved.outBandpass.samples[i], fresh.outBandpass.samples[i], 1e-6f);
    }
}

TEST(StateVariableFilter, ClipLedShowsHowFarTheBandpassWasDrivenPastTenVolts)
{
    nd4::StateVariableFilter f(kRate);
    f.inCutoff.value = kCutoffVolts;
    f.inQ.value = -0.5f;
    SineGains(f, f.inAudio, {&f.outBandpass}, VoltsToHz(kCutoffVolts), 10.0f, 0.1); // 7.1 V on the band-pass
    EXPECT_EQ(f.outFilterClip.value, 0.0f);

    const double gain = SineGains(f, f.inAudio, {&f.outBandpass}, VoltsToHz(kCutoffVolts), 40.0f, 0.1)[0];
    EXPECT_LT(gain * 40.0, 20.0); // the saturator tends to 20 V
    const float lit = f.outFilterClip.value;
    EXPECT_GT(lit, 2.0f);
    EXPECT_LE(lit, 10.0f);

    // The alternate entry clears the sections and lets the LED fall one block.
    f.ProcessAlternate(BlockLength(kRate));
    EXPECT_FLOAT_EQ(f.outFilterClip.value, 0.996f * lit);
    f.Process(BlockLength(kRate));
    EXPECT_EQ(f.outBandpass.samples[0], 0.0f);
}
