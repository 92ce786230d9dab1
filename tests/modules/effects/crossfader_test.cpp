// The scanning crossfader and the effect build's dry/wet: curves, position count, steps and resets, silent and
// copied channels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "duredod4/modules/crossfader.h"
#include "duredod4/modules/stereo_audio_in.h"
#include "modules/effects/effects_rig.h"

using namespace EffectsTest;

namespace
{

constexpr float kRate = 44100.0f;
// One block is 22 frames, about 0.5 ms at 44.1 kHz, so the tests wait for a 1 ms step by counting
// blocks: two fall just short (44 of 44.1 frames), three are enough.
constexpr std::size_t kBlock = 22;

/** A four-input crossfader on its own whose channel-1 inputs carry 1, 10, 100 and 1000, so the output shows
    which inputs it blends. */
struct FourInputs
{
    nd4::Crossfader<2, 4> dsp{kRate};
    // Powers of ten let a single output value reveal the weights: 5.5 is half of input 1 plus half
    // of input 2, and 1000 is input 4 at full weight.
    ConstantSource sources[4] = {ConstantSource(1.0f), ConstantSource(10.0f), ConstantSource(100.0f),
                                 ConstantSource(1000.0f)};

    explicit FourInputs(std::initializer_list<std::size_t> connected)
    {
        for (std::size_t k : connected)
        {
            // The input goes on reading this member buffer, so an instance has to stay where it
            // was built. Inputs that are not listed stay open, and channel 2 gets no source here.
            dsp.inSignal[0][k].SetSource(&sources[k].buffer);
        }
    }

    // Reads the last frame of the latest block, where a position that is still moving has come
    // closest to its target.
    float Out() const { return dsp.outSignal[0].samples[kBlock - 1]; }

    void Blocks(std::size_t count)
    {
        for (std::size_t b = 0; b < count; ++b)
        {
            dsp.Process(kBlock);
        }
    }

    /** One block with the step trigger high, then one with it low. */
    void Step()
    {
        // The low block after the high one gives the next call a fresh rising edge. When this
        // returns, 44 frames have passed since the edge, so callers run at least one more block
        // before they expect the new input alone.
        dsp.inStepTrig.value = 10.0f;
        dsp.Process(kBlock);
        dsp.inStepTrig.value = 0.0f;
        dsp.Process(kBlock);
    }
};

} // namespace

TEST(Crossfader, CurvesBlendTwoInputsAtTheMiddleAndPassEachAtTheEnds)
{
    struct Case
    {
        float curve;
        float knob;
        float expected; // input 1 carries 1, input 2 carries 10
    };
    // With two inputs the knob's 0 to 10 covers positions 0 to 1, so 5 weighs both alike. The last
    // row also shows a curve of -7 being held at curve 0: 0.75 * 1 + 0.25 * 10 = 3.25.
    const Case cases[] = {
        {0.0f, 5.0f, 0.5f * 1.0f + 0.5f * 10.0f},
        {1.0f, 5.0f, 0.70710677f * 1.0f + 0.70710677f * 10.0f},
        {2.0f, 5.0f, 1.0f + 10.0f},
        {3.0f, 5.0f, 10.0f}, // the nearest whole input: 0.5 rounds up
        {2.6f, 5.0f, 10.0f}, // selectors round to the nearest index
        {-7.0f, 2.5f, 0.75f * 1.0f + 0.25f * 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " knob " << c.knob);
        FourInputs x({0, 1});
        x.dsp.inCrossfadeCurve.value = c.curve;
        x.dsp.inCrossfade.value = c.knob;
        // The first block of a new crossfader takes the knob as it stands, without a ramp, so one
        // block is enough.
        x.Blocks(1);
        EXPECT_FLOAT_EQ(x.Out(), c.expected);
    }
    for (float curve : {0.0f, 1.0f, 2.0f, 3.0f})
    {
        SCOPED_TRACE(curve);
        FourInputs x({0, 1});
        x.dsp.inCrossfadeCurve.value = curve;
        x.Blocks(1);
        EXPECT_EQ(x.Out(), 1.0f);
        // Without this reset the jump from 0 to 10 would be ramped, and the last frame of the
        // block would still be at 21/22 of the way instead of exactly on input 2.
        x.dsp.Reset();
        x.dsp.inCrossfade.value = 10.0f;
        x.Blocks(1);
        EXPECT_EQ(x.Out(), 10.0f);
        // The curve's number is also the index of its lamp, and 10 means lit.
        EXPECT_EQ(x.dsp.outCrossfadeCurveLed[static_cast<std::size_t>(curve)].value, 10.0f);
    }
}

TEST(Crossfader, KnobRampsAcrossTheBlockAndModulationAddsAtAudioRate)
{
    FourInputs x({0, 1});
    // This block fixes 0 as the value from which the next block ramps.
    x.Blocks(1);
    x.dsp.inCrossfade.value = 10.0f;
    x.Blocks(1);
    for (std::size_t i = 0; i < kBlock; ++i)
    {
        // The ramp starts at the old value and arrives only with the following block: f is 0 at
        // frame 0, 0.5 at frame 11 (output 5.5) and 21/22 at frame 21.
        const float f = 0.1f * (static_cast<float>(i) * 10.0f / static_cast<float>(kBlock));
        EXPECT_NEAR(x.dsp.outSignal[0].samples[i], (1.0f - f) + 10.0f * f, 1e-4f) << i;
    }

    // The knob stays at 0 here, so the middle position comes from the modulation alone.
    FourInputs modulated({0, 1});
    ConstantSource modulation(5.0f); // half the range of 10 V
    modulated.dsp.inAudioModulation.SetSource(&modulation.buffer);
    modulated.Blocks(1);
    EXPECT_FLOAT_EQ(modulated.Out(), 5.5f);
}

TEST(Crossfader, HighestConnectedInputSetsTheRangeAndAGapScansThroughSilence)
{
    FourInputs x({0, 1, 3}); // input 3 left open
    // Three sources are connected, but the highest is input 4, so the knob covers positions 0 to 3
    // and its end lands on input 4.
    x.dsp.inCrossfade.value = 10.0f;
    x.Blocks(1);
    EXPECT_EQ(x.Out(), 1000.0f);
    x.dsp.Reset();
    x.dsp.inCrossfade.value = 20.0f / 3.0f; // position 2
    x.Blocks(1);
    // The tolerance is needed because 20/3 is not exact in a float: a tiny weight may fall on a
    // neighbour, and input 4 multiplies it by 1000.
    EXPECT_NEAR(x.Out(), 0.0f, 1e-3f);

    // Input 4 of the other channel counts as well.
    FourInputs other({0, 1});
    // Its value is never looked for; connecting it widens the range from two inputs to four. With
    // a range of two this knob would sit at position 1/3 and give 4 instead of 10.
    ConstantSource rightFour(7.0f);
    other.dsp.inSignal[1][3].SetSource(&rightFour.buffer);
    other.dsp.inCrossfade.value = 10.0f / 3.0f; // position 1 of 3
    other.Blocks(1);
    EXPECT_FLOAT_EQ(other.Out(), 10.0f);
}

TEST(Crossfader, StepsMoveOneInputPerMillisecondAndWrapTheShortWay)
{
    FourInputs x({0, 1, 2, 3});
    x.Blocks(2);
    ASSERT_EQ(x.Out(), 1.0f);

    x.Step();
    EXPECT_TRUE(x.dsp.IsStepping());
    x.Blocks(1); // 66 frames after the edge: more than 1 ms
    EXPECT_EQ(x.Out(), 10.0f);
    // The second edge comes 44 frames after the first, just before that move's 44.1 frames are
    // over, and both steps still count: from input 2 to 3, then to 4.
    x.Step();
    x.Step();
    x.Blocks(1);
    EXPECT_EQ(x.Out(), 1000.0f);

    // From the last input the next step moves up through the pair (4, 1), never back over inputs 2 and 3.
    x.dsp.inStepTrig.value = 10.0f;
    // Four blocks are 88 frames, enough for one move. The trigger falls after the first of them,
    // so this is a single step.
    for (std::size_t b = 0; b < 4; ++b)
    {
        x.Blocks(1);
        x.dsp.inStepTrig.value = 0.0f;
        // Position 4 stands for input 1 reached from above. A way back over inputs 3 and 2 would
        // show as a value below 3.
        const float slewed = x.dsp.SlewedPosition(0);
        EXPECT_TRUE(slewed >= 3.0f && slewed <= 4.0f) << slewed;
        for (std::size_t i = 0; i < kBlock; ++i)
        {
            const float y = x.dsp.outSignal[0].samples[i];
            const float f = (1000.0f - y) / 999.0f; // y = 1000 (1 - f) + 1 f
            EXPECT_TRUE(f >= -1e-6f && f <= 1.0f + 1e-6f) << y;
        }
    }
    EXPECT_EQ(x.Out(), 1.0f);
}

TEST(Crossfader, MovingTheKnobEndsSteppingAndResetReturnsToTheFirstInput)
{
    FourInputs x({0, 1, 2, 3});
    x.Blocks(1);
    x.Step();
    x.Blocks(2);
    ASSERT_EQ(x.Out(), 10.0f);

    x.dsp.inCrossfade.value = 0.005f; // within the dead band
    x.Blocks(1);
    EXPECT_TRUE(x.dsp.IsStepping());
    EXPECT_EQ(x.Out(), 10.0f);
    // Outside the dead band the knob takes over again: position 0.02 / 10 * 3 = 0.006, a blend of
    // 1 + 9 * 0.006 = 1.054.
    x.dsp.inCrossfade.value = 0.02f;
    x.Blocks(2);
    EXPECT_FALSE(x.dsp.IsStepping());
    EXPECT_NEAR(x.Out(), 1.0f + 9.0f * 0.006f, 1e-4f);

    // Step to input 3, then reset: from the upper half the way back also wraps upwards.
    x.Step();
    x.Step();
    x.Blocks(3);
    ASSERT_EQ(x.Out(), 100.0f);
    x.dsp.inReset.value = 10.0f;
    x.Blocks(1);
    EXPECT_EQ(x.dsp.outResetLed.value, 10.0f);
    // From position 2 input 1 is two inputs away in either direction; a value above 2 shows that
    // the tie goes upwards.
    EXPECT_GT(x.dsp.SlewedPosition(0), 2.0f);
    x.dsp.inReset.value = 0.0f;
    // Two inputs take about 88.2 frames, and the five blocks since the reset edge give 110. The
    // result is exactly 1 and not 1.054, although the knob still stands at 0.02.
    x.Blocks(4);
    EXPECT_EQ(x.Out(), 1.0f);
}

TEST(Crossfader, ChannelWithoutInputsIsSilentEvenAfterItWasConnected)
{
    nd4::Crossfader<2, 2> dsp(kRate); // no mono copy
    ConstantSource left(3.0f);
    ConstantSource right(4.0f);
    dsp.inSignal[0][0].SetSource(&left.buffer);
    // Stale sevens make a channel that is merely skipped fail the check. The prefix is set to 0
    // along with them, since none of these samples is silent.
    std::fill(std::begin(dsp.outSignal[1].samples), std::end(dsp.outSignal[1].samples), 7.0f);
    dsp.outSignal[1].silentPrefix = 0;
    dsp.Process(kBlock);
    EXPECT_EQ(dsp.outSignal[0].samples[0], 3.0f);
    for (float sample : dsp.outSignal[1].samples)
    {
        ASSERT_EQ(sample, 0.0f);
    }

    dsp.inSignal[1][0].SetSource(&right.buffer);
    dsp.Process(kBlock);
    EXPECT_EQ(dsp.outSignal[1].samples[0], 4.0f);
    // The fours of the block before are still in the output buffer and have to be replaced by
    // silence.
    dsp.inSignal[1][0].ResetSource();
    dsp.Process(kBlock);
    for (float sample : dsp.outSignal[1].samples)
    {
        ASSERT_EQ(sample, 0.0f);
    }
}

TEST(Crossfader, ModuleCopiesASingleConnectedFirstChannelAndDeclaresItsPanel)
{
    Rig rig(kRate);
    Voltarium::Module& host = rig.Create("InternalStereoAudioIn");
    Voltarium::Module& fader = rig.Create("Crossfader2Ch");
    rig.Connect(host, "outAudioLeft", fader, "inSignal1_1");
    auto& dsp = DspOf<nd4::Crossfader<2, 4>>(fader);
    std::vector<std::vector<float>> input(2, std::vector<float>(rig.BlockLength()));
    for (std::size_t i = 0; i < input[0].size(); ++i)
    {
        // A ramp gives each frame its own value, so a copy shifted by a frame would not match.
        input[0][i] = 0.001f * static_cast<float>(i);
    }
    rig.Render(&input);
    for (std::size_t i = 0; i < rig.BlockLength(); ++i)
    {
        EXPECT_EQ(dsp.outSignal[1].samples[i], dsp.outSignal[0].samples[i]);
        // A host sample of 1 becomes 25 in the patch.
        EXPECT_FLOAT_EQ(dsp.outSignal[0].samples[i], input[0][i] * 25.0f);
    }

    EXPECT_EQ(*fader.GetAudioInputAttenuatorPointer("inAudioModulation"), 1.0f);
    for (const char* first : {"inSignal1_1", "inSignal1_2", "inSignal1_3", "inSignal1_4", "outSignal1"})
    {
        std::string second = first;
        // Only the first '1' is the channel number: "inSignal1_1" becomes "inSignal2_1" and keeps
        // its input number.
        second.replace(second.find('1'), 1, "2");
        EXPECT_EQ(fader.GetNextChannelLinks().at(first), second);
    }
    const Voltarium::VarInputDesc* curve = fader.GetVarInputDesc("inCrossfadeCurve");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->valueList, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(fader.GetAudioInputs().At("inSignal2_3").displayName, "In 3");
    const auto processors = Voltarium::ModuleFactory::GetInstance().GetTypeNamesForCategory("Signal Processors");
    EXPECT_NE(std::find(processors.begin(), processors.end(), "Crossfader2Ch"), processors.end());
}

TEST(EffectDryWet, EndsPassDryOrWetExactlyForEveryCurve)
{
    // Dry: the host input itself; wet: the Input module at volume 10, so twice the host input.
    for (float curve : {0.0f, 1.0f, 2.0f, 3.0f})
    {
        for (float amount : {0.0f, 10.0f})
        {
            SCOPED_TRACE(testing::Message() << "curve " << curve << " amount " << amount);
            // Each case builds its own rig, so no knob or ramp state carries over from the one
            // before.
            Rig rig(kRate);
            Voltarium::Module& host = rig.Create("InternalStereoAudioIn");
            Voltarium::Module& doubled = rig.Create("StereoAudioIn");
            Voltarium::Module& dryWet = rig.Create("InternalEffectDryWet");
            rig.Connect(host, "outAudioLeft", doubled, "inAudioLeft");
            rig.Connect(host, "outAudioRight", doubled, "inAudioRight");
            rig.Connect(host, "outAudioLeft", dryWet, "inSignal1_1");
            rig.Connect(host, "outAudioRight", dryWet, "inSignal2_1");
            rig.Connect(doubled, "outAudioLeft", dryWet, "inSignal1_2");
            rig.Connect(doubled, "outAudioRight", dryWet, "inSignal2_2");
            doubled.SetInputValue("inGain", 10.0f);
            dryWet.SetInputValue("inCrossfadeCurve", curve);
            dryWet.SetInputValue("inCrossfade", amount);

            std::vector<std::vector<float>> input(2, std::vector<float>(rig.BlockLength() * 4));
            for (std::size_t i = 0; i < input[0].size(); ++i)
            {
                // The two sides carry different waves, so swapped channels would show.
                input[0][i] = std::sin(0.1f * static_cast<float>(i));
                input[1][i] = std::cos(0.07f * static_cast<float>(i));
            }
            auto& dsp = DspOf<nd4::Crossfader<2, 2>>(dryWet);
            const std::vector<float> left = rig.Run(input, dsp.outSignal[0]);
            const float scale = amount == 0.0f ? 25.0f : 50.0f;
            for (std::size_t i = 0; i < left.size(); ++i)
            {
                // The comparison is exact and starts at the first frame: the unwanted side needs a
                // weight of exactly 0, and no fade-in may be heard.
                ASSERT_EQ(left[i], input[0][i] * scale) << i;
            }
            // Run collects the left output alone. The right buffer holds just the last of the four
            // blocks, so it is compared with the input from the start of that block.
            const std::size_t last = input[1].size() - rig.BlockLength();
            for (std::size_t i = 0; i < rig.BlockLength(); ++i)
            {
                ASSERT_EQ(dsp.outSignal[1].samples[i], input[1][last + i] * scale) << i;
            }
        }
    }
}

TEST(EffectDryWet, DeclaresOnlyCurveAmountAndTheStereoPairs)
{
    Rig rig(kRate);
    Voltarium::Module& dryWet = rig.Create("InternalEffectDryWet");
    EXPECT_TRUE(dryWet.HasCVInput("inCrossfade"));
    EXPECT_TRUE(dryWet.HasCVInput("inCrossfadeCurve"));
    // The DSP class behind this module has a step trigger and audio modulation too; the module
    // must not offer them.
    EXPECT_FALSE(dryWet.HasCVInput("inStepTrig"));
    EXPECT_FALSE(dryWet.HasAudioInput("inAudioModulation"));
    EXPECT_EQ(dryWet.GetAudioInputs().At("inSignal2_2").displayName, "In 2");
    EXPECT_EQ(dryWet.GetAudioOutputs().At("outSignal1").displayName, "Out 1");
}
