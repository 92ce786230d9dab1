// The classic oscillator on its own: start-up samples, pitch and sub-octave, pulse width, hard sync and FM.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "duredod4/modules/classic_oscillator.h"
#include "modules/oscillators/signal_analysis.h"

using namespace OscillatorsTest;

namespace
{

constexpr double kMiddleC = 261.62558;

/** A classic oscillator with its two audio inputs fed from buffers the test fills. */
struct Classic
{
    explicit Classic(float rate) : dsp(std::make_unique<nd4::ClassicOscillator>(rate))
    {
        dsp->inHardSync.SetSource(&sync);
        dsp->inFM.SetSource(&fm);
    }

    std::vector<nd4::OutputBuffer*> Outputs() const
    {
        return {&dsp->outSine, &dsp->outTri, &dsp->outSaw, &dsp->outRect, &dsp->outSub};
    }

    void SetFM(float volts)
    {
        for (float& v : fm.samples)
        {
            v = volts;
        }
        fm.MarkWritten();
    }

    std::unique_ptr<nd4::ClassicOscillator> dsp;
    nd4::OutputBuffer sync;
    nd4::OutputBuffer fm;
};

enum Output
{
    kSine,
    kTri,
    kSaw,
    kRect,
    kSub
};

} // namespace

TEST(ClassicOscillator, DefaultsStartWithTwoZerosThenEachWaveformFromPhaseZero)
{
    for (float rate : kRates)
    {
        SCOPED_TRACE(rate);
        Classic osc(rate);
        const auto out = Render(*osc.dsp, osc.Outputs(), 8);
        const double inc = static_cast<double>(261.62558f) / rate;
        for (const auto& samples : out)
        {
            EXPECT_EQ(samples[0], 0.0f);
            EXPECT_EQ(samples[1], 0.0f);
        }
        for (std::size_t k = 2; k < 8; ++k)
        {
            const double phase = static_cast<double>(k - 1) * inc;
            EXPECT_NEAR(out[kSine][k], 5.0 * std::cos(2.0 * M_PI * phase), 1e-4) << k;
            EXPECT_NEAR(out[kTri][k], 5.0 * (1.0 - 4.0 * phase), 1e-4) << k;
            EXPECT_NEAR(out[kSaw][k], 5.0 * (2.0 * phase - 1.0), 1e-4) << k;
            EXPECT_EQ(out[kRect][k], -5.0f) << k;
            EXPECT_EQ(out[kSub][k], -5.0f) << k;
        }
    }
}

TEST(ClassicOscillator, EveryOutputTracksPitchAndTheSubRunsAnOctaveDown)
{
    const float volts[] = {0.0f, 1.0f, -1.0f, 4.0f, -4.0f};
    for (float rate : kRates)
    {
        for (float v : volts)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << v << " V");
            Classic osc(rate);
            osc.dsp->inModularPitch.value = v;
            auto out = Render(*osc.dsp, osc.Outputs(), static_cast<std::size_t>(rate) + 2);
            const double hz = kMiddleC * std::exp2(static_cast<double>(v));
            for (Output o : {kSine, kTri, kSaw, kRect})
            {
                EXPECT_NEAR(MeasuredFrequency(out[o], rate), hz, hz * 2e-4) << o;
            }
            EXPECT_NEAR(MeasuredFrequency(out[kSub], rate), hz / 2, hz * 1e-4);
            // Counted over one second: rising edges of the pulse and of the sub.
            EXPECT_NEAR(static_cast<double>(RisingCrossings(out[kRect]).size()), hz, 1.0);
            EXPECT_NEAR(static_cast<double>(RisingCrossings(out[kSub]).size()), hz / 2, 1.0);
        }
    }
}

TEST(ClassicOscillator, PulseWidthIsReflectedAndKeptAwayFromTheEdgesAtHighPitch)
{
    // The pulse's mean level gives the low fraction of its cycle: mean = 5 x (1 - 2 x low).
    struct Case
    {
        float pw;
        float hz;
        double low;
    };
    const Case cases[] = {
        {5.0f, 261.62558f, 0.5},  {0.5f, 261.62558f, 0.05}, {9.5f, 261.62558f, 0.95}, {12.0f, 261.62558f, 0.7},
        {-3.0f, 261.62558f, 0.4}, {0.5f, 5512.5f, 0.25},    {0.5f, 11025.0f, 0.5},    {9.5f, 11025.0f, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "PW " << c.pw << " at " << c.hz << " Hz");
        Classic osc(44100.0f);
        osc.dsp->inPulseWidth.value = c.pw;
        osc.dsp->inFrequencyHertz.value = 0.0f;
        osc.dsp->inFrequency.value = std::log2(c.hz / 261.62558f);
        const std::vector<float> rect = Render(*osc.dsp, osc.dsp->outRect, 44100);
        const Moments m = MeanAndSpread(std::vector<float>(rect.begin() + 2, rect.end()));
        EXPECT_NEAR((1.0 - m.mean / 5.0) / 2.0, c.low, 0.003);
    }
    EXPECT_EQ(nd4::ClassicOscillator::ReflectPulseWidth(std::numeric_limits<float>::infinity()), 0.5f);
    EXPECT_NEAR(nd4::ClassicOscillator::ReflectPulseWidth(1e9f), 0.5f, 0.45f); // bounded, no endless reflection
}

TEST(ClassicOscillator, HardSyncRestartsEveryWaveformAtTheSyncCrossing)
{
    // A sync square of 0 / 5 V, high for 100 of every 300 samples, rises through 0.2 V at t = 0.04 of the sample
    // interval every time: every output then repeats every 300 samples, whatever the free-running pitch.
    for (float rate : kRates)
    {
        for (float v : {0.0f, 0.37f, 2.2f})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << v << " V");
            Classic osc(rate);
            osc.dsp->inFrequency.value = v;
            osc.dsp->inPulseWidth.value = 3.0f;
            const std::size_t block = BlockLength(rate);
            auto out = Render(*osc.dsp, osc.Outputs(), 6000, [&](std::size_t start) {
                for (std::size_t i = 0; i < block; ++i)
                {
                    osc.sync.samples[i] = (start + i) % 300 < 200 ? 0.0f : 5.0f;
                }
                osc.sync.MarkWritten();
            });
            for (std::size_t o = 0; o < out.size(); ++o)
            {
                float worst = 0.0f;
                for (std::size_t i = 600; i + 300 < out[o].size(); ++i)
                {
                    worst = std::max(worst, std::fabs(out[o][i] - out[o][i + 300]));
                }
                EXPECT_LT(worst, 1e-3f) << "output " << o;
            }
        }
    }
}

TEST(ClassicOscillator, TheSyncPointIsFoundWithinTheSample)
{
    // The last frame of a block carries the rise; the phase then restarts at (1 - t) x dp.
    struct Case
    {
        float before;
        float after;
        double t;
    };
    const Case cases[] = {
        {0.0f, 5.0f, 0.04}, {0.1f, 0.2f, (0.2 - 0.1f) / (0.2f - 0.1f)}, {-5.0f, 0.2f, (0.2 + 5.0) / (0.2f + 5.0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
        Classic osc(44100.0f);
        const std::size_t block = BlockLength(44100.0f);
        for (float& s : osc.sync.samples)
        {
            s = c.before;
        }
        osc.sync.samples[block - 1] = c.after;
        osc.sync.MarkWritten();
        osc.dsp->Process(block);
        const double dp = static_cast<double>(261.62558f) / 44100.0;
        EXPECT_NEAR(osc.dsp->GetPhase(), (1.0 - c.t) * dp, 1e-12);
        EXPECT_NEAR(osc.dsp->GetSubPhase(), 0.5 * (1.0 - c.t) * dp, 1e-12);
        // Held above the threshold, the input syncs no more.
        for (float& s : osc.sync.samples)
        {
            s = c.after;
        }
        osc.dsp->Process(block);
        EXPECT_NEAR(osc.dsp->GetPhase(), (1.0 - c.t) * dp + static_cast<double>(block) * dp, 1e-9);
    }
}

TEST(ClassicOscillator, FMAmountIsLimitedSoFivePositiveVoltsStayBelowHalfTheRate)
{
    // Phase advance over one block at a constant FM input, in units of the unmodulated increment.
    struct Case
    {
        float pitch;
        float amount;
        float fm;
        double advance; // per sample, relative to inc
    };
    const double incAt13k = 13000.0 / 44100.0;
    const Case cases[] = {
        {0.0f, 10.0f, 5.0f, 6.0},              // amount 1 allowed (limit 16.3)
        {0.0f, 10.0f, -0.5f, 0.5},             //
        {0.0f, -4.0f, 5.0f, 1.0},              // a negative amount counts as 0
        {10.0f, 10.0f, 5.0f, 0.49 / incAt13k}, // 13 kHz: amount held at 0.1324, dp exactly 0.49
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pitch << " V, amount " << c.amount << ", FM " << c.fm);
        Classic osc(44100.0f);
        osc.dsp->inModularPitch.value = c.pitch;
        osc.dsp->inFMAmount.value = c.amount;
        osc.SetFM(c.fm);
        osc.dsp->Process(22);
        const double start = osc.dsp->GetPhase();
        osc.dsp->Process(22);
        const double inc =
            std::min(static_cast<double>(std::min(std::exp2(c.pitch) * 261.62558f, 13000.0f)) / 44100.0, 0.49);
        const double expected = std::fmod(start + 22.0 * c.advance * inc, 1.0);
        EXPECT_NEAR(osc.dsp->GetPhase(), expected, 1e-6);
    }
}

TEST(ClassicOscillator, FMAmountRampsAcrossTheBlockAfterAChange)
{
    Classic osc(44100.0f);
    osc.SetFM(5.0f);
    osc.dsp->Process(22);
    const double start = osc.dsp->GetPhase();
    osc.dsp->inFMAmount.value = 10.0f;
    osc.dsp->Process(22);
    // Frame i runs at amount i / 22: inc x (22 + 5 x (0 + 1 + ... + 21) / 22).
    const double inc = static_cast<double>(261.62558f) / 44100.0;
    EXPECT_NEAR(osc.dsp->GetPhase(), std::fmod(start + inc * (22.0 + 5.0 * 231.0 / 22.0), 1.0), 1e-6);
}

TEST(ClassicOscillator, StrongNegativeFMOrNonFiniteControlsKeepTheOutputsFinite)
{
    // A strongly negative FM input runs the phase backwards (no corrections are made for that); far-out or
    // non-finite controls must neither hang the block nor leave the phase poisoned.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float fm;
        float control;
    };
    const Case cases[] = {{-1000.0f, 0.0f}, {-1e30f, 1e30f}, {0.0f, inf}, {0.0f, -inf}, {3.0f, nan}};
    Classic osc(48000.0f);
    osc.dsp->inFMAmount.value = 10.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fm << ", " << c.control);
        osc.SetFM(c.fm);
        osc.dsp->inPulseWidth.value = c.control;
        osc.dsp->inFrequency.value = c.control;
        const auto out = Render(*osc.dsp, osc.Outputs(), 480);
        for (const auto& samples : out)
        {
            for (float v : samples)
            {
                ASSERT_TRUE(std::isfinite(v));
                ASSERT_LE(std::fabs(v), 15.0f);
            }
        }
    }
    osc.SetFM(0.0f);
    osc.dsp->inPulseWidth.value = 5.0f;
    osc.dsp->inFrequency.value = 0.0f;
    const std::vector<float> saw = Render(*osc.dsp, osc.dsp->outSaw, 48000);
    EXPECT_NEAR(MeasuredFrequency(saw, 48000.0f), kMiddleC, 0.05);
}
