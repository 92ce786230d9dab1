#include "panel_fixture.h"

#include "core/module_factory.h"
#include "core/synth_state.h"
#include "core/voltarium_module.h"
#include "gui/sketch/sketch_control.h"
#include "gui/rack/module_mover.h"
#include "gui/rack/rack.h"
#include "gui/rack/rack_system.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace
{

using namespace VoltariumGUI;
using Labels = std::vector<std::string>;

const juce::ModifierKeys kLeft = juce::ModifierKeys::leftButtonModifier;

/** Panels of real modules in row 1 of a rack system with an undo manager. */
struct PanelInRack : testing::Test
{
    PanelInRack()
    {
        kx4::testing::IgnoreXErrors(); // the mover opens its picture window
        panel_testing::UsePanelFixtures();
    }

    /** A module of the type with its factory panel, appended to row 1. */
    ModuleGUI* Place(const std::string& type)
    {
        Voltarium::ModuleFactory& factory = Voltarium::ModuleFactory::GetInstance();
        Voltarium::Module* module = factory.CreateModule(type, state);
        ModuleGUI* panel = factory.CreateModuleGUI(type, &rack, module);
        module->Release();
        EXPECT_TRUE(rack.AddToRack(panel, 1, SIZE_MAX, false));
        return panel;
    }

    /** A press on the panel at (x, y), as the mouse would deliver it. */
    static void Press(ModuleGUI& panel, float x, float y, juce::ModifierKeys mods = kLeft)
    {
        const auto now = juce::Time::getCurrentTime();
        panel.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, mods, 1.0f, 0.0f,
                                         0.0f, 0.0f, 0.0f, &panel, &panel, now, {x, y}, now, 1, false));
    }

    juce::ScopedJuceInitialiser_GUI gui;
    Voltarium::SynthState state{48000.0f};
    FakePatchEngine engine;
    RackSystem rack{&state, 3, 1600, &engine};
};

TEST_F(PanelInRack, APanelKnowsItsRowAndPlace)
{
    ModuleGUI* first = Place("Voltage4");
    ModuleGUI* second = Place("Panner");
    EXPECT_EQ(first->GetRack(), rack.GetRack(1));
    EXPECT_EQ(first->GetIndexInRack(), 0);
    EXPECT_EQ(second->GetIndexInRack(), 1);

    rack.HideModuleFromRackSystem(first);
    EXPECT_EQ(first->GetRack(), nullptr);
    EXPECT_EQ(first->GetIndexInRack(), -1);
    delete first;
}

TEST_F(PanelInRack, LinkedControlsReachTheNeighboursOfTheSameTypeUpToAnotherType)
{
    // Types A, B, B, B, A with the panel at index 2.
    std::vector<ModuleGUI*> row{Place("Panner"), Place("Voltage4"), Place("Voltage4"), Place("Voltage4"),
                                Place("Panner")};
    MMPCControl* control = row[2]->FindLinkedControl("value3");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(row[2]->CollectLinkedControls(control),
              (std::vector<MMPCControl*>{row[1]->FindLinkedControl("value3"), row[3]->FindLinkedControl("value3")}));

    // A control the panel never registered links nothing.
    EXPECT_TRUE(row[2]->CollectLinkedControls(row[1]->FindLinkedControl("value3")).empty());
}

TEST_F(PanelInRack, ANeighbourWithoutTheControlIsPassedOver)
{
    ModuleGUI* first = Place("Voltage4");
    // The same type with a panel that has no controls at all.
    Voltarium::Module* module = Voltarium::ModuleFactory::GetInstance().CreateModule("Voltage4", state);
    auto* bare = new ModuleGUI(&rack, module, 60, false);
    module->Release();
    ASSERT_TRUE(rack.AddToRack(bare, 1, SIZE_MAX, false));
    ModuleGUI* last = Place("Voltage4");

    EXPECT_EQ(last->CollectLinkedControls(last->FindLinkedControl("value1")),
              std::vector<MMPCControl*>{first->FindLinkedControl("value1")});
}

TEST_F(PanelInRack, OnlyLeftPressesInTheTopStripOfAMovablePanelMoveIt)
{
    ModuleGUI* panel = Place("Voltage4");
    Place("Panner");
    struct Case
    {
        float y;
        bool movable;
        juce::ModifierKeys mods;
        bool moves;
    };
    // Above the panel counts as below the strip. (A right press opens the menu, which the rack's tests cover.)
    for (const Case& c : {Case{27, true, kLeft, true}, Case{28, true, kLeft, false}, Case{-1, true, kLeft, false},
                          Case{0, false, kLeft, false}})
    {
        engine.ClearUndoStack();
        panel->SetMovable(c.movable);
        Press(*panel, 40, c.y, c.mods);
        // Wherever the drop puts it, only a started move records a step when it ends.
        rack.MoveModuleToRack(panel, rack.GetRack(1), panel->GetIndexInRack() == 0 ? 2 : 0);
        rack.GetModuleMover()->EndMove(true);
        EXPECT_EQ(engine.HasUndoItems(), c.moves) << c.y << " " << c.movable;
    }
}

TEST_F(PanelInRack, AMoveLeavesOneUndoStepOnlyWhenThePanelLandsElsewhere)
{
    ModuleGUI* panel = Place("Voltage4");
    Place("Panner");
    ModuleMover& mover = *rack.GetModuleMover();

    // Dropped where it was (before itself or before its right neighbour): no step.
    for (const std::size_t place : {0u, 1u})
    {
        Press(*panel, 40, 10);
        mover.Drop(1, place);
        EXPECT_EQ(panel->GetIndexInRack(), 0);
        EXPECT_FALSE(engine.HasUndoItems()) << place;
    }

    // Abandoned: no step.
    Press(*panel, 40, 10);
    mover.EndMove(false);
    EXPECT_FALSE(engine.HasUndoItems());

    // Dropped one place further: one step named after the module.
    Press(*panel, 40, 10);
    mover.Drop(1, 2);
    ASSERT_EQ(panel->GetIndexInRack(), 1);
    EXPECT_EQ(engine.GetUndoItemList(), Labels{"Move Voltage Source"});

    // Dropped into another row: a step too.
    Press(*panel, 40, 10);
    mover.Drop(2, 0);
    EXPECT_EQ(panel->GetRack(), rack.GetRack(2));
    EXPECT_EQ(engine.GetUndoItemList(), (Labels{"Move Voltage Source", "Move Voltage Source"}));
}

TEST_F(PanelInRack, ARightPressInTheStripOpensTheMenuAlsoOnAFixedPanel)
{
    // A menu is placed on a display: without one the framework has no area to put it in.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "needs a display; the test command runs it under xvfb-run";
    ModuleGUI* panel = Place("Voltage4");
    panel->SetMovable(false);
    Press(*panel, 40, 28, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    Press(*panel, 40, 27, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_FALSE(rack.GetModuleMover()->IsMoving());
}

TEST_F(PanelInRack, AMoveEndingAfterItsPanelWentRecordsNothing)
{
    ModuleGUI* panel = Place("Voltage4");
    Press(*panel, 40, 10);
    rack.RemoveModule(panel);
    rack.GetModuleMover()->EndMove(true);
    EXPECT_FALSE(engine.HasUndoItems());
}

TEST_F(PanelInRack, AutomationGesturesReachTheRackSystemsHandler)
{
    panel_testing::HostLog host;
    Voltarium::AutomationHandler automation;
    automation.SetDelegate(&host);
    rack.SetAutomationHandler(&automation);
    ModuleGUI* panel = Place("Voltage4");
    Voltarium::Module* module = panel->GetModule();
    automation.AddLink(0, module->GetCVInputValuePointer("inValue4"), module->GetVarInputDesc("inValue4"));
    panel->ControlTimerTick();

    auto* knob = dynamic_cast<orx::UpdateGroupMember*>(panel->Get("inValue4"));
    ASSERT_NE(knob, nullptr);
    knob->NotifyBeginChange(false);
    knob->NotifyEndChange(false);
    EXPECT_EQ(host.events, (std::vector<std::string>{"begin 0", "end 0"}));
}

} // namespace
