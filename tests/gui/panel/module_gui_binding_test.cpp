/*
 * Checks that a module's panel is wired to everything around it: the module's variables, the cable
 * handler, the automation and host, the undo engine and the timer. Panels are built through the
 * module factory or directly as ModuleGUI on a module from the rig, and RackServices stands in for
 * the rack and records what reaches it. Changes travel both ways: a knob gesture writes the
 * module's input at once, while a change made in the module shows on the knob at the next tick.
 */
#include "panel_fixture.h"

#include "core/module_factory.h"
#include "core/shared_value.h"
#include "core/voltarium_module.h"
#include "gui/controls/jack.h"
#include "gui/knob/knob.h"
#include "gui/knob/knob_fixture.h"
#include "gui/sketch/sketch_control.h"
#include "support/module_rig.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{

using namespace VoltariumGUI;
using panel_testing::RackServices;
using panel_testing::TestPannerPanel;
using panel_testing::TestVoltagePanel;

// The factory hands back a raw pointer that the caller owns; it goes into a unique_ptr of the
// expected class. Another panel class, or no panel, fails the check and yields null.
template <class Panel>
std::unique_ptr<Panel> BuildPanel(const std::string& type, ModuleServiceProvider& provider, Voltarium::Module& module)
{
    ModuleGUI* panel = Voltarium::ModuleFactory::GetInstance().CreateModuleGUI(type, &provider, &module);
    EXPECT_NE(dynamic_cast<Panel*>(panel), nullptr) << type;
    return std::unique_ptr<Panel>(dynamic_cast<Panel*>(panel));
}

struct PanelTest : testing::Test
{
    PanelTest() { panel_testing::UsePanelFixtures(); }

    Knob& KnobOn(ModuleGUI& panel, const std::string& port)
    {
        auto* knob = dynamic_cast<Knob*>(panel.Get(port));
        EXPECT_NE(knob, nullptr) << port;
        return *knob;
    }

    // These outlive the panels, which are locals of the tests. That order matters because a dying
    // panel still unregisters its jacks and releases its module.
    juce::ScopedJuceInitialiser_GUI gui;
    VoltariumTest::ModuleRig rig;
    RackServices services;
};

TEST_F(PanelTest, TheFactoryBuildsTheRegisteredPanelSizedByItsImageAndBoundByPortName)
{
    Voltarium::Module& module = rig.Create("Voltage4");
    // Taken before the panel exists, so that the one reference the panel adds, and later gives
    // back, can be seen.
    const auto references = module.GetRefCount();
    auto panel = BuildPanel<TestVoltagePanel>("Voltage4", services, module);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(module.GetRefCount(), references + 1);

    // A 240 x 690 image with scaling 0.5 makes a 120 x 345 panel.
    EXPECT_EQ(panel->getWidth(), panel_testing::kVoltageImageWidth / 2);
    EXPECT_EQ(panel->getHeight(), 345);
    // Four knobs and two output jacks for each of the four channels: 4 + 8 = 12. The four
    // automatable controls are the knobs.
    EXPECT_EQ(panel->GetControlList().size(), 12u);
    EXPECT_EQ(panel->GetAutomatableControls().size(), 4u);

    for (const std::string number : {"1", "2", "3", "4"})
    {
        // Compares addresses: the knob works on the module's own variable, so a change by either
        // side needs no copying between two stores.
        EXPECT_EQ(KnobOn(*panel, "inValue" + number).GetAutomatedValue(),
                  module.GetCVInputValuePointer("inValue" + number));
        for (const std::string output : {"outValueBi", "outValueUni"})
        {
            ConnectionHandler::IOControl* jack = panel->FindIOControl(output + number);
            ASSERT_NE(jack, nullptr) << output << number;
            EXPECT_TRUE(jack->IsProducer());
            EXPECT_EQ(services.cables.FindOutputJack(&module, output + number), jack);
            EXPECT_EQ(jack->GetModule(), &module);
        }
    }
    EXPECT_EQ(panel->GetDisplayName(), "Voltage Source");
    EXPECT_EQ(panel->GetUndoRedoManager(), &services.engine);

    // A panel that goes takes its module's jacks out of the cable handler and lets go of the module.
    panel.reset();
    EXPECT_EQ(services.cables.GetRegisteredJackCount(), 0u);
    EXPECT_EQ(module.GetRefCount(), references);
}

TEST_F(PanelTest, InputsAndMultiChannelNeighboursAreFoundByPortName)
{
    Voltarium::Module& module = rig.Create("Panner");
    auto panel = BuildPanel<TestPannerPanel>("Panner", services, module);
    ASSERT_NE(panel, nullptr);

    ConnectionHandler::IOControl* input = panel->FindIOControl("inAudio");
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->IsConsumer());
    EXPECT_EQ(services.cables.FindInputJack(&module, "inAudio", 0), input);
    EXPECT_NE(panel->FindIOControl("inAudioModulation"), nullptr);
    // The port exists but belongs to no jack, so the jack lookup does not find it.
    EXPECT_EQ(panel->FindIOControl("inPan"), nullptr);

    ConnectionHandler::IOControl* left = panel->FindIOControl("outAudio1");
    ConnectionHandler::IOControl* right = panel->FindIOControl("outAudio2");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(panel->GetMultiChannelNext(left), right);
    EXPECT_EQ(panel->GetMultiChannelPrevious(right), left);
    // The chain stops at both ends and does not wrap round, and a jack that belongs to no channel
    // group has no neighbours.
    EXPECT_EQ(panel->GetMultiChannelNext(right), nullptr);
    EXPECT_EQ(panel->GetMultiChannelPrevious(left), nullptr);
    EXPECT_EQ(panel->GetMultiChannelNext(input), nullptr);
    // Null is answered with null, but it is reported when the panel has a module.
    testing::internal::CaptureStderr();
    EXPECT_EQ(panel->GetMultiChannelNext(nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ModuleGUI::GetMultiChannelNext called with a NULL io.\n");
}

TEST_F(PanelTest, APlaceholderGoesToThePanelClassAndItsComponentIsOwned)
{
    Voltarium::Module& module = rig.Create("Panner");
    auto panel = BuildPanel<TestPannerPanel>("Panner", services, module);
    ASSERT_NE(panel->scope, nullptr);
    EXPECT_EQ(panel->scope->getBounds(), juce::Rectangle<int>(10, 110, 80, 40));
    // The panel class creates the scope for the placeholder, and it has to become a child of the
    // panel to be shown.
    EXPECT_EQ(panel->scope->getParentComponent(), panel.get());
    // Deleted with the panel: a leak or a double delete shows under the sanitizers.
}

TEST_F(PanelTest, TheTickShowsChangedInputValuesAndSetsUpAutomationOnce)
{
    Voltarium::Module& module = rig.Create("Voltage4");
    auto panel = BuildPanel<TestVoltagePanel>("Voltage4", services, module);
    // Automation is set up on the first tick and not during construction, so the list is still
    // empty here.
    EXPECT_TRUE(panel->GetAutomatedControls().empty());

    // The host moves a parameter: the variable changes behind the knob's back.
    Voltarium::StoreShared(*module.GetCVInputValuePointer("inValue2"), 7.5f);
    EXPECT_NE(KnobOn(*panel, "inValue2").GetValue(), 7.5);
    services.timerCallback(); // the panel registered its tick because its module names automated inputs
    EXPECT_EQ(panel->displayUpdates, 1);
    EXPECT_EQ(panel->GetAutomatedControls().size(), 4u);
    EXPECT_DOUBLE_EQ(KnobOn(*panel, "inValue2").GetValue(), 7.5);

    Voltarium::StoreShared(*module.GetCVInputValuePointer("inValue4"), 1.25f);
    services.timerCallback();
    // Still four: a second tick must not add the knobs again.
    EXPECT_EQ(panel->GetAutomatedControls().size(), 4u);
    EXPECT_DOUBLE_EQ(KnobOn(*panel, "inValue4").GetValue(), 1.25);

    // A destroyed panel is ticked no more.
    panel.reset();
    // The panel has to leave the timer when it is destroyed; otherwise this call would reach a
    // deleted object.
    services.timerCallback();
}

TEST_F(PanelTest, AKnobGestureWritesTheModuleInputAsOneUndoStepAndReachesTheHost)
{
    Voltarium::Module& module = rig.Create("Voltage4");
    auto panel = BuildPanel<TestVoltagePanel>("Voltage4", services, module);
    // Parameter 3 is linked to the same variable the knob works on, and that shared address is how
    // the gesture finds its parameter.
    services.automation.AddLink(3, module.GetCVInputValuePointer("inValue1"), module.GetVarInputDesc("inValue1"));
    // The first tick makes the knobs automated; the gesture below relies on that to reach the
    // host.
    services.timerCallback();

    Knob& knob = KnobOn(*panel, "inValue1");
    const float before = module.GetInputValue("inValue1");
    MouseDriver mouse(knob);
    mouse.Down(14, 14);
    mouse.Drag(14, 4);
    // The pointer ends 30 points above where it was pressed. The two moves together still give one
    // undo item and one change event between begin and end.
    mouse.Drag(14, -16);
    mouse.Up(14, -16);

    const float after = module.GetInputValue("inValue1");
    EXPECT_GT(after, before);
    EXPECT_DOUBLE_EQ(knob.GetValue(), after);
    EXPECT_EQ(services.engine.GetUndoItemList(), std::vector<std::string>{Knob::kUndoLabel});
    EXPECT_EQ(services.host.events, (std::vector<std::string>{"begin 3", "change 3", "end 3"}));
    // The host gets the value scaled to its own range, here a tenth of the input value: 2.5 would
    // arrive as 0.25.
    EXPECT_NEAR(services.host.lastValue, after / 10.0, 1e-6);

    // The other knobs are automated too but linked to no parameter: nothing reaches the host.
    services.host.events.clear();
    MouseDriver other(KnobOn(*panel, "inValue2"));
    other.Down(14, 14);
    other.Drag(14, 0);
    other.Up(14, 0);
    EXPECT_TRUE(services.host.events.empty());
}

TEST_F(PanelTest, AnAutomationNameThatIsNoAutomatableControlIsReportedOnceOnTheFirstTick)
{
    // Static because the module is given a pointer to the list and, living in the rig, outlasts
    // this function. The middle name is a jack, which cannot be automated.
    static const std::vector<std::string> names{"inValue1", "outValueBi1", "inValue3"};
    Voltarium::Module& module = rig.Create("Voltage4");
    // Set before the panel is built, so that the panel works with this list from its first tick.
    module.SetAutomationList(&names);
    auto panel = BuildPanel<TestVoltagePanel>("Voltage4", services, module);

    testing::internal::CaptureStderr();
    services.timerCallback();
    services.timerCallback();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ModuleGUI::MakeAutomatable - could not get AutomatableControl pointer to outValueBi1 in module "
              "Voltage4.\n");
    // The bad name is skipped and the names after it are still handled: three names less one
    // leaves two.
    EXPECT_EQ(panel->GetAutomatedControls().size(), 2u);
}

TEST_F(PanelTest, UpdateAutomatableControlsPullsEveryKnob)
{
    Voltarium::Module& module = rig.Create("Voltage4");
    auto panel = BuildPanel<TestVoltagePanel>("Voltage4", services, module);
    Voltarium::StoreShared(*module.GetCVInputValuePointer("inValue3"), 9.0f);
    // Works without a tick, and so before automation has been set up.
    panel->UpdateAutomatableControls();
    EXPECT_DOUBLE_EQ(KnobOn(*panel, "inValue3").GetValue(), 9.0);
}

TEST_F(PanelTest, LinkedControlsAreIndexedByIdAndKnowTheirPanel)
{
    Voltarium::Module& module = rig.Create("Voltage4");
    auto panel = BuildPanel<TestVoltagePanel>("Voltage4", services, module);
    MMPCControl* linked = panel->FindLinkedControl("value2");
    ASSERT_NE(linked, nullptr);
    // The id comes from the control's definition record and differs from the port name: "value2"
    // is the knob on inValue2.
    EXPECT_EQ(linked, dynamic_cast<MMPCControl*>(&KnobOn(*panel, "inValue2")));
    EXPECT_EQ(linked->GetMMPCSource(), panel.get());
}

TEST_F(PanelTest, SmallModeKeepsTheImageComponentOfEachDefinitionThatLoads)
{
    Voltarium::Module& module = rig.Create("Voltage4");
    ModuleServiceProvider plain;
    // In small mode the given width is kept and the definition's image becomes a component of its
    // own, which then holds the controls.
    ModuleGUI panel(&plain, &module, 300, true);
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 300, 138));

    testing::internal::CaptureStderr();
    panel.LoadGUIDefinition("test-voltage", true);
    // The two failing definitions come after the good one, so the checks below also show that they
    // leave its image and its 12 controls in place.
    panel.LoadGUIDefinition("test-missing", true);
    panel.LoadGUIDefinition("test-broken", true);
    const std::string errors = testing::internal::GetCapturedStderr();

    juce::ImageComponent* image = panel.FindPanelImage("test-voltage");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getBounds(), juce::Rectangle<int>(0, 0, 120, 345));
    EXPECT_EQ(panel.GetControlList().size(), 12u);
    EXPECT_EQ(panel.GetControlList().front()->getParentComponent(), image);
    EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 300, 138)); // small mode leaves the panel's size
    EXPECT_EQ(panel.FindPanelImage("test-missing"), nullptr);
    EXPECT_EQ(panel.FindPanelImage("test-broken"), nullptr);
    EXPECT_NE(errors.find("ModuleGUI::LoadGUIDefinition: error in GUI definition for test-missing\n"),
              std::string::npos);
    EXPECT_NE(errors.find("ModuleGUI::LoadGUIDefinition: error in GUI definition for test-broken\n"),
              std::string::npos);
}

TEST_F(PanelTest, TheFirstJackOfAnIONameIsTheOneFound)
{
    Voltarium::Module& module = rig.Create("Voltage4");
    ModuleGUI panel(&services, &module, 100, false);
    // Created with new and handed to the panel; the test does not delete them.
    auto* first = new Jack(16);
    auto* second = new Jack(16);
    for (Jack* jack : {first, second})
    {
        panel.Add(jack, true, true);
        jack->LinkToOutput("outValueBi1");
    }
    // Has to follow the linking, since the jacks are looked up by the name they were linked to.
    // With two jacks on one name the first one added wins.
    panel.RegisterControls();
    EXPECT_EQ(panel.FindIOControl("outValueBi1"), first);
}

TEST_F(PanelTest, APanelBuiltOnAnotherThreadJoinsTheTickOnTheMessageThread)
{
    Voltarium::Module& module = rig.Create("Voltage4");
    std::unique_ptr<TestVoltagePanel> panel;
    std::thread builder([&] { panel = BuildPanel<TestVoltagePanel>("Voltage4", services, module); });
    // Joining before the panel is touched makes the builder's work visible here and rules out
    // access from both threads at once.
    builder.join();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetControlList().size(), 12u);

    Voltarium::StoreShared(*module.GetCVInputValuePointer("inValue1"), 4.0f);
    // Runs on the thread that set up JUCE, so a panel built elsewhere must have been entered for
    // the tick by now.
    services.timerCallback();
    EXPECT_EQ(panel->displayUpdates, 1);
    EXPECT_DOUBLE_EQ(KnobOn(*panel, "inValue1").GetValue(), 4.0);
}

TEST_F(PanelTest, APanelWithoutModuleHasNoNameAndNoChannels)
{
    ModuleServiceProvider plain;
    ModuleGUI panel(&plain, nullptr, 80, false);
    EXPECT_EQ(panel.GetDisplayName(), "Unknown");
    EXPECT_EQ(panel.GetModule(), nullptr);
    EXPECT_EQ(panel.GetUndoRedoManager(), nullptr);
    EXPECT_EQ(panel.GetMultiChannelNext(nullptr), nullptr); // no message without a module
    EXPECT_TRUE(panel.IsRemovable());
    EXPECT_TRUE(panel.IsMovable());
    EXPECT_TRUE(panel.PaintsOwnImage());
    EXPECT_TRUE(panel.GetHelpAddress().empty());
    panel.SetHelpPage("lfo");
    // The page name ends up as the last part of the address, between slashes; an empty page name
    // clears the address again.
    EXPECT_TRUE(panel.GetHelpAddress().ends_with("/lfo/"));
    panel.SetHelpPage("");
    EXPECT_TRUE(panel.GetHelpAddress().empty());
}

} // namespace
