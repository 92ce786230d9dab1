// The mixing modules as the engine builds them: declared controls with their ranges and starting values, and a
// CV cable into a mixer's audio input in a rendered graph.

#include <gtest/gtest.h>

#include "core/module.h"
#include "modules/mixing/mixing_rig.h"

using namespace MixingTest;

// Checks the mixing modules through the engine's create and connect calls, not by constructing the
// DSP classes. The first test walks a table of module types and control names, looks up the
// declaration on a newly created module, and compares kind, range, reset value and starting value.
// It ends with a few facts that do not fit the table. The second test chains a constant voltage, a
// mixer and a module that reads the mix as audio, renders some blocks and inspects the mixer's
// output buffer.
TEST(MixingModules, ControlsAreDeclaredWithTheirRangesAndStartingValues)
{
    struct Case
    {
        const char* type;
        const char* input;
        std::uint32_t kind;
        float minimum;
        float maximum;
        // Compared with the declared default for knobs only; a selector row is checked by its
        // value list and its starting value.
        float reset;
        float start;
    };
    const Case cases[] = {
        {"Mixer5", "inVolume5", Voltarium::kControlSquareLawKnob, 0.0f, 10.0f, 5.0f, 5.0f},
        {"Mixer5", "inOutputLevel", Voltarium::kControlKnob, -2.0f, 2.0f, 0.0f, 0.0f},
        // The polarizing knob resets to 0, but a new module passes each channel at unity.
        {"PolarizingMixer5", "inVolume1", Voltarium::kControlSquareLawKnob, -5.0f, 5.0f, 0.0f, 5.0f},
        {"MiniMixer", "inVolume8", Voltarium::kControlSquareLawKnob, 0.0f, 10.0f, 5.0f, 5.0f},
        {"DualMixer", "inVolume3_2", Voltarium::kControlSquareLawKnob, 0.0f, 10.0f, 5.0f, 5.0f},
        {"StereoMix5", "inBalance3", Voltarium::kControlPanKnob, -5.0f, 5.0f, 0.0f, 0.0f},
        {"StereoMix5", "inVolume1", Voltarium::kControlSquareLawKnob, 0.0f, 10.0f, 5.0f, 5.0f},
        {"Panner", "inPan", Voltarium::kControlPanKnob, -5.0f, 5.0f, 0.0f, 0.0f},
        {"Panner", "inPanCurve", Voltarium::kControlSelector, 0.0f, 2.0f, 0.0f, 1.0f},
        // The bias knob resets to 5; a new VCA starts at 0, silent.
        {"VCA2Ch", "inBias", Voltarium::kControlKnob, 0.0f, 10.0f, 5.0f, 0.0f},
        {"VCA2Ch", "inMode", Voltarium::kControlSelector, 0.0f, 2.0f, 0.0f, 0.0f},
        {"Level", "inMode", Voltarium::kControlSelector, 0.0f, 10.0f, 0.0f, 0.0f},
    };
    VoltariumTest::ModuleRig rig;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.input);
        Voltarium::Module& module = rig.Create(c.type);
        const Voltarium::VarInputDesc* desc = module.GetVarInputDesc(c.input);
        // An unknown control name ends the whole test here, so the reads below never go through a
        // null pointer.
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->controlKind, c.kind);
        // A selector's range is taken from the two ends of its value list, so inPanCurve must list
        // 0 first and 2 last.
        if (c.kind == Voltarium::kControlSelector)
        {
            EXPECT_EQ(desc->valueList.front(), c.minimum);
            EXPECT_EQ(desc->valueList.back(), c.maximum);
        }
        else
        {
            EXPECT_EQ(desc->minimum, c.minimum);
            EXPECT_EQ(desc->maximum, c.maximum);
            EXPECT_EQ(desc->defaultValue, c.reset);
        }
        // Read before anything sets the control, so it shows what a new module holds: 0 for the
        // VCA bias, although its declared default is 5.
        EXPECT_EQ(module.GetInputValue(c.input), c.start);
    }

    Voltarium::Module& vca = rig.Create("VCA2Ch");
    EXPECT_EQ(vca.GetVarInputDesc("inDynamics")->controlKind, 2u) << "amount knobs from 0";
    Voltarium::Module& panner = rig.Create("Panner");
    ASSERT_NE(panner.GetAudioInputAttenuatorPointer("inAudioModulation"), nullptr);
    EXPECT_EQ(*panner.GetAudioInputAttenuatorPointer("inAudioModulation"), 1.0f);
    EXPECT_FALSE(rig.Create("MiniMixer").HasCVInput("inOutputLevel"));
    EXPECT_FALSE(rig.Create("DualMixer").HasCVInput("inOutputLevel_1"));
}

TEST(MixingModules, ACvCableIntoAMixerInputGivesAConstantMix)
{
    VoltariumTest::ModuleRig rig(kRate);
    Voltarium::Module& source = rig.Create("Voltage4");
    Voltarium::Module& mixer = rig.Create("Mixer5");
    Voltarium::Module& reader = rig.Create("LeftRightToMidSide");
    VoltariumTest::Set(source, "inValue1", 3.0f);
    rig.Connect(source, "outValueUni1", mixer, "inSignal1");
    // The cable gives outMix an audio reader, and the check below covers the full block.
    rig.Connect(mixer, "outMix", reader, "inAudio1");
    rig.Run(3);
    const nd4::OutputBuffer& mix = VoltariumTest::Buffer(mixer, "outMix");
    for (std::size_t k = 0; k < rig.BlockLength(); ++k)
    {
        EXPECT_FLOAT_EQ(mix.samples[k], 3.0f) << k;
    }
}
