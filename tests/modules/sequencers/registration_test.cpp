// How the sequencer, sample-and-hold and quantizer types are registered and what their panels declare.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modules/sequencers/sequencers_rig.h"

using namespace SequencersTest;

// For each type, the name and lists come from the factory singleton, while the version and the
// save-and-load round trip need a real module. All four modules are created in one rig, so they
// also have to coexist in a single graph.
TEST(SequencersRegistration, TypesAreListedWhereTheBrowserLooks)
{
    struct Case
    {
        const char* type;
        const char* displayName;
        const char* category;
        unsigned stateVersion;
    };
    // Each row has to match the registration exactly. The types at version 2 are the ones that
    // accept older records: their own tests load a version-1 record, with ports renamed or turned
    // into audio inputs, and expect a good load.
    const Case cases[] = {
        {"GateSequencer8", "Gate Sequencer", "Clocks & Sequencers", 1},
        {"GateCVSequencer8", "Gate + CV Sequencer", "Clocks & Sequencers", 1},
        {"SampleAndHold", "Sample & Hold", "Signal Processors", 2},
        {"Quantizer", "Quantizer", "Signal Processors", 2},
    };
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    Rig rig;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(factory.GetNiceNameForTypeName(c.type), c.displayName);
        const std::vector<std::string> inCategory = factory.GetTypeNamesForCategory(c.category);
        // The list holds std::string, so find compares the text with c.type and not the pointer;
        // reaching end() means the type is absent.
        EXPECT_NE(std::find(inCategory.begin(), inCategory.end(), c.type), inCategory.end());
        const std::vector<std::string> inCollection = factory.GetTypeNamesForCollection("Voltarium");
        EXPECT_NE(std::find(inCollection.begin(), inCollection.end(), c.type), inCollection.end());
        Voltarium::Module& module = rig.Create(c.type);
        EXPECT_EQ(module.GetStateVersion(), c.stateVersion);
        // A fresh module's values are a record it loads back cleanly.
        EXPECT_EQ(module.LoadUserValues(module.GetUserValues()), Voltarium::kLoadGood);
    }
}

TEST(SequencersRegistration, PanelsDeclareTheirControlsWithRangesAndResetValues)
{
    struct Knob
    {
        const char* type;
        const char* port;
        float minimum, maximum, value;
        bool hasDefault;
        float defaultValue;
    };
    // Where hasDefault is false, the last column is only a filler and is not compared. A knob's
    // starting value and its default are separate: inCVRangeStart starts at -5 but has the default
    // 0.
    const Knob knobs[] = {
        {"GateSequencer8", "inSequenceLength", 0.0f, 10.0f, 10.0f, false, 0.0f},
        {"GateCVSequencer8", "inSequenceLength", 0.0f, 10.0f, 10.0f, false, 0.0f},
        {"GateCVSequencer8", "inCVRangeStart", -5.0f, 5.0f, -5.0f, true, 0.0f},
        {"GateCVSequencer8", "inCVRangeWidth", 0.0f, 10.0f, 10.0f, false, 0.0f},
        {"GateCVSequencer8", "inStepCV8", 0.0f, 10.0f, 5.0f, true, 5.0f},
        {"Quantizer", "inFineTune", -5.0f, 5.0f, 0.0f, true, 0.0f},
    };
    Rig rig;
    for (const Knob& k : knobs)
    {
        SCOPED_TRACE(testing::Message() << k.type << " " << k.port);
        const Voltarium::VarInputDesc* desc = rig.Create(k.type).GetVarInputDesc(k.port);
        // A missing port has to end the test here, because the lines below dereference the
        // descriptor.
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->controlKind, Voltarium::kControlKnob);
        EXPECT_EQ(desc->minimum, k.minimum);
        EXPECT_EQ(desc->maximum, k.maximum);
        EXPECT_EQ(desc->value, k.value);
        EXPECT_EQ(desc->hasDefault, k.hasDefault);
        if (k.hasDefault)
        {
            EXPECT_EQ(desc->defaultValue, k.defaultValue);
        }
    }

    struct Item
    {
        const char* type;
        const char* port;
        bool onPanel;
    };
    // Ports without a panel item stay out of reach of cables and saved values.
    const Item items[] = {
        {"GateSequencer8", "inManualClock", true},
        {"GateSequencer8", "inStep8", true},
        {"GateSequencer8", "outStepClock8", true},
        {"GateSequencer8", "outStepProgramLed8", true},
        {"GateSequencer8", "inLooping", false},
        {"GateSequencer8", "outEndOfSequence", false},
        {"GateSequencer8", "outLoopingLed", false},
        {"GateCVSequencer8", "inStepGate8", true},
        {"GateCVSequencer8", "outStepGateLed8", true},
        {"GateCVSequencer8", "outQuantizeLed", true},
        {"GateCVSequencer8", "outStepClock1", false},
        {"GateCVSequencer8", "outStepProgramLed1", false},
        {"GateCVSequencer8", "inLooping", false},
        {"SampleAndHold", "outGateLed", true},
        {"Quantizer", "inActive12", true},
        {"Quantizer", "outPlayLed12", true},
    };
    for (const Item& item : items)
    {
        SCOPED_TRACE(testing::Message() << item.type << " " << item.port);
        Voltarium::Module& module = rig.Create(item.type);
        // Inputs, CV outputs and LEDs have separate lookups, each giving null for an undeclared
        // name, so a port counts as declared when one of the three finds it.
        const bool declared = module.GetVarInputDesc(item.port) != nullptr ||
                              module.GetCVOutputValuePointer(item.port) != nullptr ||
                              module.GetLedValuePointer(item.port) != nullptr;
        EXPECT_EQ(declared, item.onPanel);
    }

    Voltarium::Module& quantizer = rig.Create("Quantizer");
    // The list must match in length and order, leaving the note switch just the values 0 and 10.
    // The parentheses around the vector keep the comma in its braces from splitting the macro's
    // arguments.
    EXPECT_EQ(quantizer.GetVarInputDesc("inActive5")->valueList, (std::vector<float>{0.0f, 10.0f}));
    Voltarium::Module& sh = rig.Create("SampleAndHold");
    EXPECT_EQ(sh.GetVarInputDesc("inManualGate")->controlKind, Voltarium::kControlButton);
    // Signal and gate are audio inputs and not CV inputs, which lets the module react to a gate
    // edge at the exact sample within a block.
    EXPECT_TRUE(sh.HasAudioInput("inSignal"));
    EXPECT_TRUE(sh.HasAudioInput("inGate"));
}
