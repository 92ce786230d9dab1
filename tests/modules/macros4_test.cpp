/*
 * Checks a bank of four voltage channels, each giving its input on a unipolar output and the input
 * minus 5 on a bipolar one, both held within -40 to 40. The first tests drive the DSP object
 * directly: they write port values, process one block and read the outputs. The others go through
 * the registry and a graph of their own, where two type names lead to the same module class. There
 * they check the declared panel, the path from knob and cable to the outputs, and saving and
 * loading.
 */
#include "modules/macros4.h"

#include <gtest/gtest.h>
#include <string>

#include "core/module_factory.h"
#include "support/module_rig.h"

namespace
{

struct Outputs
{
    float uni;
    float bi;
};

// Each call builds a new object, so no case inherits state from the one before. It works on the
// third channel and returns the two results by value, since the object ends with the call.
Outputs RunBlock(float knob, bool alternate)
{
    nd4::Macros<4> macros(44100.0f);
    macros.inValue[2].value = knob;
    // Both processing entry points have to give the same outputs, so the callers run each knob
    // value through the two of them.
    if (alternate)
        macros.ProcessAlternate(22);
    else
        macros.Process(22);
    return {macros.outValueUni[2].value, macros.outValueBi[2].value};
}

// Modules made by the process-wide registry in a graph of their own.
class MacrosInGraph : public ::testing::Test
{
protected:
    Voltarium::Module* Create(const std::string& type) { return &rig.Create(type); }

    VoltariumTest::ModuleRig rig{44100.0f};
    // A reference into the rig, so it has to stay declared after it: members are initialised in
    // the order of their declaration.
    Voltarium::SynthState& state = rig.state;
};

using VoltariumTest::Out;

} // namespace

TEST(Macros, UnipolarAndBipolarOutputsWithClamps)
{
    struct Case
    {
        float knob;
        float uni;
        float bi;
    };
    // The bipolar value comes from the unlimited input, not from the limited unipolar one: 44
    // gives 44 - 5 = 39, where 40 - 5 would give 35. Each output then has its own limit, so -36
    // passes on the unipolar side while -36 - 5 = -41 stops at -40.
    const Case cases[] = {
        {5.0f, 5.0f, 0.0f},    {7.5f, 7.5f, 2.5f},       {0.0f, 0.0f, -5.0f},   {10.0f, 10.0f, 5.0f},
        {50.0f, 40.0f, 40.0f}, {-50.0f, -40.0f, -40.0f}, {44.0f, 40.0f, 39.0f}, {-36.0f, -36.0f, -40.0f},
    };
    for (const Case& c : cases)
    {
        for (bool alternate : {false, true})
        {
            const Outputs out = RunBlock(c.knob, alternate);
            EXPECT_FLOAT_EQ(out.uni, c.uni) << "knob " << c.knob;
            EXPECT_FLOAT_EQ(out.bi, c.bi) << "knob " << c.knob;
        }
    }
}

TEST(Macros, ChannelsAreIndependentAndPortsCarryTheirNames)
{
    nd4::Macros<4> macros(48000.0f);
    // The inputs 0, 3, 6 and 9 all differ, so a channel that read its neighbour's input would
    // show.
    for (std::size_t i = 0; i < 4; ++i)
        macros.inValue[i].value = static_cast<float>(i) * 3.0f;
    macros.Process(24);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(macros.outValueUni[i].value, static_cast<float>(i) * 3.0f);
        EXPECT_FLOAT_EQ(macros.outValueBi[i].value, static_cast<float>(i) * 3.0f - 5.0f);
    }
    EXPECT_EQ(macros.GetIOTypeByName("inValue4"), nd4::kCVInput);
    EXPECT_EQ(macros.GetIOTypeByName("outValueUni1"), nd4::kCVOutput);
    // Port names count from 1 and the arrays from 0, so "outValueBi3" is element 2. Comparing
    // addresses proves that the name leads to this very member and not to one with an equal value.
    EXPECT_EQ(&macros.GetOutputVar(macros.GetIOIdByName("outValueBi3")), &macros.outValueBi[2]);
}

TEST_F(MacrosInGraph, BothTypesDeclareTheSamePanel)
{
    for (const char* type : {"Voltage4", "Macros4Small"})
    {
        SCOPED_TRACE(type);
        Voltarium::Module* module = Create(type);
        ASSERT_NE(module, nullptr);
        // Both type names have to yield this class; only the display name tells them apart.
        ASSERT_NE(dynamic_cast<VoltariumModules::Macros4*>(module), nullptr);
        EXPECT_EQ(module->GetStateVersion(), 1u);
        EXPECT_EQ(Voltarium::ModuleFactory::GetInstance().GetNiceNameForTypeName(type),
                  std::string(type) == "Voltage4" ? "Voltage Source" : "Macros 4");
        EXPECT_EQ(module->GetCVInputs().size(), 4u);
        EXPECT_EQ(module->GetCVOutputs().size(), 8u);
        EXPECT_TRUE(module->GetAudioInputs().empty() && module->GetLeds().empty() &&
                    module->GetNextChannelLinks().empty());
        for (int i = 1; i <= 4; ++i)
        {
            const std::string n = std::to_string(i);
            const Voltarium::VarInputDesc* knob = module->GetVarInputDesc("inValue" + n);
            ASSERT_NE(knob, nullptr);
            EXPECT_EQ(knob->displayName, "Voltage " + n);
            EXPECT_EQ(knob->controlKind, 4u);
            EXPECT_EQ(knob->minimum, 0.0f);
            EXPECT_EQ(knob->maximum, 10.0f);
            EXPECT_TRUE(knob->hasDefault);
            EXPECT_EQ(knob->defaultValue, 5.0f);
            EXPECT_EQ(knob->value, 0.0f); // the port's own default, not the knob's reset value
            EXPECT_EQ(module->GetCVOutputs().At("outValueBi" + n).displayName, "Out Bi " + n);
            EXPECT_EQ(module->GetCVOutputs().At("outValueUni" + n).displayName, "Out Uni " + n);
        }
        ASSERT_NE(module->GetAutomationList(), nullptr);
        // Vectors compare element by element, so the order of the names counts as well.
        EXPECT_EQ(*module->GetAutomationList(),
                  (std::vector<std::string>{"inValue1", "inValue2", "inValue3", "inValue4"}));
        // The same address, not just equal contents: the modules of both types share one list.
        EXPECT_EQ(module->GetAutomationList(), &VoltariumModules::Macros4::AutomationList());
    }
}

TEST_F(MacrosInGraph, KnobValuesAndModulationReachTheOutputs)
{
    Voltarium::Module* source = Create("Voltage4");
    Voltarium::Module* macros = Create("Macros4Small");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(macros, nullptr);

    macros->SetInputValue("inValue1", 5.0f);
    macros->SetInputValue("inValue2", 7.5f);
    // inValue3 keeps 0. inValue4: the knob at 10 plus a 40 V modulation (10 V x 0.2 x amount 20).
    macros->SetInputValue("inValue4", 10.0f);
    // The source's unipolar output passes its knob through, which puts 10 V on the cable.
    source->SetInputValue("inValue1", 10.0f);
    ASSERT_TRUE(state.Connect(source, "outValueUni1", macros, "inValue4", 1));
    *macros->GetModulationAmountPointer("inValue4", 0) = 20.0f;

    // The second block lets the source's voltage arrive even if the receiving module is rendered
    // before it in the first.
    state.RenderBlock();
    state.RenderBlock();

    EXPECT_FLOAT_EQ(Out(*macros, "outValueUni1"), 5.0f);
    EXPECT_FLOAT_EQ(Out(*macros, "outValueBi1"), 0.0f);
    EXPECT_FLOAT_EQ(Out(*macros, "outValueUni2"), 7.5f);
    EXPECT_FLOAT_EQ(Out(*macros, "outValueBi2"), 2.5f);
    EXPECT_FLOAT_EQ(Out(*macros, "outValueUni3"), 0.0f);
    EXPECT_FLOAT_EQ(Out(*macros, "outValueBi3"), -5.0f);
    // Knob plus modulation is 10 + 40 = 50, which the limit cuts to 40. The bipolar side has 50 -
    // 5 = 45 and ends at 40 too.
    EXPECT_FLOAT_EQ(Out(*macros, "outValueUni4"), 40.0f);
    EXPECT_FLOAT_EQ(Out(*macros, "outValueBi4"), 40.0f);
}

TEST_F(MacrosInGraph, SavedValuesCarryKnobsAndAmounts)
{
    Voltarium::Module* original = Create("Voltage4");
    Voltarium::Module* copy = Create("Voltage4");
    ASSERT_NE(original, nullptr);
    ASSERT_NE(copy, nullptr);
    original->SetInputValue("inValue3", 8.25f);
    *original->GetModulationAmountPointer("inValue3", 2) = -0.5f;

    const Voltarium::UserValues saved = original->GetUserValues();
    EXPECT_EQ(saved.stateVersion, 1u);
    EXPECT_EQ(saved.cvValues.size(), 4u);
    // The knob value comes first and the four modulation amounts follow, so amount 2 is element 3.
    // The amounts nobody touched are saved as 1.
    EXPECT_EQ(saved.cvValues.at("inValue3"), (std::vector<float>{8.25f, 1.0f, 1.0f, -0.5f, 1.0f}));
    EXPECT_TRUE(saved.attenuators.empty() && saved.strings.empty() && saved.data.empty());

    EXPECT_EQ(copy->LoadUserValues(saved), Voltarium::kLoadGood);
    // Nothing was set on the copy by hand, so the 8.25 and the -0.5 can only have come from the
    // loaded record.
    EXPECT_EQ(copy->GetUserValues(), saved);
}
