// The crusher: bit depths from 1 bit to off, the dead zone, sample-and-hold, AC coupling, mix and gain, mono
// spreading in both directions and non-finite controls.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "duredod4/modules/crusher.h"
#include "modules/effects/effects_rig.h"

using namespace EffectsTest;

namespace
{

using Crusher = nd4::Crusher<2>;

constexpr float kRate = 44100.0f;
constexpr std::size_t kBlock = 22;

/** "Rate" for a hold rate in hertz, a hair fast so that rounding never stretches a period by a frame. */
float RateFor(float hz)
{
    // The control counts octaves from 261.62558 Hz: 0 is that rate and each 1 doubles it, so 11025
    // Hz is about 5.4.
    return std::log2(hz * 1.00001f / 261.62558f);
}

/** The crusher on its own with AC coupling off; the chosen channels read buffers the test fills. */
struct CrusherRun
{
    Crusher dsp{kRate};
    ConstantSource sources[2];
    std::vector<float> out[2];

    explicit CrusherRun(bool left = true, bool right = true)
    {
        if (left)
        {
            dsp.inAudio[0].SetSource(&sources[0].buffer);
        }
        if (right)
        {
            dsp.inAudio[1].SetSource(&sources[1].buffer);
        }
        // Lets a single connected channel feed both outputs, which the one-sided runs rely on.
        dsp.SetMonoCopy(true);
        dsp.inACCoupling.value = 0.0f;
    }

    // Runs whole blocks, so `frames` is rounded up: 88200 becomes 4010 blocks or 88220 frames. The
    // index given to `signal` starts at 0 with each call, while `out` keeps growing until a test
    // clears it.
    void Run(std::size_t frames, const std::function<float(std::size_t)>& signal)
    {
        for (std::size_t done = 0; done < frames; done += kBlock)
        {
            for (std::size_t c = 0; c < 2; ++c)
            {
                for (std::size_t i = 0; i < kBlock; ++i)
                {
                    // The right channel gets the negated signal, so a result tells which input it
                    // came from.
                    sources[c].buffer.samples[i] = (c == 0 ? 1.0f : -1.0f) * signal(done + i);
                }
                // The buffer has just been overwritten, so no leading samples may count as silent
                // any more.
                sources[c].buffer.silentPrefix = 0;
            }
            dsp.Process(kBlock);
            for (std::size_t c = 0; c < 2; ++c)
            {
                out[c].insert(out[c].end(), dsp.outAudio[c].samples, dsp.outAudio[c].samples + kBlock);
            }
        }
    }
};

} // namespace

TEST(Crusher, BitsKnobSpansOneBitToOff)
{
    struct Case
    {
        float bits;
        int depth;
    };
    // Each 0.625 of the knob adds a bit to the first: 5 / 0.625 = 8 gives 9 bits, and 9 / 0.625 =
    // 14.4 gives 15. The end of the travel would give 17 and is held at 16, while negative and NaN
    // settings fall to 1.
    for (const Case& c : {Case{0.0f, 1}, Case{-3.0f, 1}, Case{0.625f, 2}, Case{5.0f, 9}, Case{9.0f, 15},
                          Case{9.375f, 16}, Case{10.0f, 16}, Case{std::numeric_limits<float>::quiet_NaN(), 1}})
    {
        EXPECT_EQ(Crusher::BitDepth(c.bits), c.depth) << c.bits;
    }
}

TEST(Crusher, OneBitGivesTwoLevelsAroundTheBiasAndFlagsOverflow)
{
    struct Case
    {
        float in;
        float out;
        bool over;
    };
    // The two levels lie 5 above and 5 below the bias of 1. An input of 0.9 is 0.1 below the bias
    // and gives -4. The lamp compares the distance from the bias with 5: 7 is 6 away and lights
    // it, -3 is 4 away and does not.
    for (const Case& c : {Case{3.0f, 6.0f, false}, Case{-3.0f, -4.0f, false}, Case{0.9f, -4.0f, false},
                          Case{7.0f, 6.0f, true}, Case{-9.0f, -4.0f, true}})
    {
        SCOPED_TRACE(c.in);
        CrusherRun run;
        run.dsp.inBitcrush.value = 0.0f;
        run.dsp.inCrushBias.value = 1.0f;
        run.Run(kBlock, [&](std::size_t) { return c.in; });
        EXPECT_FLOAT_EQ(run.out[0].back(), c.out);
        EXPECT_EQ(run.dsp.outInputClipLed[0].value, c.over ? 10.0f : 0.0f);
    }
}

TEST(Crusher, SignalInsideTheDeadZoneTakesTheCodeAboveTheCentreWhichACCouplingRemoves)
{
    CrusherRun run;
    run.dsp.inBitcrush.value = 1.25f; // 3 bits: 8 levels
    run.dsp.inCrushBias.value = 2.0f;
    run.Run(kBlock, [](std::size_t) { return 2.0f + 1e-4f; });
    // Eight levels from -5 to 5 lie 10/7 apart, so none falls on the centre and the nearest ones
    // are 5/7 to either side. An input a hair above the bias therefore comes out at about 2.714.
    EXPECT_NEAR(run.out[0].back(), 2.0f + 5.0f / 7.0f, 1e-5f);

    CrusherRun coupled;
    coupled.dsp.inACCoupling.value = 10.0f;
    coupled.dsp.inBitcrush.value = 1.25f;
    coupled.Run(2 * 44100, [](std::size_t) { return 1e-4f; });
    // The coupling has to act on the crushed signal. Ahead of the crusher it would shrink the
    // input, which would still come out as a full level of 5/7.
    EXPECT_NEAR(coupled.out[0][0], 5.0f / 7.0f, 1e-4f) << "the step passes the high-pass at first";
    EXPECT_LT(std::fabs(coupled.out[0].back()), 0.01f * 5.0f / 7.0f) << "and is gone after two seconds";
    EXPECT_EQ(coupled.dsp.outACCouplingLed.value, 10.0f);
}

TEST(Crusher, HoldTakesEveryNthSampleOnlyBelowTheRateAnd44Kilohertz)
{
    struct Case
    {
        float rate;
        float holdHz;
        std::size_t period; ///< 1: no hold
    };
    // The period is the sample rate over the hold rate, here 4 or no hold at all. At 96 kHz a hold
    // rate of 44.1 kHz already switches the hold off, although it is below the sample rate.
    for (const Case& c : {Case{44100.0f, 11025.0f, 4}, Case{44100.0f, 44100.0f, 1}, Case{96000.0f, 44100.0f, 1},
                          Case{96000.0f, 24000.0f, 4}, Case{44100.0f, 60000.0f, 1}})
    {
        SCOPED_TRACE(c.rate);
        SCOPED_TRACE(c.holdHz);
        CrusherRun run;
        run.dsp.SetSampleRate(c.rate);
        run.dsp.inDownsamplingRate.value = RateFor(c.holdHz);
        run.Run(4 * kBlock, [](std::size_t n) { return 0.01f * static_cast<float>(n); });
        for (std::size_t n = 0; n < 4 * kBlock; ++n)
        {
            // The integer division finds the frame that was last taken: with a period of 4, frame
            // 7 gives 7 / 4 * 4 = 4 and expects 0.04.
            ASSERT_NEAR(run.out[0][n], 0.01f * static_cast<float>(n / c.period * c.period), 1e-6f) << n;
        }
    }
}

TEST(Crusher, MixZeroIsTheInputAndOutGainActsOnTheWetPathOnly)
{
    CrusherRun dry;
    // One bit and a high gain would change the wet signal beyond recognition, so exact equality
    // shows that none of it gets through.
    dry.dsp.inMix.value = 0.0f;
    dry.dsp.inBitcrush.value = 0.0f;
    dry.dsp.inOutputGain.value = 20.0f;
    dry.Run(kBlock, [](std::size_t n) { return 0.3f * static_cast<float>(n); });
    for (std::size_t n = 0; n < kBlock; ++n)
    {
        EXPECT_EQ(dry.out[0][n], 0.3f * static_cast<float>(n));
    }

    CrusherRun wet;
    wet.dsp.inBitcrush.value = 0.0f;
    wet.dsp.inOutputGain.value = 10.0f;
    wet.Run(kBlock, [](std::size_t) { return 3.0f; });
    // The upper one-bit level of 5 is doubled by a gain setting of 10; 5 is the neutral setting.
    EXPECT_FLOAT_EQ(wet.out[0].back(), 10.0f);
}

TEST(Crusher, SingleInputFeedsBothOutputsEitherWayAndNoInputIsSilent)
{
    CrusherRun right(false, true);
    right.dsp.inBitcrush.value = 0.0f;
    right.Run(2 * kBlock, [](std::size_t) { return 3.0f; }); // the right channel gets -3
    EXPECT_EQ(right.out[0], right.out[1]);
    EXPECT_FLOAT_EQ(right.out[0].back(), -5.0f);

    CrusherRun none(false, false);
    // A lamp that is already lit must go on fading with no input connected: one block takes it
    // from 10 to 9.96 instead of leaving it or cutting it to 0.
    none.dsp.outInputClipLed[0].value = 10.0f;
    none.Run(kBlock, [](std::size_t) { return 3.0f; });
    EXPECT_EQ(none.out[0], std::vector<float>(kBlock, 0.0f));
    EXPECT_EQ(none.out[1], std::vector<float>(kBlock, 0.0f));
    EXPECT_FLOAT_EQ(none.dsp.outInputClipLed[0].value, 9.96f);
}

TEST(Crusher, NonFiniteControlsKeepTheOutputFiniteAndTheHoldRecovers)
{
    const float kInf = std::numeric_limits<float>::infinity();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf})
    {
        SCOPED_TRACE(bad);
        CrusherRun run;
        // The coupling is on so that its filter memory is tested too; a NaN that got in there
        // would stay.
        run.dsp.inACCoupling.value = 10.0f;
        for (nd4::InputVar* input : {&run.dsp.inDownsamplingRate, &run.dsp.inCrushBias, &run.dsp.inBitcrush,
                                     &run.dsp.inMix, &run.dsp.inOutputGain})
        {
            input->value = bad;
        }
        run.Run(10 * kBlock, [](std::size_t n) { return std::sin(0.1f * static_cast<float>(n)) * 4.0f; });
        EXPECT_TRUE(AllFinite(run.out[0].data(), run.out[0].size()));

        // With sane controls, no crushing and no coupling, the ramp passes through unchanged
        // except for the hold.
        run.dsp.inDownsamplingRate.value = RateFor(11025.0f);
        run.dsp.inCrushBias.value = 0.0f;
        run.dsp.inBitcrush.value = 10.0f;
        run.dsp.inMix.value = 10.0f;
        run.dsp.inOutputGain.value = 5.0f;
        run.dsp.inACCoupling.value = 0.0f;
        // Makes the indices below count from the start of the second run.
        run.out[0].clear();
        run.Run(4 * kBlock, [](std::size_t n) { return static_cast<float>(n); });
        // The frames are 22 apart, more than five hold periods of 4, so equal values would mean a
        // hold that is stuck.
        EXPECT_NE(run.out[0][2 * kBlock], run.out[0][3 * kBlock]) << "the hold moves on again";
    }
}

TEST(Crusher, ModuleDeclaresItsPanelAndStereoJacks)
{
    Rig rig(44100.0f);
    Voltarium::Module& crusher = rig.Create("Crusher2Ch");
    EXPECT_EQ(crusher.GetNextChannelLinks().at("inAudio1"), "inAudio2");
    EXPECT_EQ(crusher.GetNextChannelLinks().at("outAudio1"), "outAudio2");
    // The module starts with the coupling on, unlike CrusherRun, which turns it off to get exact
    // levels.
    EXPECT_EQ(crusher.GetInputValue("inACCoupling"), 10.0f);
    EXPECT_NE(crusher.GetLedValuePointer("outInputClipLed2"), nullptr);
    EXPECT_NE(crusher.GetLedValuePointer("outACCouplingLed"), nullptr);
}
