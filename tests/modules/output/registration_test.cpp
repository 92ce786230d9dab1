// How the output path's module types are registered and created.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "duredod4/modules/midi_merge.h"
#include "modules/output/output_rig.h"

using namespace OutputTest;

namespace
{

// Exact, case-sensitive match of the whole name.
bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TEST(OutputRegistration, TypesAreSystemModules)
{
    struct Case
    {
        const char* type;
        const char* displayName;
        bool special; // category "_SPECIAL_", else none
        unsigned version;
    };
    // The version given for StereoAudioOut must match the one its upgrade test treats as current;
    // raising it means adding a case there for patches saved with version 2.
    const Case cases[] = {
        {"StereoAudioOut", "Output", false, 2},        {"InternalStereoAudioOut", "", true, 1},
        {"InternalOutputLevelLimiter", "", true, 1},   {"VoltariumMidiInput", "MIDI Input", true, 1},
        {"MasterMidiToCV", "Mono Keyboard", false, 1}, {"OnScreenSmallKeyboard", "On-Screen Keyboard", true, 1},
    };
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    // One rig holds all six modules, so the types must also be able to exist side by side in one
    // graph.
    Rig rig;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_TRUE(Contains(factory.GetTypeNamesForCollection("_INTERNAL_"), c.type));
        // Compared with the flag rather than just expected true, so a type that wrongly turns up
        // in the category fails as well.
        EXPECT_EQ(Contains(factory.GetTypeNamesForCategory("_SPECIAL_"), c.type), c.special);
        // Whatever the name lookup prints is swallowed and not checked, which keeps the test log
        // quiet; two of these types have an empty display name.
        testing::internal::CaptureStderr();
        const std::string displayName = factory.GetNiceNameForTypeName(c.type);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(displayName, c.displayName);
        Voltarium::Module& module = rig.Create(c.type);
        EXPECT_EQ(module.GetTypeName(), c.type);
        EXPECT_EQ(module.GetStateVersion(), c.version);
    }
}

TEST(OutputRegistration, OnlyTheHostOutputIsTerminalAndOnlyTheMergeTakesHostMidi)
{
    Rig rig;
    EXPECT_TRUE(rig.Create("InternalStereoAudioOut").IsTerminal());
    EXPECT_FALSE(rig.Create("InternalOutputLevelLimiter").IsTerminal());
    EXPECT_FALSE(rig.Create("MasterMidiToCV").IsTerminal());

    // The graph binds the merge's first MIDI input to its per-block host MIDI.
    Voltarium::Module& merge = rig.Create("VoltariumMidiInput");
    // The template argument has to match the DSP type the module really holds, here a merge of two
    // inputs.
    auto& dsp = DspOf<nd4::MidiMerge<2>>(merge);
    // Compares addresses, not contents: creating the module is enough to bind input 0, with no
    // Connect or Run. Input 1 must point elsewhere, or host events would enter the merge twice.
    EXPECT_EQ(dsp.inMidi[0].source, &rig.state.GetMidiOutput());
    EXPECT_NE(dsp.inMidi[1].source, &rig.state.GetMidiOutput());
}
