// How the clock, LFO and ADSR module types are registered and what their panels expose beyond the signal path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "modules/clocks/clocks_rig.h"

using namespace ClocksTest;

namespace
{

// The match is exact and case-sensitive over the whole string, so a partial name gives false, as
// does an empty list.
bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TEST(ClocksRegistration, TypesAreListedWhereTheBrowserLooks)
{
    struct Case
    {
        const char* type;
        const char* displayName;
        const char* collection;
        const char* category; // nullptr: none
    };
    const Case cases[] = {
        {"MasterClock", "Master Clock", "_INTERNAL_", nullptr},
        {"Clock", "Clock", "Voltarium", "Clocks & Sequencers"},
        {"LFO", "LFO", "Voltarium", "CV Generators"},
        {"ADSR", "ADSR", "Voltarium", "CV Generators"},
    };
    Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
    Rig rig(48000.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(factory.GetNiceNameForTypeName(c.type), c.displayName);
        EXPECT_TRUE(Contains(factory.GetTypeNamesForCollection(c.collection), c.type));
        // MasterClock has a null category, so the category lookup is skipped for it; the pointer
        // must not reach the factory call below.
        if (c.category != nullptr)
        {
            EXPECT_TRUE(Contains(factory.GetTypeNamesForCategory(c.category), c.type));
        }
        Voltarium::Module& module = rig.Create(c.type);
        EXPECT_EQ(module.GetTypeName(), c.type);
        EXPECT_EQ(module.GetStateVersion(), 1u);
    }
    // The loop could look up this collection by name and find MasterClock in it, yet the list of
    // collections leaves it out. A type stays registered and creatable without its collection
    // being listed.
    EXPECT_FALSE(Contains(factory.GetCollections(), "_INTERNAL_"));
}

TEST(ClocksRegistration, OnlyTheMasterClockIsAutomatedAndTempoKnobsActAtOnce)
{
    Rig rig(44100.0f);
    Voltarium::Module& master = rig.Create("MasterClock");
    Voltarium::Module& clock = rig.Create("Clock");
    ASSERT_NE(master.GetAutomationList(), nullptr);
    // Vector equality compares the order as well as the names, so reordering the automated inputs
    // fails here too.
    EXPECT_EQ(*master.GetAutomationList(), (std::vector<std::string>{"inTempo", "inPlay", "inSwing", "inDiv"}));
    // A type without automation returns a null pointer, not an empty list, so callers have to test
    // the pointer before reading it.
    EXPECT_EQ(clock.GetAutomationList(), nullptr);
    EXPECT_EQ(rig.Create("LFO").GetAutomationList(), nullptr);
    EXPECT_EQ(rig.Create("ADSR").GetAutomationList(), nullptr);

    for (Voltarium::Module* module : {&master, &clock})
    {
        const Voltarium::VarInputDesc* tempo = module->GetVarInputDesc("inTempo");
        ASSERT_NE(tempo, nullptr);
        EXPECT_FALSE(tempo->smooth);
        // The tempo limits are octaves around 60 BPM: a minimum of about -3.585 gives 60 / 12 = 5
        // BPM, and a maximum of about 3.059 gives 500 BPM.
        EXPECT_FLOAT_EQ(60.0f * std::exp2(tempo->minimum), 5.0f);
        EXPECT_FLOAT_EQ(60.0f * std::exp2(tempo->maximum), 500.0f);
        const Voltarium::VarInputDesc* div = module->GetVarInputDesc("inDiv");
        ASSERT_NE(div, nullptr);
        EXPECT_EQ(div->valueList, (std::vector<float>{0, 1, 2, 3, 4, 5, 6}));
        // Ports no panel shows are out of reach.
        EXPECT_EQ(module->GetVarInputDesc("inTempoMod"), nullptr);
        EXPECT_EQ(module->GetVarInputDesc("inMasterReset"), nullptr);
        EXPECT_EQ(module->GetCVOutputValuePointer("outStartTrig"), nullptr);
    }
    // The last two checks differ by type, so they sit outside the loop: each names an input that
    // one particular panel leaves out.
    EXPECT_EQ(master.GetVarInputDesc("inMasterTempo"), nullptr);
    EXPECT_EQ(clock.GetVarInputDesc("inExternalSync"), nullptr);
}
