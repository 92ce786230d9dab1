// The Output module beyond the signal path to the host: ramps, pass-through controls, its declarations and the
// upgrade of patches saved with the two-input layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "duredod4/modules/stereo_audio_out_with_mixer.h"
#include "modules/output/output_rig.h"

using namespace OutputTest;

namespace
{

/** The mixer's DSP alone, channel 1 fed with a constant 1 V. */
struct Mixer
{
    // The first Process after construction applies controls without a ramp, just as after Reset,
    // so the pan test below can expect exact values from frame 0.
    nd4::StereoAudioOutWithMixer<4> dsp{48000.0f};
    nd4::OutputBuffer one{nullptr, nullptr, 1.0f};

    // The channel is given the address of a member, so a copied Mixer would still read from the
    // original's buffer.
    Mixer() { dsp.inAudio[0].SetSource(&one); }

    const float* Left() const { return dsp.Stage().outAudioLeft.samples; }
    const float* Right() const { return dsp.Stage().outAudioRight.samples; }
};

// With 24 frames a ramp moves by 1/24 of the change per frame, and frame 12 lies exactly halfway.
constexpr std::size_t kBlock = 24;

} // namespace

TEST(OutputModule, PanAndGainMoveLinearlyAcrossOneBlockExceptAfterAReset)
{
    Mixer mixer;
    mixer.dsp.inChannelPan[0].value = -5.0f;
    mixer.dsp.Process(kBlock);
    EXPECT_EQ(mixer.Left()[0], 1.0f) << "hard left is exactly 1 and 0";
    EXPECT_EQ(mixer.Right()[0], 0.0f);

    // Pan from hard left to hard right: the weights (not the angle) move linearly.
    mixer.dsp.inChannelPan[0].value = 5.0f;
    // A ramp starts from the old value at frame 0 and stops one step short of the new one: at
    // frame 23 the left weight is still 1/24. The target is first reached at frame 0 of the next
    // block, hence the extra Process before the end values are checked.
    mixer.dsp.Process(kBlock);
    for (std::size_t i = 0; i < kBlock; ++i)
    {
        // The cast keeps this from being an integer division, which would give 0 for every frame.
        const float t = static_cast<float>(i) / kBlock;
        EXPECT_NEAR(mixer.Left()[i], 1.0f - t, 1e-6f) << i;
        EXPECT_NEAR(mixer.Right()[i], t, 1e-6f) << i;
    }
    mixer.dsp.Process(kBlock);
    EXPECT_NEAR(mixer.Left()[0], 0.0f, 1e-7f);
    EXPECT_EQ(mixer.Right()[0], 1.0f);

    // Channel gain and master gain ramp the same way.
    mixer.dsp.inChannelGain[0].value = 10.0f;
    mixer.dsp.Stage().inGain.value = 10.0f;
    mixer.dsp.Process(kBlock);
    // Frame 0 of the ramp still carries the old gains, so nothing has changed yet.
    EXPECT_EQ(mixer.Right()[0], 1.0f);
    // A setting of 5 is factor 1 and 10 is factor 2, so halfway both factors are 1.5 and the
    // sample is 2.25. Ramping the product from 1 to 4 instead would give 2.5 here, so this frame
    // tells the two apart.
    EXPECT_NEAR(mixer.Right()[kBlock / 2], 1.5f * 1.5f, 1e-5f);
    mixer.dsp.Process(kBlock);
    EXPECT_FLOAT_EQ(mixer.Right()[0], 4.0f);

    // A change made before the first block after a reset applies at once.
    mixer.dsp.inChannelPan[0].value = -5.0f;
    mixer.dsp.Stage().inGain.value = 5.0f;
    mixer.dsp.Reset();
    mixer.dsp.Process(kBlock);
    // The channel gain is still 10 (factor 2) and the volume is back at 5 (factor 1), which gives
    // 2. Without the reset this frame would hold the old state, 0 on the left and 4 on the right.
    EXPECT_FLOAT_EQ(mixer.Left()[0], 2.0f);
    EXPECT_EQ(mixer.Right()[0], 0.0f);
}

TEST(OutputModule, AnEmptyBlockUpdatesThePassThroughsOnly)
{
    Mixer mixer;
    mixer.dsp.Process(kBlock);
    const float before = mixer.Left()[0];
    mixer.dsp.Stage().inLimiterPassthrough.value = 10.0f;
    mixer.dsp.inChannelGain[0].value = 20.0f;
    // Zero frames leave the sample buffer as the previous block wrote it, while the limiter
    // switch, a single value per block, still reaches its output.
    mixer.dsp.Process(0);
    EXPECT_EQ(mixer.Left()[0], before);
    EXPECT_EQ(mixer.dsp.Stage().outLimiterPassthrough.value, 10.0f);
}

TEST(OutputModule, PassThroughControlsForTheOutputChain)
{
    struct Case
    {
        float limiterSwitch, dryWet, curve;
        float limiterOut, curveIndex;
    };
    // The limiter switch turns on at 2.0, so 1.99 gives 0 and 2.0 gives 10. The dry/wet value
    // passes unchanged. The curve is rounded to the nearest index, 1.5 to 2 and 0.49 to 0, and
    // does not go below 0.
    const Case cases[] = {
        {1.99f, 3.3f, 1.5f, 0.0f, 2.0f},
        {2.0f, 0.0f, 0.49f, 10.0f, 0.0f},
        {10.0f, 10.0f, 1.0f, 10.0f, 1.0f},
        {0.0f, 7.0f, -3.0f, 0.0f, 0.0f}, // a negative selector value is index 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.limiterSwitch << " " << c.dryWet << " " << c.curve);
        // A fresh rig per case starts with dark lights; in a shared one the previous case's curve
        // light would still be fading and the exact 0 below would fail.
        Rig rig;
        Voltarium::Module& output = rig.Create("StereoAudioOut");
        // Run reports false unless some module takes the host's buffers, so this one is needed
        // even though nothing is wired to it.
        rig.Create("InternalStereoAudioOut");
        Set(output, "inLimiterPassthrough", c.limiterSwitch);
        Set(output, "inDryWetPassthrough", c.dryWet);
        Set(output, "inDryWetCurvePassthrough", c.curve);
        ASSERT_TRUE(rig.Run());
        EXPECT_EQ(Out(output, "outLimiterPassthrough"), c.limiterOut);
        EXPECT_EQ(Led(output, "outLimiterPassthroughLed"), c.limiterOut);
        EXPECT_EQ(Out(output, "outDryWetPassthrough"), c.dryWet);
        EXPECT_EQ(Out(output, "outDryWetCurvePassthrough"), c.curveIndex);
        for (int led = 1; led <= 3; ++led)
        {
            // Lights are numbered from 1 and curve indices from 0, so index 2 lights
            // outDryWetCurveLed3.
            const std::string name = "outDryWetCurveLed" + std::to_string(led);
            EXPECT_EQ(Led(output, name.c_str()), led - 1 == static_cast<int>(c.curveIndex) ? 10.0f : 0.0f) << led;
        }
    }

    // The newly chosen curve lights at once; the old one fades by 0.996 per block.
    Rig rig;
    Voltarium::Module& output = rig.Create("StereoAudioOut");
    rig.Create("InternalStereoAudioOut");
    // This block runs on the default curve, index 1, and brings the second light to 10. After the
    // switch to index 0 one block of fading leaves 10 * 0.996 = 9.96.
    ASSERT_TRUE(rig.Run());
    Set(output, "inDryWetCurvePassthrough", 0.0f);
    ASSERT_TRUE(rig.Run());
    EXPECT_EQ(Led(output, "outDryWetCurveLed1"), 10.0f);
    EXPECT_FLOAT_EQ(Led(output, "outDryWetCurveLed2"), 9.96f);
}

TEST(OutputModule, DeclaresItsPanelAutomationAndStereoInputs)
{
    Rig rig;
    Voltarium::Module& output = rig.Create("StereoAudioOut");
    ASSERT_NE(output.GetAutomationList(), nullptr);
    const std::vector<std::string> expected{"inChannelGain1",       "inChannelPan1",   "inChannelGain2",
                                            "inChannelPan2",        "inChannelGain3",  "inChannelPan3",
                                            "inChannelGain4",       "inChannelPan4",   "inGain",
                                            "inLimiterPassthrough", "inEffectAmount1", "inEffectAmount2"};
    // Comparing whole vectors checks the order as well as the names, so reordering the list fails
    // here too.
    EXPECT_EQ(*output.GetAutomationList(), expected);
    for (const std::string& name : expected)
    {
        EXPECT_NE(output.GetVarInputDesc(name), nullptr) << name;
    }

    EXPECT_EQ(output.GetVarInputDesc("inGain")->displayName, "Volume");
    EXPECT_EQ(output.GetVarInputDesc("inGain")->maximum, 20.0f);
    // The description's default and the value a new module holds are separate numbers, 5 and 10;
    // changing one does not change the other.
    EXPECT_EQ(output.GetVarInputDesc("inDryWetPassthrough")->defaultValue, 5.0f);
    EXPECT_EQ(output.GetInputValue("inDryWetPassthrough"), 10.0f) << "a new module starts from the port default";
    EXPECT_EQ(output.GetNextChannelLinks().at("inAudio1"), "inAudio2");
    EXPECT_EQ(output.GetNextChannelLinks().at("inAudio3"), "inAudio4");
    EXPECT_TRUE(output.GetStereoFriendlyPorts().contains("inAudio4"));
    EXPECT_FALSE(output.HasAudioInput("inAudioLeft")) << "the output stage's inputs are internal";
}

TEST(OutputModule, UpgradesTheTwoInputLayoutAfterItsConnectionsExist)
{
    enum Wiring
    {
        kNone,
        kLeftOnly,
        kRightOnly,
        kSameSourceTwice,
        kTwoSources
    };
    struct Case
    {
        const char* what;
        Wiring wiring;
        unsigned savedVersion;
        float gain1, pan1, pan2;
        bool input1, input2;
    };
    // About 7.06, a rise of 3 dB. It nearly cancels the centre pan loss: 0.7071 * 1.4125 is about
    // 0.999 per side, so a lone source keeps the level it had when fed straight to a side.
    const float raised = 5.0f * 1.4125376f;
    // Versions 0 and 1 are upgraded and version 2 is left alone. Gain is raised only where a
    // single source remains at centre; two different sources keep gain 5 and are panned hard left
    // and right, where the pan weight is already 1.
    const Case cases[] = {
        {"nothing connected", kNone, 1, 5.0f, 0.0f, 0.0f, false, false},
        {"old left only", kLeftOnly, 1, raised, 0.0f, 0.0f, true, false},
        {"old right only moves to channel 1", kRightOnly, 1, raised, 0.0f, 0.0f, true, false},
        {"one source on both", kSameSourceTwice, 0, raised, 0.0f, 0.0f, true, false},
        {"two sources pan apart", kTwoSources, 1, 5.0f, -5.0f, 5.0f, true, true},
        {"current version untouched", kTwoSources, 2, 5.0f, 0.0f, 0.0f, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Rig rig;
        Voltarium::Module& source = rig.Create("Voltage4");
        Voltarium::Module& output = rig.Create("StereoAudioOut");
        // Saved patches name the inputs by their old names.
        if (c.wiring == kLeftOnly || c.wiring == kSameSourceTwice || c.wiring == kTwoSources)
        {
            rig.Connect(source, "outValueUni1", output, "inAudioLeft");
        }
        if (c.wiring == kRightOnly || c.wiring == kSameSourceTwice)
        {
            rig.Connect(source, "outValueUni1", output, "inAudioRight");
        }
        if (c.wiring == kTwoSources)
        {
            rig.Connect(source, "outValueUni2", output, "inAudioRight");
        }

        // The upgrade picks its gains and pans from what is connected, so it has to run after the
        // wiring above; called earlier, every case would look like the unconnected one.
        output.SetupUpgradedModuleAfterConnections(rig.state, c.savedVersion);
        EXPECT_FLOAT_EQ(output.GetInputValue("inChannelGain1"), c.gain1);
        EXPECT_EQ(output.GetInputValue("inChannelPan1"), c.pan1);
        EXPECT_EQ(output.GetInputValue("inChannelPan2"), c.pan2);
        EXPECT_EQ(rig.state.IsConnected({&output, "inAudio1", 0}), c.input1);
        // With the right input alone the cable has moved to channel 1, and with one source on both
        // the second cable is gone, so channel 2 ends up free in both cases.
        EXPECT_EQ(rig.state.IsConnected({&output, "inAudio2", 0}), c.input2);
        if (c.input1)
        {
            // Also shows that the moved cable kept its source, since in the right-only case it
            // began at inAudioRight.
            EXPECT_EQ(rig.state.GetIncomingConnections({&output, "inAudio1", 0}).output, "outValueUni1");
        }
    }
}

TEST(OutputModule, VersionOneValuesApplyByName)
{
    Rig rig;
    Voltarium::Module& output = rig.Create("StereoAudioOut");
    Voltarium::UserValues saved;
    saved.stateVersion = 1;
    saved.cvValues["inGain"] = {8.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Saved under the old input name; it must arrive at inAudio1, which the last check reads back.
    saved.attenuators["inAudioLeft"] = 4.0f;
    testing::internal::CaptureStderr();
    EXPECT_EQ(output.LoadUserValues(saved), Voltarium::kLoadGood);
    // The old name has to be accepted silently: a warning on stderr would fail the test even if
    // the values were loaded.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(output.GetInputValue("inGain"), 8.0f);
    EXPECT_EQ(*output.GetAudioInputAttenuatorPointer("inAudio1"), 4.0f);
}
