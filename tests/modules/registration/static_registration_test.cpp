// Module sources register their types from static objects. Linked from a static library those objects would be
// dropped without a word. This binary refers to no module symbol, so it fails when a registration does not reach
// it.

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/module_factory.h"

namespace
{

// One row of the table: where the factory must list a type. The pointers refer to string literals,
// so rows own nothing and can be copied freely.
struct ExpectedType
{
    const char* typeName;
    const char* collection;
    const char* category; ///< nullptr: the type is in no category
};

// Every module type built into the module library so far; add each new type here.
const std::vector<ExpectedType>& ExpectedTypes()
{
    // Built once, on the first call, and kept until the program ends, so the reference returned
    // stays valid and the count and the loop in the test read the same table.
    static const std::vector<ExpectedType> types{
        {"Macros4Small", "_INTERNAL_", nullptr},
        {"MasterClock", "_INTERNAL_", nullptr},
        {"Voltage4", "Voltarium", "CV Generators"},
        {"LFO", "Voltarium", "CV Generators"},
        {"ADSR", "Voltarium", "CV Generators"},
        {"Clock", "Voltarium", "Clocks & Sequencers"},
        {"GateSequencer8", "Voltarium", "Clocks & Sequencers"},
        {"GateCVSequencer8", "Voltarium", "Clocks & Sequencers"},
        {"NoiseSource", "Voltarium", "Audio Generators"},
        {"Pulse", "Voltarium", "Audio Generators"},
        {"CompactVCO", "Voltarium", "Audio Generators"},
        {"ClassicVCO", "Voltarium", "Audio Generators"},
        {"SlewLimiter", "Voltarium", "Signal Processors"},
        {"Portamento", "Voltarium", "Signal Processors"},
        {"Compare", "Voltarium", "Signal Processors"},
        {"SampleAndHold", "Voltarium", "Signal Processors"},
        {"Quantizer", "Voltarium", "Signal Processors"},
        {"MultiLogic", "Voltarium", "Signal Processors"},
        {"MultiInverter", "Voltarium", "Signal Processors"},
        {"Bias", "Voltarium", "Signal Processors"},
        {"Scale", "Voltarium", "Signal Processors"},
        {"StereoAudioIn", "_INTERNAL_", nullptr},
        {"InternalStereoAudioIn", "_INTERNAL_", "_SPECIAL_"},
        {"Crossfader2Ch", "Voltarium", "Signal Processors"},
        {"InternalEffectDryWet", "_INTERNAL_", "_SPECIAL_"},
        {"OutputEffectDelay", "_INTERNAL_", "_SPECIAL_"},
        {"OutputEffectReverb", "_INTERNAL_", "_SPECIAL_"},
        {"StereoAudioOut", "_INTERNAL_", nullptr},
        {"InternalStereoAudioOut", "_INTERNAL_", "_SPECIAL_"},
        {"InternalOutputLevelLimiter", "_INTERNAL_", "_SPECIAL_"},
        {"VoltariumMidiInput", "_INTERNAL_", "_SPECIAL_"},
        {"MasterMidiToCV", "_INTERNAL_", nullptr},
        {"OnScreenSmallKeyboard", "_INTERNAL_", "_SPECIAL_"},
        {"Delay2Ch", "Voltarium", "Signal Processors"},
        {"Saturator2Ch", "Voltarium", "Shapers"},
        {"Crusher2Ch", "Voltarium", "Shapers"},
        {"VorrelFilter2Ch", "Voltarium", "Filters"},
        {"LPG", "Voltarium", "VCAs"},
        {"LadderFilter2Ch", "Voltarium", "Filters"},
        {"SVF2Ch", "Voltarium", "Filters"},
        {"MicroLP2Ch", "Voltarium", "Filters"},
        {"MicroAP2Ch", "Voltarium", "Filters"},
        {"MicroHP2Ch", "Voltarium", "Filters"},
        {"MicroBP2Ch", "Voltarium", "Filters"},
        {"MicroNotch2Ch", "Voltarium", "Filters"},
        {"EqFilter2Ch", "Voltarium", "Filters"},
        {"ThreeBandSplitter2Ch", "Voltarium", "Filters"},
        {"StereoUtil", "Voltarium", "Signal Processors"},
        {"Mixer5", "Voltarium", "Mixers"},
        {"PolarizingMixer5", "Voltarium", "Mixers"},
        {"StereoMix5", "Voltarium", "Mixers"},
        {"MiniMixer", "Voltarium", "Mixers"},
        {"DualMixer", "Voltarium", "Mixers"},
        {"Panner", "Voltarium", "Signal Processors"},
        {"VCA2Ch", "Voltarium", "VCAs"},
        {"LeftRightToMidSide", "Voltarium", "Signal Processors"},
        {"MidSideToLeftRight", "Voltarium", "Signal Processors"},
        {"Level", "Voltarium", "Visualizers"},
        {"PatchInfo", "Voltarium", "Visualizers"},
    };
    return types;
}

// Compares by text: a row's character pointer converts to std::string at the call. An empty list,
// such as that of a collection nothing registered into, simply gives false.
bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// Nothing here registers anything: the static objects have run before the test body, and the test
// only reads what they left in the factory.
TEST(StaticRegistration, EveryModuleSourceRegisteredItsTypes)
{
    const Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    // Each type is in exactly one collection, so the two collections together hold every registered type.
    std::vector<std::string> registered = factory.GetTypeNamesForCollection("Voltarium");
    const std::vector<std::string> internal = factory.GetTypeNamesForCollection("_INTERNAL_");
    // Merged only for the count below; the loop asks the factory for each collection again, so a
    // type listed under the wrong one is still caught.
    registered.insert(registered.end(), internal.begin(), internal.end());
    // At least, not exactly: a type registered but missing from the table passes here. A shortfall
    // shows that registrations were lost, and the loop then names them.
    EXPECT_GE(registered.size(), ExpectedTypes().size());

    // The checks are EXPECTs, so one run reports every type that is missing rather than the first.
    // "LFO" gets three checks: it exists, it is in "Voltarium" and it is in "CV Generators".
    for (const ExpectedType& expected : ExpectedTypes())
    {
        // Adds the type's name to a failure message, which would otherwise show only the
        // expression.
        SCOPED_TRACE(expected.typeName);
        EXPECT_TRUE(factory.TypeExists(expected.typeName));
        EXPECT_TRUE(Contains(factory.GetTypeNamesForCollection(expected.collection), expected.typeName));
        // A row without a category, such as "MasterClock", has nothing to look up, so it gets two
        // checks. "_SPECIAL_" is a category like the others and is checked.
        if (expected.category != nullptr)
        {
            EXPECT_TRUE(Contains(factory.GetTypeNamesForCategory(expected.category), expected.typeName));
        }
    }
}
