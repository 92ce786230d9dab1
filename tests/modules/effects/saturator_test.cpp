// The saturator: its curves at known points, drive and bias, mix and the oversampling delay, curve changes, mono
// spreading, aliasing with and without oversampling, and non-finite controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

#include "duredod4/modules/saturator.h"
#include "modules/effects/effects_rig.h"

using namespace EffectsTest;

namespace
{

using Saturator = nd4::Saturator<2>;

constexpr float kRate = 44100.0f;
constexpr std::size_t kBlock = 22;
constexpr float kPi = 3.14159265f;

/** The saturator on its own; each connected channel reads a buffer the test fills frame by frame. */
struct SaturatorRun
{
    Saturator dsp{kRate};
    ConstantSource sources[2];
    std::vector<float> out[2];

    // `left` and `right` choose which inputs are wired; the test signal is written for both either
    // way. Oversampling is switched off so that the curves can be checked frame by frame, without
    // its delay and filter gain.
    explicit SaturatorRun(bool left = true, bool right = true)
    {
        if (left)
        {
            dsp.inAudio[0].SetSource(&sources[0].buffer);
        }
        if (right)
        {
            dsp.inAudio[1].SetSource(&sources[1].buffer);
        }
        dsp.SetMonoSpread(true);
        dsp.inHighQuality.value = 0.0f;
    }

    // `signal` is called twice per frame, once for each channel, so it must depend on its argument
    // alone: a random generator would give the two sides different input. Frames round up to whole
    // blocks, and the index starts from 0 again on each call.
    void Run(std::size_t frames, const std::function<float(std::size_t)>& signal)
    {
        for (std::size_t done = 0; done < frames; done += kBlock)
        {
            for (ConstantSource& source : sources)
            {
                for (std::size_t i = 0; i < kBlock; ++i)
                {
                    source.buffer.samples[i] = signal(done + i);
                }
                source.buffer.silentPrefix = 0;
            }
            dsp.Process(kBlock);
            for (std::size_t c = 0; c < 2; ++c)
            {
                out[c].insert(out[c].end(), dsp.outAudio[c].samples, dsp.outAudio[c].samples + kBlock);
            }
        }
    }
};

float Sine(std::size_t n, float hz, float peak)
{
    return peak * std::sin(2.0f * kPi * hz * static_cast<float>(n) / kRate);
}

/** Power of the DFT bin `k` of `x` (length N). */
double BinPower(const std::vector<float>& x, std::size_t k)
{
    // No window is applied, so a tone stays in one bin only if it completes whole periods in N
    // samples.
    const double w = 2.0 * 3.14159265358979 * static_cast<double>(k) / static_cast<double>(x.size());
    double re = 0.0;
    double im = 0.0;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        re += x[n] * std::cos(w * static_cast<double>(n));
        im -= x[n] * std::sin(w * static_cast<double>(n));
    }
    return re * re + im * im;
}

} // namespace

TEST(Saturator, CurvesAtKnownPoints)
{
    struct Case
    {
        int curve;
        float in;
        float out;
    };
    // Curve 0 bends both halves, 1 clips at 10 either way, 2 clips below and bends above, while 3
    // and -1 leave the sample alone.
    for (const Case& c : {Case{0, 10.0f, 7.6019185f}, Case{0, 1.0f, 0.99621f}, Case{0, -10.0f, -7.6019185f},
                          Case{0, 1e4f, 10.0f}, Case{1, 15.0f, 10.0f}, Case{1, -15.0f, -10.0f}, Case{1, 5.0f, 5.0f},
                          Case{2, 10.0f, 7.6019185f}, Case{2, -5.0f, -5.0f}, Case{2, -10.0f, -10.0f},
                          Case{2, -15.0f, -10.0f}, Case{3, 50.0f, 50.0f}, Case{-1, -50.0f, -50.0f}})
    {
        SCOPED_TRACE(c.curve);
        SCOPED_TRACE(c.in);
        float sample = c.in;
        Saturator::Shape(c.curve, &sample, 1);
        // A relative tolerance for the bent values plus a small floor: about 0.0015 at 7.6.
        EXPECT_NEAR(sample, c.out, 2e-4f * std::fabs(c.out) + 1e-5f);
    }
}

TEST(Saturator, DriveGainsAndBiasAroundTheCurve)
{
    {
        SaturatorRun run;
        run.Run(4 * kBlock, [](std::size_t) { return 10.0f; });
        EXPECT_NEAR(run.out[0].back(), 7.6019185f, 1e-4f);
        EXPECT_EQ(run.dsp.outEffectLed[0].value, 10.0f);
        EXPECT_EQ(run.dsp.outShapeLed[0].value, 10.0f);
    }
    {
        // 60 dB of drive into the hard curve squares even a small sine.
        SaturatorRun run;
        run.dsp.inShape.value = 1.0f;
        // The control counts doublings: 2^9.965784 is about 1000, or 60 dB.
        run.dsp.inSaturationGain.value = 9.965784f;
        run.Run(2000, [](std::size_t n) { return Sine(n, 441.0f, 0.5f); });
        std::size_t squared = 0;
        for (std::size_t n = 1000; n < 2000; ++n)
        {
            // The 0.5 sine becomes 500 at its peak. With 100 frames per period it is already at 31
            // one frame after a zero crossing, so just the two crossings miss 10: about 980 of the
            // 1000 frames count.
            squared += std::fabs(std::fabs(run.out[0][n]) - 10.0f) < 1e-4f ? 1 : 0;
        }
        EXPECT_GT(squared, 950u);
        EXPECT_EQ(run.dsp.outEffectLed[0].value, 10.0f);
    }
    {
        // The asymmetric curve: the negative half flat at -10, the positive half bent below 10.
        SaturatorRun run;
        run.dsp.inShape.value = 2.0f;
        run.Run(2000, [](std::size_t n) { return Sine(n, 441.0f, 20.0f); });
        const auto [low, high] = std::minmax_element(run.out[0].begin() + 200, run.out[0].end());
        EXPECT_FLOAT_EQ(*low, -10.0f);
        EXPECT_GT(*high, 8.0f);
        EXPECT_LT(*high, 10.0f);
    }
    {
        // A bias moves the operating point and stays in the output; output gain 10 doubles the wet path.
        SaturatorRun run;
        run.dsp.inBias.value = 5.0f;
        run.dsp.inOutputGain.value = 10.0f;
        run.Run(4 * kBlock, [](std::size_t) { return 0.0f; });
        // The bias is taken off before the curve and added back after it, so silence gives
        // curve(-5) + 5. The bend keeps that from being 0.
        float shaped = -5.0f;
        Saturator::Shape(0, &shaped, 1);
        EXPECT_NEAR(run.out[0].back(), 2.0f * (shaped + 5.0f), 1e-5f);
    }
}

TEST(Saturator, MixZeroPassesTheInputPlainOrThroughTheOversamplingDelay)
{
    SaturatorRun plain;
    plain.dsp.inMix.value = 0.0f;
    // Exact from frame 0: the mix set before the first block is used at once, not ramped from its
    // default.
    plain.Run(400, [](std::size_t n) { return Sine(n, 300.0f, 10.0f); });
    for (std::size_t n = 0; n < 400; ++n)
    {
        ASSERT_EQ(plain.out[0][n], Sine(n, 300.0f, 10.0f)) << n;
    }

    SaturatorRun oversampled;
    oversampled.dsp.inMix.value = 0.0f;
    oversampled.dsp.inHighQuality.value = 10.0f;
    oversampled.Run(2000, [](std::size_t n) { return Sine(n, 300.0f, 10.0f); });
    // Six frames late, and about 1 % louder: the two kernels' gains at 300 Hz.
    for (std::size_t n = 100; n < 2000; ++n)
    {
        // Starting at 100 skips the filters' run-in and also keeps the unsigned n - 6 from
        // wrapping below 0.
        ASSERT_NEAR(oversampled.out[0][n], 1.0102f * Sine(n - 6, 300.0f, 10.0f), 0.01f) << n;
    }
    EXPECT_EQ(oversampled.dsp.outHighQualityLed.value, 10.0f);
}

TEST(Saturator, ShapeChangeFadesOutThenInExceptRightAfterAReset)
{
    SaturatorRun run;
    run.Run(kBlock, [](std::size_t) { return 5.0f; });
    run.dsp.inShape.value = 3.0f;
    run.Run(kBlock, [](std::size_t) { return 5.0f; });
    EXPECT_EQ(run.out[0].back(), 5.0f) << "the first change after construction is taken at once";
    run.dsp.inShape.value = 0.0f;
    // One block to fade out, one to fade in and one at rest, so the next change starts from full
    // level.
    run.Run(3 * kBlock, [](std::size_t) { return 5.0f; });
    run.dsp.inShape.value = 1.0f;
    run.Run(2 * kBlock, [](std::size_t) { return 5.0f; });
    // 1 + 1 + 3 blocks came before the change to curve 1. The pointers are taken after the last
    // Run, because growing the vector may move its storage.
    const float* fadeOut = run.out[0].data() + 5 * kBlock;
    const float* fadeIn = fadeOut + kBlock;
    float curve0 = 5.0f;
    Saturator::Shape(0, &curve0, 1);
    EXPECT_NEAR(fadeOut[0], curve0, 1e-5f) << "the old curve, still at full level";
    // The gains go from 22/22 down to 1/22, then from 0/22 up to 21/22, so the curve is swapped
    // while the level is at 0.
    EXPECT_NEAR(fadeOut[kBlock - 1], curve0 / kBlock, 1e-4f);
    EXPECT_NEAR(fadeIn[0], 0.0f, 1e-6f) << "the new curve, from silence";
    EXPECT_NEAR(fadeIn[kBlock - 1], 5.0f * (kBlock - 1) / kBlock, 1e-4f);
    EXPECT_EQ(run.dsp.outShapeLed[1].value, 10.0f);

    // After a reset the first change is taken at once, even a block later.
    run.dsp.Reset();
    run.Run(kBlock, [](std::size_t) { return -15.0f; });
    run.dsp.inShape.value = 2.0f;
    // Cleared so that index 0 is the first frame after the change.
    run.out[0].clear();
    run.Run(kBlock, [](std::size_t) { return -15.0f; });
    EXPECT_EQ(run.out[0][0], -10.0f);
    EXPECT_EQ(run.dsp.outShapeLed[2].value, 10.0f);
}

TEST(Saturator, SingleInputFeedsBothOutputs)
{
    SaturatorRun run(false, true);
    // Lit by hand, since a dark LED could not show a decay.
    run.dsp.outEffectLed[0].value = 10.0f;
    run.Run(4 * kBlock, [](std::size_t n) { return Sine(n, 441.0f, 12.0f); });
    EXPECT_EQ(run.out[0], run.out[1]);
    // Two silent outputs would be equal as well.
    EXPECT_GT(std::fabs(run.out[1][30]), 0.0f);
    EXPECT_LT(run.dsp.outEffectLed[0].value, 10.0f) << "the unconnected side's LED only decays";

    SaturatorRun none(false, false);
    // The sources are filled with 3, but no input is wired to them.
    none.Run(kBlock, [](std::size_t) { return 3.0f; });
    EXPECT_EQ(none.out[0], std::vector<float>(kBlock, 0.0f));
}

TEST(Saturator, ShapeBeyondTheCurvesPassesTheDrivenSignal)
{
    SaturatorRun run;
    run.dsp.inShape.value = 3.0f;
    run.dsp.inBias.value = 4.0f;
    run.dsp.inSaturationGain.value = 2.0f;
    // Drive 2 is a factor of 2^2 = 4, so 6 becomes 24; the bias goes off and on again around a
    // curve that changes nothing: 24 - 4 + 4.
    run.Run(4 * kBlock, [](std::size_t) { return 6.0f; });
    EXPECT_FLOAT_EQ(run.out[0].back(), 24.0f);
    for (const nd4::OutputLed& led : run.dsp.outShapeLed)
    {
        EXPECT_EQ(led.value, 0.0f);
    }
}

// A hard-clipped 2010 Hz sine has harmonics far above half the rate. Rendered plainly they fold back between the
// harmonics; through the oversampler they are filtered first. The floor is the alias power against the whole
// output's power: about -32 dB plain, -53 dB oversampled.
TEST(Saturator, OversamplingKeepsAliasesBelowMinus50Decibels)
{
    const std::size_t kFrames = 4410; // 10 Hz bins; 2010 Hz completes 201 periods
    const std::size_t kFundamentalBin = 201;
    auto aliasDecibels = [&](bool highQuality) {
        SaturatorRun run;
        run.dsp.inShape.value = 1.0f;
        run.dsp.inHighQuality.value = highQuality ? 10.0f : 0.0f;
        // The 44 extra blocks let the filters settle before the measured stretch. The tail may
        // start anywhere in the wave, because it holds whole periods.
        run.Run(kFrames + 44 * kBlock, [](std::size_t n) { return Sine(n, 2010.0f, 40.0f); });
        const std::vector<float> tail(run.out[0].end() - kFrames, run.out[0].end());
        double harmonics = 0.0;
        double aliases = 0.0;
        // Bin 0 and the half-rate bin are left out. Example of a fold: harmonic 11 at 22110 Hz
        // lands on 21990 Hz, bin 2199, which is 189 past a multiple of 201 and so counts as an
        // alias.
        for (std::size_t k = 1; k < kFrames / 2; ++k)
        {
            (k % kFundamentalBin == 0 ? harmonics : aliases) += BinPower(tail, k);
        }
        return 10.0 * std::log10(aliases / (harmonics + aliases));
    };
    const double plain = aliasDecibels(false);
    const double oversampled = aliasDecibels(true);
    std::printf("alias power: plain %.1f dB, oversampled %.1f dB\n", plain, oversampled);
    EXPECT_LT(oversampled, -50.0);
    // The gap to the plain render shows that the input does alias and that the oversampler is what
    // removes it.
    EXPECT_LT(oversampled, plain - 15.0);
}

TEST(Saturator, NonFiniteControlsKeepTheOutputFinite)
{
    const float kInf = std::numeric_limits<float>::infinity();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf})
    {
        SCOPED_TRACE(bad);
        for (bool highQuality : {false, true})
        {
            // A fresh saturator for each case, so a bad value kept in its state cannot reach the
            // next one.
            SaturatorRun run;
            run.dsp.inHighQuality.value = highQuality ? 10.0f : 0.0f;
            // All six controls go bad together. Of the two input gains just the left one does, so
            // the right channel meets the shared controls with a normal gain of its own.
            for (nd4::InputVar* input : {&run.dsp.inShape, &run.dsp.inBias, &run.dsp.inSaturationGain,
                                         &run.dsp.inInputGain[0], &run.dsp.inOutputGain, &run.dsp.inMix})
            {
                input->value = bad;
            }
            run.Run(10 * kBlock, [](std::size_t n) { return Sine(n, 441.0f, 20.0f); });
            EXPECT_TRUE(AllFinite(run.out[0].data(), run.out[0].size()));
            EXPECT_TRUE(AllFinite(run.out[1].data(), run.out[1].size()));
        }
    }
}

TEST(Saturator, ModuleSpreadsAMonoInputAndStartsFromThePortDefaults)
{
    Rig rig(44100.0f);
    Voltarium::Module& saturator = rig.Create("Saturator2Ch");
    EXPECT_EQ(saturator.GetNextChannelLinks().at("inAudio1"), "inAudio2");
    EXPECT_EQ(saturator.GetNextChannelLinks().at("outAudio1"), "outAudio2");
    // The module starts oversampled, unlike SaturatorRun above.
    EXPECT_EQ(saturator.GetInputValue("inHighQuality"), 10.0f);
    EXPECT_EQ(saturator.GetInputValue("inMix"), 10.0f);
    for (const char* led : {"outShapeLed1", "outShapeLed2", "outShapeLed3", "outEffectLed1", "outHighQualityLed"})
    {
        // The module's LED names count from 1, the dsp arrays from 0.
        EXPECT_NE(saturator.GetLedValuePointer(led), nullptr) << led;
    }
}
