// The noise source on its own: level statistics, tick rate, density, the CV stream and the resonance limit.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "duredod4/modules/noise_source.h"
#include "modules/oscillators/signal_analysis.h"

using namespace OscillatorsTest;

namespace
{

constexpr double kUniformSpread = 2.8867513; // 10 V / sqrt(12): values uniform in -5..5 V

std::unique_ptr<nd4::NoiseSource> Make(float rate, std::uint32_t seed = 1234)
{
    auto dsp = std::make_unique<nd4::NoiseSource>(rate);
    dsp->SeedGenerator(seed);
    return dsp;
}

/** CV values of `blocks` engine blocks. */
std::vector<float> RenderCV(nd4::NoiseSource& dsp, std::size_t blocks)
{
    const std::size_t block = BlockLength(dsp.sampleRate);
    std::vector<float> values;
    for (std::size_t b = 0; b < blocks; ++b)
    {
        dsp.Process(block);
        values.push_back(dsp.outNoiseCV.value);
    }
    return values;
}

/** Samples that step by more than `jump` from the one before: new held values, at density 10. */
std::size_t CountJumps(const std::vector<float>& x, float jump)
{
    std::size_t count = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
    {
        count += std::fabs(x[i] - x[i - 1]) > jump ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(NoiseSource, DefaultNoiseIsUniformAroundZeroScaledByTheLevel)
{
    struct Case
    {
        float level;
        double gain;
    };
    const Case cases[] = {{0.0f, 1.0}, {-3.321928f, 0.1}, {3.321928f, 10.0}};
    for (float rate : kRates)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, level " << c.level);
            auto dsp = Make(rate);
            dsp->inOutputLevel.value = c.level;
            const Moments audio = MeanAndSpread(Render(*dsp, dsp->outNoise, static_cast<std::size_t>(rate)));
            EXPECT_NEAR(audio.mean, 0.0, 0.03 * c.gain);
            EXPECT_NEAR(audio.spread, kUniformSpread * c.gain, 0.03 * kUniformSpread * c.gain);

            // One CV value per block, an event in every block at density 10.
            const Moments cv = MeanAndSpread(RenderCV(*dsp, 20000));
            EXPECT_NEAR(cv.mean, 0.0, 0.1 * c.gain);
            EXPECT_NEAR(cv.spread, kUniformSpread * c.gain, 0.03 * kUniformSpread * c.gain);
        }
    }
}

TEST(NoiseSource, NewValuesArriveAtFortyKilohertzOrAtMostPointNineFivePerSample)
{
    struct Case
    {
        float rate;
        double perSecond;
    };
    const Case cases[] = {{44100.0f, 40000.0}, {48000.0f, 40000.0}, {22050.0f, 20947.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        auto dsp = Make(c.rate);
        const std::vector<float> out = Render(*dsp, dsp->outNoise, static_cast<std::size_t>(c.rate));
        // Between ticks the 8 Hz high-pass moves the output by a few millivolts; a new value moves it by volts,
        // except for the few draws that land next to the last one.
        EXPECT_NEAR(static_cast<double>(CountJumps(out, 0.02f)), c.perSecond * 0.996, c.perSecond * 0.01);
    }
}

TEST(NoiseSource, DensityZeroLeavesAboutOneEventPerSecondInEachStream)
{
    auto dsp = Make(44100.0f, 99);
    dsp->inDensity.value = 0.0f;
    std::size_t audioEvents = 0;
    std::size_t cvEvents = 0;
    bool quiet = true;
    for (std::size_t b = 0; b < 2005 * 60; ++b) // one minute of 22-sample blocks
    {
        dsp->Process(22);
        for (std::size_t i = 0; i < 22; ++i)
        {
            const bool loud = std::fabs(dsp->outNoise.samples[i]) > 0.05f;
            audioEvents += loud && quiet ? 1 : 0;
            quiet = !loud;
        }
        cvEvents += dsp->outNoiseCV.value != 0.0f ? 1 : 0;
    }
    // Poisson counts around 54 (40000 ticks x 1/44100 a second) and 60 (one per 2004.5 blocks a second).
    EXPECT_NEAR(static_cast<double>(audioEvents), 54.4, 25.0);
    EXPECT_NEAR(static_cast<double>(cvEvents), 60.0, 25.0);
}

TEST(NoiseSource, LevelChangesRampAcrossOneBlock)
{
    auto steady = Make(44100.0f, 7);
    auto ramped = Make(44100.0f, 7);
    steady->Process(22);
    ramped->Process(22);
    ramped->inOutputLevel.value = 3.321928f; // gain 10
    steady->Process(22);
    ramped->Process(22);
    for (std::size_t i = 0; i < 22; ++i)
    {
        const float gain = 1.0f + 9.0f * static_cast<float>(i) / 22.0f;
        EXPECT_NEAR(ramped->outNoise.samples[i], steady->outNoise.samples[i] * gain, 1e-4f) << i;
    }
    EXPECT_NEAR(ramped->outNoiseCV.value, steady->outNoiseCV.value * 10.0f, 1e-3f);
}

TEST(NoiseSource, FiltersFollowTheirBypassLimitsAndStayBoundedAtMaximumQ)
{
    auto dsp = Make(44100.0f);
    dsp->inHighpassFreq.value = -5.0313597f; // 8 Hz: the CV high-pass (below 8.001 Hz) is bypassed
    dsp->Process(22);
    EXPECT_GT(dsp->GetAudioHighpass().g, 0.0f);
    EXPECT_EQ(dsp->GetCVHighpass().g, 0.0f);

    dsp->inHighpassFreq.value = 0.0f;
    dsp->inHighpassQ.value = 9.0f; // Q 512
    dsp->inLowpassFreq.value = 2.0f;
    dsp->inLowpassQ.value = 9.0f;
    float audioPeak = 0.0f;
    float cvPeak = 0.0f;
    for (std::size_t b = 0; b < 2005 * 5; ++b)
    {
        dsp->Process(22);
        for (std::size_t i = 0; i < 22; ++i)
        {
            ASSERT_TRUE(std::isfinite(dsp->outNoise.samples[i]));
            audioPeak = std::max(audioPeak, std::fabs(dsp->outNoise.samples[i]));
        }
        ASSERT_TRUE(std::isfinite(dsp->outNoiseCV.value));
        cvPeak = std::max(cvPeak, std::fabs(dsp->outNoiseCV.value));
    }
    // The band-pass states are held at 10 V (audio, smoothly) and 5 V (CV, hard); unheld, Q 512 rings far higher.
    EXPECT_LT(audioPeak, 25.0f);
    EXPECT_LT(cvPeak, 25.0f);
}

TEST(NoiseSource, EveryInstanceDrawsItsOwnSequence)
{
    nd4::NoiseSource first(44100.0f);
    nd4::NoiseSource second(44100.0f);
    first.Process(22);
    second.Process(22);
    EXPECT_NE(std::vector<float>(first.outNoise.samples, first.outNoise.samples + 22),
              std::vector<float>(second.outNoise.samples, second.outNoise.samples + 22));
    EXPECT_FLOAT_EQ(first.GetTickIncrement(), 40000.0f / 44100.0f);
}
