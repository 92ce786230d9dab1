// The wires of the fixed input and output path on a bare graph, for the build under test.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/build_variant.h"
#include "core/module.h"
#include "engine/fixed_path.h"
#include "support/module_rig.h"

using Voltarium::Module;

namespace
{

/** The row-0 and special modules of the build, created in a bare graph. */
struct FixedPathRig
{
    VoltariumTest::ModuleRig rig;
    Voltarium::RowZeroModules row0;
    Voltarium::SpecialModules specials;

    explicit FixedPathRig(bool withOutput = true, bool withClock = true, bool withInput = true)
    {
        if (Voltarium::IsEffectBuild())
        {
            row0.audioIn = withInput ? &rig.Create("StereoAudioIn") : nullptr;
            specials.audioIn = &rig.Create("InternalStereoAudioIn");
            specials.dryWet = &rig.Create("InternalEffectDryWet");
        }
        else
        {
            row0.midiToCV = withInput ? &rig.Create("MasterMidiToCV") : nullptr;
            specials.midiInput = &rig.Create("VoltariumMidiInput");
            specials.keyboard = &rig.Create("OnScreenSmallKeyboard");
        }
        row0.audioOut = withOutput ? &rig.Create("StereoAudioOut") : nullptr;
        row0.clock = withClock ? &rig.Create("MasterClock") : nullptr;
        specials.delay = &rig.Create("OutputEffectDelay");
        specials.reverb = &rig.Create("OutputEffectReverb");
        specials.limiter = &rig.Create("InternalOutputLevelLimiter");
        specials.audioOut = &rig.Create("InternalStereoAudioOut");
    }

    /** Builds the path as the document does; answers what it wrote to the error stream. */
    std::string Wire()
    {
        testing::internal::CaptureStderr();
        if (!Voltarium::IsEffectBuild())
            Voltarium::WireMidiPath(rig.state, specials, row0);
        if (Voltarium::WireAudioPath(rig.state, specials, row0))
            Voltarium::WireTempo(rig.state, specials, row0);
        return testing::internal::GetCapturedStderr();
    }

    /** Every wire of the graph as "Type.output -> Type.input[:slot]". */
    std::set<std::string> Wires() const
    {
        std::set<std::string> wires;
        for (const Voltarium::Connection& c : rig.state.GetAllConnections())
            wires.insert(c.producer->_typeName + "." + c.output + " -> " + c.consumer->_typeName + "." + c.input +
                         (c.modulationIndex != 0 ? ":" + std::to_string(c.modulationIndex) : ""));
        return wires;
    }
};

const std::set<std::string> kOutputChain{
    "StereoAudioOut.outAudioLeft -> OutputEffectDelay.inAudioLeft",
    "StereoAudioOut.outAudioRight -> OutputEffectDelay.inAudioRight",
    "OutputEffectDelay.outAudioLeft -> OutputEffectReverb.inAudioLeft",
    "OutputEffectDelay.outAudioRight -> OutputEffectReverb.inAudioRight",
    "InternalOutputLevelLimiter.outAudio1 -> InternalStereoAudioOut.inAudioLeft",
    "InternalOutputLevelLimiter.outAudio2 -> InternalStereoAudioOut.inAudioRight",
    "StereoAudioOut.outLimiterPassthrough -> InternalOutputLevelLimiter.inActive",
};
const std::set<std::string> kTempo{"MasterClock.outTempo -> OutputEffectDelay.inDelay:1"};
const std::set<std::string> kSynthOnly{
    "OnScreenSmallKeyboard.outMidi -> VoltariumMidiInput.inMidi2",
    "VoltariumMidiInput.outMidi -> MasterMidiToCV.inMidi",
    "OutputEffectReverb.outAudioLeft -> InternalOutputLevelLimiter.inAudio1",
    "OutputEffectReverb.outAudioRight -> InternalOutputLevelLimiter.inAudio2",
};
const std::set<std::string> kEffectInput{
    "InternalStereoAudioIn.outAudioLeft -> StereoAudioIn.inAudioLeft",
    "InternalStereoAudioIn.outAudioRight -> StereoAudioIn.inAudioRight",
    "StereoAudioIn.outAudioLeft -> InternalEffectDryWet.inSignal1_1",
    "StereoAudioIn.outAudioRight -> InternalEffectDryWet.inSignal2_1",
};
const std::set<std::string> kEffectOnly{
    "StereoAudioOut.outDryWetPassthrough -> InternalEffectDryWet.inCrossfade",
    "StereoAudioOut.outDryWetCurvePassthrough -> InternalEffectDryWet.inCrossfadeCurve",
    "OutputEffectReverb.outAudioLeft -> InternalEffectDryWet.inSignal1_2",
    "OutputEffectReverb.outAudioRight -> InternalEffectDryWet.inSignal2_2",
    "InternalEffectDryWet.outSignal1 -> InternalOutputLevelLimiter.inAudio1",
    "InternalEffectDryWet.outSignal2 -> InternalOutputLevelLimiter.inAudio2",
};

std::set<std::string> Join(std::initializer_list<const std::set<std::string>*> parts)
{
    std::set<std::string> all;
    for (const std::set<std::string>* part : parts)
        all.insert(part->begin(), part->end());
    return all;
}

} // namespace

TEST(FixedPath, WiresTheWholePathOfTheBuild)
{
    FixedPathRig path;
    EXPECT_EQ(path.Wire(), "");
    const std::set<std::string> expected = Voltarium::IsEffectBuild()
                                               ? Join({&kOutputChain, &kTempo, &kEffectInput, &kEffectOnly})
                                               : Join({&kOutputChain, &kTempo, &kSynthOnly});
    EXPECT_EQ(path.Wires(), expected);
    // The delay follows the clock: its time's first modulation amount is -5 whatever it was.
    EXPECT_EQ(*path.specials.delay->GetModulationAmountPointer("inDelay", 0), -5.0f);
}

TEST(FixedPath, AMissingRowZeroModuleSkipsOnlyItsPart)
{
    struct Case
    {
        const char* name;
        bool output, clock, input;
        std::string err;
    };
    const std::string noOutput =
        "CreateInputOutputPaths: failed to find StereoAudioOut module. There will be no audio output.\n";
    const std::string noClock =
        "CreateInputOutputPaths: failed to find MasterClock module. Delay will not be synchronized.\n";
    const std::string noMidi =
        Voltarium::IsEffectBuild()
            ? ""
            : "CreateInputOutputPaths: Failed to find MasterMidiToCV module. MIDI input will not work.\n";
    const Case cases[] = {
        {"no output", false, true, true, noOutput},
        {"no clock", true, false, true, noClock},
        {"no input module", true, true, false, noMidi},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FixedPathRig path(c.output, c.clock, c.input);
        EXPECT_EQ(path.Wire(), c.err);
        const std::set<std::string> wires = path.Wires();
        auto has = [&wires](const std::string& wire) { return wires.count(wire) != 0; };
        EXPECT_EQ(has(*kOutputChain.begin()), c.output);
        EXPECT_EQ(has(*kTempo.begin()), c.output && c.clock) << "the tempo is wired after the output chain";
        if (Voltarium::IsEffectBuild())
        {
            EXPECT_EQ(has(*kEffectInput.begin()), c.output && c.input);
            EXPECT_EQ(has(*kEffectOnly.begin()), c.output) << "the dry/wet wires do not need the input module";
        }
        else
        {
            EXPECT_EQ(has("VoltariumMidiInput.outMidi -> MasterMidiToCV.inMidi"), c.input);
            EXPECT_EQ(has("OutputEffectReverb.outAudioLeft -> InternalOutputLevelLimiter.inAudio1"), c.output);
        }
    }
}
