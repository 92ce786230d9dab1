// The ladder and state-variable filter modules as the engine builds them: panel declarations, stereo pairs, the
// single-channel filters' port names, mono spreading through the graph and the state-version-1 upgrade.

#include <gtest/gtest.h>

#include <string>

#include "duredod4/modules/multi_channel_ladder_filter.h"
#include "duredod4/modules/multi_channel_state_variable_filter.h"
#include "modules/ladder_and_svf/ladder_and_svf_rig.h"
#include "support/module_rig.h"

using VoltariumTest::DspOf;
using VoltariumTest::ModuleRig;

namespace
{

// Expected declaration of one control input. `defaultValue` is compared only when `hasDefault` is
// true; in the other entries its 0.0f is a placeholder that no check reads.
struct Knob
{
    const char* port;
    float minimum;
    float maximum;
    bool hasDefault;
    float defaultValue;
};

// Looks up each listed port by name and compares its declared range and default. Only the listed
// ports are checked, so an extra knob on the module passes unnoticed.
void ExpectKnobs(Voltarium::Module& module, std::initializer_list<Knob> knobs)
{
    for (const Knob& knob : knobs)
    {
        SCOPED_TRACE(knob.port);
        const Voltarium::VarInputDesc* desc = module.GetVarInputDesc(knob.port);
        // Has to be fatal, because the lines below dereference `desc`. It leaves this helper only:
        // the knobs after a missing one go unchecked, while the calling test carries on.
        ASSERT_NE(desc, nullptr);
        EXPECT_FLOAT_EQ(desc->minimum, knob.minimum);
        EXPECT_FLOAT_EQ(desc->maximum, knob.maximum);
        EXPECT_EQ(desc->hasDefault, knob.hasDefault);
        if (knob.hasDefault)
        {
            EXPECT_FLOAT_EQ(desc->defaultValue, knob.defaultValue);
        }
    }
}

// Checks that each first-channel port names its second-channel partner as the next link. The link
// is followed in that direction only.
void ExpectPairs(Voltarium::Module& module, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    for (const auto& [first, second] : pairs)
    {
        EXPECT_EQ(module.GetNextChannelLinks().at(first), second) << first;
    }
}

} // namespace

TEST(LadderFilterModule, DeclaresItsPanelOnBothChannels)
{
    ModuleRig rig;
    Voltarium::Module& module = rig.Create("LadderFilter2Ch");
    auto& dsp = DspOf<nd4::MultiChannelLadderFilter<2>>(module);
    // The scale turns drive into powers of two: knob 10 gives 2^(10 x 0.3321928) = 10 times the
    // level, so each unit is 2 dB. Both channels need it, or the pair would differ in loudness.
    EXPECT_FLOAT_EQ(dsp.channel1.GetDriveScale(), 0.3321928f);
    EXPECT_FLOAT_EQ(dsp.channel2.GetDriveScale(), 0.3321928f);
    EXPECT_TRUE(dsp.copyMonoToSecondChannel);
    // A new filter starts at its full 24 dB/oct slope; the knob's reset value is 6 dB/oct.
    EXPECT_EQ(module.GetInputValue("inSlope"), 10.0f);
    // Cutoff is in octaves from middle C, so -4 to 6 spans about 16 Hz to 16.7 kHz. Emphasis 10.75
    // means a feedback of 0.4 x 10.75 = 4.3, past the 4 where the linear ladder starts to
    // oscillate. Output gain is a power of two: +/-3.321928 is ten times up or down.
    ExpectKnobs(module, {{"inCutoff", -4.0f, 6.0f, false, 0.0f},
                         {"inEmphasis", 0.0f, 10.75f, false, 0.0f},
                         {"inDrive", 0.0f, 10.0f, true, 0.0f},
                         {"inSlope", 0.0f, 10.0f, true, 0.0f},
                         {"inFMAmount", 0.0f, 10.0f, true, 0.0f},
                         {"inOutputGain", -3.321928f, 3.321928f, true, 0.0f}});
    EXPECT_NE(module.GetLedValuePointer("outFilterClipLed"), nullptr);
    ExpectPairs(module, {{"inAudio1", "inAudio2"},
                         {"outFilter24_1", "outFilter24_2"},
                         {"outFilter18_1", "outFilter18_2"},
                         {"outFilter12_1", "outFilter12_2"},
                         {"outFilter6_1", "outFilter6_2"},
                         {"outAudio1", "outAudio2"}});
    // One FM input serves both channels, so it carries no channel number.
    EXPECT_TRUE(module.HasAudioInput("inFM"));
    EXPECT_FALSE(module.HasAudioInput("inFM1"));
}

TEST(StateVariableFilterModule, DeclaresItsPanelOnBothChannels)
{
    ModuleRig rig;
    Voltarium::Module& module = rig.Create("SVF2Ch");
    auto& dsp = DspOf<nd4::MultiChannelStateVariableFilter<2>>(module);
    EXPECT_TRUE(dsp.copyMonoToSecondChannel);
    ExpectKnobs(module, {{"inCutoff", -4.0f, 6.0f, false, 0.0f},
                         {"inQ", -3.0f, 7.0f, true, -0.5f},
                         {"inLPHPMix", 0.0f, 10.0f, true, 5.0f},
                         {"inSelfModulation", 0.0f, 10.0f, false, 0.0f},
                         {"inFMAmount", 0.0f, 10.0f, true, 0.0f}});
    // Neither the band-pass share nor the notch is on the panel.
    EXPECT_FALSE(module.HasCVInput("inBPMix"));
    // The DSP object still has a notch output in each channel; what is checked here is that no
    // port exposes it.
    EXPECT_EQ(module.GetAudioOutputs().Names().count("outNotch1"), 0u);
    ExpectPairs(module, {{"inAudio1", "inAudio2"},
                         {"outLowpass1", "outLowpass2"},
                         {"outHighpass1", "outHighpass2"},
                         {"outBandpass1", "outBandpass2"},
                         {"outAudio1", "outAudio2"}});
}

// Only the first channel gets a cable, so sound on the second output has to come from the mono
// spreading.
TEST(FilterModules, APatchOfTheSingleChannelFilterReachesChannelOneAndIsHeardOnBoth)
{
    for (const char* type : {"LadderFilter2Ch", "SVF2Ch"})
    {
        SCOPED_TRACE(type);
        ModuleRig rig;
        Voltarium::Module& noise = rig.Create("NoiseSource");
        Voltarium::Module& filter = rig.Create(type);
        // The old single-channel name.
        ASSERT_TRUE(rig.Connect(noise, "outNoise", filter, "inAudio"));
        rig.Run(20);
        const nd4::OutputBuffer& left = VoltariumTest::Buffer(filter, "outAudio1");
        const nd4::OutputBuffer& right = VoltariumTest::Buffer(filter, "outAudio2");
        // Two silent outputs would also be equal, so the energy shows that the left one, and with
        // it the right, carries sound.
        float energy = 0.0f;
        for (std::size_t i = 0; i < rig.BlockLength(); ++i)
        {
            EXPECT_EQ(left.samples[i], right.samples[i]);
            energy += left.samples[i] * left.samples[i];
        }
        EXPECT_GT(energy, 0.0f);
    }
}

// Loads saved records of several versions. In an older record the expected attenuator is half the
// first saved level: 10 gives 5 and 6 gives 3.
TEST(StateVariableFilterModule, VersionOneInputLevelBecomesTheInputAttenuator)
{
    struct Case
    {
        std::uint32_t version;
        std::vector<float> level; // the saved "inAudioInAttenuator", empty for none
        float expectedAttenuator;
        Voltarium::LoadResult expectedResult;
    };
    // Version 0 is upgraded just like version 1. In a version 2 record the old entry is merely an
    // unknown name, so the load reports it and the attenuator keeps its saved 4.
    const Case cases[] = {
        {1, {10.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 5.0f, Voltarium::kLoadGood},
        {0, {6.0f}, 3.0f, Voltarium::kLoadGood},
        {1, {}, 4.0f, Voltarium::kLoadGood},              // nothing to carry over; the entry still goes
        {2, {6.0f}, 4.0f, Voltarium::kLoadUnknownValues}, // a current record is taken as it is
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", " << c.level.size() << " values");
        ModuleRig rig;
        Voltarium::Module& module = rig.Create("SVF2Ch");
        Voltarium::UserValues saved;
        saved.stateVersion = c.version;
        saved.cvValues["inCutoff"] = {2.0f};
        // With an empty `level` the key still exists, which tests an entry without values rather
        // than a missing one.
        saved.cvValues["inAudioInAttenuator"] = c.level;
        // Saved under the single-channel name but read back below as `inAudio1`, so the renaming
        // is covered too. The 4 differs from both converted results, which tells a kept value from
        // a converted one.
        saved.attenuators["inAudio"] = 4.0f;
        EXPECT_EQ(module.LoadUserValues(saved), c.expectedResult);
        EXPECT_EQ(*module.GetAudioInputAttenuatorPointer("inAudio1"), c.expectedAttenuator);
        EXPECT_EQ(module.GetInputValue("inCutoff"), 2.0f);
        // Saving again has to give a version 2 record without the old entry; otherwise the next
        // load would convert the level a second time.
        const Voltarium::UserValues now = module.GetUserValues();
        EXPECT_EQ(now.stateVersion, 2u);
        EXPECT_EQ(now.cvValues.count("inAudioInAttenuator"), 0u);
    }
}
